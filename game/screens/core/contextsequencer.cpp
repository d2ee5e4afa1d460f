/*
 * Ties the application's input pump to the sequencer's changes of context.
 */
#include "game/screens/core/contextsequencer.hpp"

#include "app/appbase.hpp"
#include "base/debugprint.hpp"

#include <ostream>

VLGuiContextSequencer::VLGuiContextSequencer(GuiContext* pFirst, AfxAppBase* pApplication)
    : GuiContextSequencer(pFirst), pApplication_(pApplication)
{
}

VLGuiContextSequencer::~VLGuiContextSequencer() = default;

void VLGuiContextSequencer::contextChanged()
{
    // The pointer is used unchecked, so the application must be non-null and still alive at every
    // change of context.
    pApplication_->pumpInputMessages();
}

std::ostream& operator<<(std::ostream& out, const VLGuiContextSequencer& sequencer)
{
    baseWriteDebugStart(out, "VLGuiContextSequencer", &sequencer);
    out << static_cast<const GuiContextSequencer&>(sequencer) << "application ";
    // Only the address is printed, as the application is not part of the sequencer.
    baseWriteAddress(out, sequencer.pApplication_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiContextSequencer", &sequencer);
    return out;
}
