// The actor's change of race: asked here, by a spell or a script, or received from the network.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/actor.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"

void VLLogActor::changeRace(VLPhysRace newRace, bool fromNetwork)
{
    if (newRace == race())
        return;
    const auto number = static_cast<std::int32_t>(newRace);
    VLLogScenario& scenario = VLLogScenario::instance();
    // A race that is not in play has no process to join.
    if (!scenario.race(number).hasProcess())
        return;
    if (!fromNetwork)
    {
        if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        {
            if (!NetNetwork::instance().isHost())
            {
                // The host answers with the change for every computer.
                pBroker->sendRequestChangeRace(clientData(), number);
                return;
            }
            pBroker->sendChangeRace(clientData(), number);
        }
    }
    leaveAllGroups();
    scenario.removeActor(this);

    VLLogProcess& process = scenario.raceProcess(number);
    changeProcess(&process);
    pImpl_->pProcess_ = &process;
    physicalActor().setRace(newRace);
    markZonesStale();
    if (auto* pMobile = isMobile() ? dynamic_cast<VLLogMobileActor*>(this) : nullptr; pMobile && pMobile->hasNavActor())
        pMobile->navActor().setRace(number);

    notifyObservers(1, RACE_CHANGED);
    scenario.addActor(this);
    if (scenario.raceHasController(number) && scenario.raceController(number).hasWizard())
        setMasterWizard(static_cast<VLLogWizard*>(scenario.raceController(number).wizard()));
    // The overhead weapon fights for the old race: it stops and looks again.
    if (VLLogOverheadWeapon* pOverhead = pImpl_->pOverheadWeapon_)
        pOverhead->beNotified(this, 1, RACE_CHANGED);
    cancelOrders();
    setNextThinkDelay(0.5);
    raceChanged(newRace);
}
