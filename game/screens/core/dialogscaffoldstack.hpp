#pragma once
// VLGuiDialogScaffoldStack: every living dialog scaffold, oldest first. Only the newest is active
// (its pointer shown, its command group taking the input, its clock running); the others wait
// underneath. The command group that had the input when the first scaffold came (the battle's,
// during a battle) gets it back when the last one goes, unless it was destroyed meanwhile.
// Scaffolds push themselves when made and remove themselves when destroyed; the stack owns none.

#include "containers/pvector.hpp"

#include <cstddef>
#include <iosfwd>

class GuiCommandGroup;
class VLGuiDialogScaffold;

class VLGuiDialogScaffoldStack
{
public:
    static VLGuiDialogScaffoldStack& instance();
    VLGuiDialogScaffoldStack(const VLGuiDialogScaffoldStack&) = delete;
    VLGuiDialogScaffoldStack& operator=(const VLGuiDialogScaffoldStack&) = delete;

    // Deactivates the top (or, on an empty stack, remembers the active command group), appends the
    // scaffold and activates it.
    void push(VLGuiDialogScaffold* pScaffold);
    // A scaffold below the top just leaves. The top is deactivated and leaves; the new top is
    // activated, or, when none is left, the remembered group becomes active again.
    void remove(VLGuiDialogScaffold* pScaffold);
    // A command group being destroyed is no longer remembered; nothing when no stack was made (or
    // it is gone at the end of the process).
    static void commandGroupDestroyed(const GuiCommandGroup* pGroup);

    std::size_t size() const { return scaffolds_.size(); }
    // Null when empty.
    VLGuiDialogScaffold* top() const;
    bool remembers(const GuiCommandGroup* pGroup) const { return pRemembered_ == pGroup; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDialogScaffoldStack& stack);

private:
    VLGuiDialogScaffoldStack();
    ~VLGuiDialogScaffoldStack();

    ctl_pvector<VLGuiDialogScaffold> scaffolds_;
    GuiCommandGroup* pRemembered_ = nullptr;
};
