#pragma once
// GuiRadioButtonGroup: at most one of its radio buttons is selected. In mode 1 a click on the selected
// button deselects it, leaving the group without a selection; in any other mode it changes nothing.
// It owns none of its buttons and must outlive them.

#include <iosfwd>
#include <memory>

class GuiCommandGroup;
class GuiRadioButton;
class GuiRadioButtonGroupImpl;

class GuiRadioButtonGroup
{
public:
    GuiRadioButtonGroup(GuiCommandGroup* pGroup, int mode);
    virtual ~GuiRadioButtonGroup();
    GuiRadioButtonGroup(const GuiRadioButtonGroup&) = delete;
    GuiRadioButtonGroup& operator=(const GuiRadioButtonGroup&) = delete;

    bool hasSelected() const;
    GuiRadioButton* selected() const;
    bool allowsDeselect() const;
    GuiCommandGroup& commandGroup() const;

    // The former selection's radioDeselected (which already sees the new one), the button's
    // radioSelected, then selectionChanged. Selecting the selected button changes nothing.
    void select(GuiRadioButton* pButton);
    // Of the selected button: the selection is cleared, radioDeselected, then selectionCleared. Of
    // another: only its radioDeselected.
    void deselect(GuiRadioButton* pButton);

    // Called by the radio buttons' constructors and destructors; a selected button removed leaves no
    // selection (selectionCleared, without its radioDeselected).
    void buttonAdded(GuiRadioButton* pButton);
    void buttonRemoved(GuiRadioButton* pButton);

    friend std::ostream& operator<<(std::ostream& out, const GuiRadioButtonGroup& group);

protected:
    virtual void selectionCleared() {}
    virtual void selectionChanged() {}

private:
    std::unique_ptr<GuiRadioButtonGroupImpl> pImpl_;
};
