#include "game/logic/orders/racethreatentry.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/scenario.hpp"

float VLLogIRaceThreatEntry::engagedStrength() const
{
    float sum = 0.0f;
    for (const VLLogActor* pActor : VLLogScenario::instance().raceMobileActors(race_))
    {
        if (pActor->strategyQueue().isAttackingActor(*pWizard_))
            sum += pActor->militaryValue();
    }
    return sum;
}
