/*
 * Raises the flag on the battle when the event falls due, provided it still has one.
 */
#include "game/screens/ingame/wizardleftviaportalevent.hpp"

#include "game/screens/core/guipersistence.hpp"
#include "game/screens/ingame/ingame.hpp"

void VLGuiPCWizardLeftViaPortalEvent::execute()
{
    if (pBattle_)
        pBattle_->setLeftViaPortal(true);
}

void perWrite(PerOstream& out, const VLGuiPCWizardLeftViaPortalEvent& event)
{
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLGuiPCWizardLeftViaPortalEvent& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
    // Looked up afresh, since the stream holds no battle pointer.
    event.pBattle_ = VLGuiPersistence::instance().ingame();
}
