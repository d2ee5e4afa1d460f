#include "game/screens/ingame/wizardleftviaportalevent.hpp"

#include "game/screens/ingame/ingame.hpp"

void VLGuiPCWizardLeftViaPortalEvent::execute()
{
    if (pBattle_)
        pBattle_->setLeftViaPortal(true);
}
