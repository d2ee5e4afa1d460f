#pragma once
// GuiDefaultButtonManager: the default push button of each command group, which the activation key
// clicks wherever the dialog's focus is. It owns neither the groups nor the buttons; a push button
// leaves it when destroyed.

#include <iosfwd>
#include <map>

class GuiCommandGroup;
class GuiPushButton;

class GuiDefaultButtonManager
{
public:
    static GuiDefaultButtonManager& instance();

    bool hasDefaultButton(const GuiCommandGroup* pGroup) const;
    GuiPushButton* defaultButton(const GuiCommandGroup* pGroup) const;
    // The group's former default stops being it first; then the button becomes it.
    void setDefaultButton(const GuiCommandGroup* pGroup, GuiPushButton* pButton);
    // Only for a group that has a default button; it stops being the default.
    void clearDefaultButton(const GuiCommandGroup* pGroup);

    friend std::ostream& operator<<(std::ostream& out, const GuiDefaultButtonManager& manager);

    GuiDefaultButtonManager(const GuiDefaultButtonManager&) = delete;
    GuiDefaultButtonManager& operator=(const GuiDefaultButtonManager&) = delete;

private:
    GuiDefaultButtonManager() = default;

    // Looked up by the group's address, never walked.
    std::map<const GuiCommandGroup*, GuiPushButton*> defaults_;
};
