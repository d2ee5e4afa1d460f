#pragma once
// VLGuiCompoundPartTarget: one pickable model of a compound control, a cursor target inside its
// owner. When the pointer enters it, it gives the focus to its owner unless that has it already
// (so nothing gaining the focus does happens twice); each cursor key event it receives goes to
// the owner's processPartKeyEvent with this target, and is taken exactly when the owner takes it. Keys
// that reach it through the focus it never takes.
//
// It picks its entity alone (not its descendants) in the command group's scenes while it lives.

#include "gui/cursortarget.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <iosfwd>

class VLGuiCompoundWidget;
class W4dEntity;

class VLGuiCompoundPartTarget : public GuiCursorTarget
{
public:
    // A child of the owner, picking the entity (not owned) in the group.
    VLGuiCompoundPartTarget(W4dEntity* pEntity, GuiW4dCommandGroup& group, VLGuiCompoundWidget* pOwner);
    // Stops picking, then leaves the owner.
    ~VLGuiCompoundPartTarget() override;

    VLGuiCompoundWidget& owner() const { return *pOwner_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCompoundPartTarget& target);

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    void cursorEntered() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    GuiW4dCursorTarget picking_;
    VLGuiCompoundWidget* pOwner_;
};
