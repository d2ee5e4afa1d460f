/*
 * Answers one enemy wizard on behalf of a race by sending more strength against him. Each call of
 * act first frees the actors reserved for this same threat, then compares the strength already
 * attacking the wizard with the wanted amount and asks nearby actors to fill the gap. Nothing is
 * kept between calls except the marks and reservations on the actors themselves.
 */
#include "game/logic/orders/racethreatentry.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

void VLLogIRaceThreatEntry::act() const
{
    // Done even when the wizard has not been seen lately, so actors are not left reserved for a
    // threat that is no longer pursued.
    releaseReservations();
    if (pWizard_->wasRecentlySeenByRace(static_cast<VLPhysRace>(race_)))
        reinforce();
}

void VLLogIRaceThreatEntry::releaseReservations() const
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceMobileActors(race_))
    {
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
        if (pMobile && pMobile->isReserved() && pMobile->isReservedForThreatTask() &&
            pMobile->isReservedAgainst(*pWizard_))
            pMobile->clearReservation();
    }
}

void VLLogIRaceThreatEntry::reinforce() const
{
    // Only the shortfall is asked for: with 10 wanted and attackers worth 7 in sum, 3 are
    // requested; at 10 or more nothing happens.
    const float need = wantedStrength - engagedStrength();
    if (need > 0.0f)
        raiseForce(need);
}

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

void VLLogIRaceThreatEntry::raiseForce(float need) const
{
    MexPoint3d at;
    pWizard_->position(&at);
    VLLogILocalActorsTracker tracker(race_, MexPoint2d(at.x(), at.y()), searchRadius, 0);
    // A new stamp before the loop lets zoneScanIsCurrent tell the marks of this scan from older
    // ones.
    VLLogIStrategicZonesManager::nextScanStamp();
    for (const VLLogActorDistance& listed : tracker.actors())
    {
        VLLogActor& candidate = listed.actor();
        // The tracker lists the world's own creatures too; they answer no race's threats.
        if (candidate.isWizard() || static_cast<std::int32_t>(candidate.race()) != race_)
            continue;
        if (candidate.zoneScanIsCurrent())
            continue;
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(&candidate);
        if (pMobile && pMobile->canAnswerThreat(*this))
        {
            // The first actor able to answer settles the call: the search ends whether or not it
            // raised the force, and it is marked only on success. Those unable to answer are
            // marked as they are passed.
            if (pMobile->raiseForceAgainstThreat(*this, need))
                candidate.markZoneScanCurrent();
            return;
        }
        candidate.markZoneScanCurrent();
    }
}
