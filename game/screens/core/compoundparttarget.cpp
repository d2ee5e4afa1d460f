/*
 * Turns pointer events on one model into calls on the compound control that owns it, keeping no
 * click logic here.
 */
#include "game/screens/core/compoundparttarget.hpp"

#include "game/screens/core/compoundwidget.hpp"

#include "base/debugprint.hpp"

#include <ostream>

namespace
{
// Only the piece's own entity picks it.
constexpr bool EXACT_MATCH = true;
} // namespace

// The owner is passed twice: to the base as parent, and to pOwner_ under its own type, through
// which processPartKeyEvent is reached.
VLGuiCompoundPartTarget::VLGuiCompoundPartTarget(W4dEntity* pEntity, GuiW4dCommandGroup& group,
                                                 VLGuiCompoundWidget* pOwner)
    : GuiCursorTarget(pOwner), picking_(group, this, EXACT_MATCH), pOwner_(pOwner)
{
    picking_.addEntity(pEntity);
}

VLGuiCompoundPartTarget::~VLGuiCompoundPartTarget() = default;

bool VLGuiCompoundPartTarget::doProcessKeyEvent(const DevKeyEvent&)
{
    return false;
}

void VLGuiCompoundPartTarget::cursorEntered()
{
    if (!hasFocus())
        gainFocus();
}

bool VLGuiCompoundPartTarget::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // Passing this target lets an owner with several pieces tell which one was hit.
    return pOwner_->processPartKeyEvent(this, event);
}

std::ostream& operator<<(std::ostream& out, const VLGuiCompoundPartTarget& target)
{
    baseWriteDebugStart(out, "VLGuiCompoundPartTarget", &target);
    out << static_cast<const GuiCursorTarget&>(target);
    baseWriteDebugEnd(out, "VLGuiCompoundPartTarget", &target);
    return out;
}
