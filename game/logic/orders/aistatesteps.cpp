/*
 * Turns queries on the scenario into orders and choices for a computer wizard. The three timed
 * fetches test and move on the caller's fetch time, then meet in tryPickUp, which tries a
 * collector, the place of power, a teleport and a walk in that order. Their result tells only
 * whether the wizard teleported, so false covers a sent collector, a walk and no fetch alike. The
 * searches for a victim, a zone order and an escape point answer through their results and the
 * arguments handed in. Nothing is kept here between calls: fetch times, hunt radius and random
 * generator belong to the caller.
 */
#include "game/logic/orders/aistatesteps.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "terrain/levelingame.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
MexPoint3d positionOf(const VLLogActor& actor)
{
    return actor.globalTransform().position();
}

// Looked up afresh through the actor's race; it may be null, so callers test it before use.
const VLPhysAIProfile* profileOf(const VLLogActor& actor)
{
    return VLLogScenario::instance().race(actor.race()).aiProfile();
}

bool isSinglePlayer()
{
    return VLLogScenario::instance().gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME;
}

// The pick-up, and for a wizard that went on its own a stand-still behind it.
void sendToPickUp(VLLogMobileActor& fetcher, VLLogHandHeldObject& object, bool standStillBehind)
{
    if (VLLogIOperationsMinister::tryIssue(&fetcher, new VLLogPickUpObjectOperation(&fetcher, &object), 2) &&
        standStillBehind)
        fetcher.queueStandStill();
}
} // namespace

// Squared lengths are compared, so no root is taken: with a range of 30 the limit is 900, and a
// point at exactly 30 still passes. True means that the cast was called.
bool VLLogAIStateSteps::teleportTo(VLLogWizard& wizard, VLLogSpell* pTeleport, const MexPoint3d& point)
{
    if (!pTeleport)
        return false;
    const float range = pTeleport->range();
    if (positionOf(wizard).sqrEuclideanDistance(point) > range * range || !pTeleport->canCastAtLocation(point))
        return false;
    pTeleport->castAtLocation(point);
    return true;
}

// The profile is asked for a new value at each call, so two calls in a row may decide differently.
// In tryPickUp a true result is what lets the wizard be sent off its place of power.
bool VLLogAIStateSteps::trySummon(VLLogWizard& wizard)
{
    const VLPhysAIProfile* pProfile = profileOf(wizard);
    return pProfile && wizard.aiConsiderCasting(pProfile->randomArmyUnitMilitaryValue(), 0);
}

bool VLLogAIStateSteps::outsideSinglePlayer()
{
    return !isSinglePlayer();
}

bool VLLogAIStateSteps::picksUpManaSprites(const VLLogWizard& wizard)
{
    const VLPhysAIProfile* pProfile = profileOf(wizard);
    return pProfile && pProfile->picksUpManaSprites();
}

void VLLogAIStateSteps::updateZoneForRace(VLLogIStrategicZone& zone, std::int32_t race)
{
    zone.updateRace(race);
}

bool VLLogAIStateSteps::tryPickUp(VLLogWizard& wizard, VLLogSpell* pTeleport, VLLogHandHeldObjectType kind,
                                  float radius, bool noTeleport)
{
    VLLogHandHeldObject* pObject = nullptr;
    // Taken before a teleport can happen: the walking distance below is measured from where the
    // wizard stood at the start.
    const MexPoint3d from = positionOf(wizard);
    if (!VLLogScenario::instance().worldObjectsStore().nearestObjectOfKind(from, &pObject, kind, wizard.race()))
        return false;

    VLLogMobileActor* pCollector = nullptr;
    // With a collector found the wizard gets no order at all, whatever it is doing, and the answer
    // is false because it did not teleport.
    if (VLLogAIHelper::collectorNear(wizard.race(), *pObject, radius, &pCollector))
    {
        sendToPickUp(*pCollector, *pObject, false);
        return false;
    }

    // This branch ends the call either way, so a wizard on a place of power is neither tested for
    // idleness nor teleported.
    if (wizard.occupiesPlaceOfPower())
    {
        if (trySummon(wizard))
            sendToPickUp(wizard, *pObject, false);
        return false;
    }
    if (!wizard.isIdle())
        return false;
    const MexPoint3d at = pObject->position();
    const bool teleported = !noTeleport && teleportTo(wizard, pTeleport, at);
    // A radius of 12.5 lets the wizard walk up to 25, a radius of 20 up to 40. After a teleport
    // the distance no longer counts.
    const float reach = 2.0f * radius;
    if (teleported || from.sqrEuclideanDistance(at) <= reach * reach)
        sendToPickUp(wizard, *pObject, true);
    return teleported;
}

bool VLLogAIStateSteps::pickUpEnchantedItems(VLLogWizard& wizard, VLLogSpell* pTeleport, double& nextFetch)
{
    const double now = worldTimeNow();
    if (now < nextFetch)
        return false;
    // Moved on before the try, so a fetch that finds nothing waits as well: one made at 100.0
    // allows the next from 107.33 on.
    nextFetch = now + ENCHANTED_ITEM_FETCH_INTERVAL;
    return tryPickUp(wizard, pTeleport, ENCHANTED_ITEM, 12.5f, false);
}

bool VLLogAIStateSteps::pickUpManaSprites(VLLogWizard& wizard, double& nextFetch)
{
    const double now = worldTimeNow();
    // Leaving here keeps the fetch time as it is, so a fetch already due is made at the first call
    // after the running pick-up has ended.
    if (now < nextFetch || wizard.strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT))
        return false;
    nextFetch = now + MANA_SPRITE_FETCH_INTERVAL;
    // Without a teleport and with noTeleport set, the answer is false in every case.
    return tryPickUp(wizard, nullptr, MANA_SPRITE, 20.0f, true);
}

bool VLLogAIStateSteps::pickUpFood(VLLogWizard& wizard, VLLogSpell* pTeleport, double& nextFetch)
{
    const double now = worldTimeNow();
    if (now < nextFetch)
        return false;
    // Stands before the time is moved on: a wizard wounded a moment later can fetch at the next
    // call instead of waiting out the interval.
    if (isSinglePlayer() && wizard.hitPoints() >= wizard.maxHitPoints())
        return false;
    nextFetch = now + FOOD_FETCH_INTERVAL;
    return tryPickUp(wizard, pTeleport, FOOD, 12.5f, false);
}

VLLogActor* VLLogAIStateSteps::findHuntTarget(const VLLogWizard& wizard, float& radius)
{
    const MexPoint3d from = positionOf(wizard);
    // Fixed before the loop, since the radius grows inside it. A start at 25 gives 125, so the
    // searches use 25, 45, 65, 85 and 105, each covering the whole circle.
    const float limit = radius + 100.0f;
    ctl_pvector<VLLogActor> found;
    while (radius < limit && found.empty())
    {
        found = VLLogAIHelper::enemyActorsNear(wizard.race(), from, radius, 0, 0);
        // Added after a successful search too: enemies found at 45 leave the radius at 65, and a
        // caller handing that back starts its next search there.
        radius += 20.0f;
    }
    if (found.empty())
        return nullptr;
    // Nearest first where the keys are equal: the query's order.
    std::vector<VLLogActor*> ranked(found.begin(), found.end());
    // A wizard goes ahead of a creature of any military value; the values are compared only
    // between two wizards or two others.
    std::stable_sort(ranked.begin(), ranked.end(), [](const VLLogActor* pA, const VLLogActor* pB) {
        if (pA->isWizard() != pB->isWizard())
            return pA->isWizard();
        return pA->militaryValue() > pB->militaryValue();
    });
    return ranked.front();
}

bool VLLogAIStateSteps::isUsableForManaCrisis(const VLLogIStrategicZone& zone, std::int32_t race)
{
    // The place of power is tested first because it is dereferenced below. A place held by the
    // race itself or by an ally makes the zone unusable.
    if (!zone.hasPlaceOfPower() || !zone.isKnownTo(race) || !zone.isActiveFor(race) ||
        !zone.hasRecentIntelligence(race))
        return false;
    const VLLogPlaceOfPower& place = *zone.placeOfPower();
    return !place.isOccupied() ||
           VLLogScenario::instance().disposition(race, place.occupier()->race()) == Disposition::ENEMY;
}

void VLLogAIStateSteps::sortForManaCrisis(Zones& zones, std::int32_t race, const MexPoint3d& from)
{
    // One key per zone, so the order is a strict weak one: (not usable, squared distance of the
    // place of power, infinite without one).
    struct Keyed
    {
        bool unusable;
        float sqrDistance;
        VLLogIStrategicZone* pZone;
    };
    // The keys are worked out once before the sort, so the comparisons do not query the zones
    // again.
    std::vector<Keyed> keyed;
    keyed.reserve(zones.size());
    for (VLLogIStrategicZone* pZone : zones)
    {
        const float distance = pZone->hasPlaceOfPower()
                                   ? static_cast<float>(from.sqrEuclideanDistance(pZone->placeOfPower()->position()))
                                   : std::numeric_limits<float>::infinity();
        keyed.push_back({!isUsableForManaCrisis(*pZone, race), distance, pZone});
    }
    // Usable zones at squared distances 900 and 400 and an unusable one at 100 come out as 400,
    // 900, 100.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.unusable != b.unusable)
            return !a.unusable;
        return a.sqrDistance < b.sqrDistance;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        zones[i] = keyed[i].pZone;
}

bool VLLogAIStateSteps::findEscapePoint(const VLLogWizard& wizard, float range, MexBasicRandom& random,
                                        MexPoint3d* pPoint)
{
    const LevelInGame* pLevel = VLLogScenario::instance().gameData().level();
    if (!pLevel)
        return false;
    // A length of 200 gives an inner range of 30 to 170. The clamp below needs the low bound not
    // to exceed the high one, which holds for lengths of zero or more.
    const auto xLow = static_cast<float>(0.15 * pLevel->xLength());
    const auto xHigh = static_cast<float>(0.85 * pLevel->xLength());
    const auto yLow = static_cast<float>(0.15 * pLevel->yLength());
    const auto yHigh = static_cast<float>(0.85 * pLevel->yLength());
    const MexPoint3d from = positionOf(wizard);
    const auto draw = [&random] { return static_cast<double>(random.next()) / MexBasicRandom::range(); };
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // One statement per draw fixes the order of the four draws, so a generator in the same
        // state yields the same tries.
        const double xSign = 2.0 * draw() - 1.0;
        const double ySign = 2.0 * draw() - 1.0;
        const double xDistance = 10.0 + (range - 10.0) * draw();
        const double yDistance = 10.0 + (range - 10.0) * draw();
        const auto x = std::clamp(static_cast<float>(from.x() + xSign * xDistance), xLow, xHigh);
        const auto y = std::clamp(static_cast<float>(from.y() + ySign * yDistance), yLow, yHigh);
        MexPoint3d placed;
        // The free place found near the point may lie a little beyond it: one outside the inner
        // area is a failed try, so the escape never lands near an edge.
        if (VLLogActorMaker::findFreePosition(wizard.physicalClassName().c_str(),
                                              MexPoint2d(x, y), &placed) &&
            placed.x() >= xLow && placed.x() <= xHigh && placed.y() >= yLow && placed.y() <= yHigh)
        {
            *pPoint = placed;
            return true;
        }
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLLogAIStateSteps& steps)
{
    const void* pAddress = &steps;
    return out << "VLLogAIStateSteps " << pAddress << " start\n"
               << "VLLogAIStateSteps " << pAddress << " end\n";
}
