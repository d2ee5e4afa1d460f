// The wizard's cast link and the tests that say from where it reaches a target.

#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/castinglink.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/segmenttest.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A hit this close to the end of the line does not block it.
constexpr float END_TOLERANCE = 0.25f;

// The translation part of the entity's global transform, so links nested in a model give world
// coordinates and can be compared with targets directly.
MexPoint3d worldPosition(const W4dEntity& entity)
{
    return entity.globalTransform().position();
}
} // namespace

// Tries the named links in order and stops at the first one the entity has, so a model with both
// "cast" and "r_hand" uses "cast". The result is written only on success; callers that must not
// keep an old link clear it beforehand.
void VLLogWizard::findCastLink()
{
    if (!hasEntity())
        return;
    const W4dEntity& entity = *pEntity();
    static const char* const names[] = {"cast", "r_cast", "l_cast", "r_hand", "l_hand"};
    W4dEntity* pLink = nullptr;
    for (const char* pName : names)
        if (entity.findLink(pName, &pLink))
        {
            pImpl_->pCastLink_ = pLink;
            return;
        }
    // Having weapons settles the matter in this branch, whether or not one of them has a
    // projectile model.
    if (hasWeapons())
    {
        // The model a projectile weapon fires; none found leaves "hip" untried.
        for (std::size_t i = weaponCount(); i-- > 0;)
            if (weapon(i).hasProjectileModel())
            {
                pImpl_->pCastLink_ = weapon(i).projectileModel();
                return;
            }
        return;
    }
    if (entity.findLink("hip", &pLink))
        pImpl_->pCastLink_ = pLink;
    // Without any, the link keeps its value and the cast origin is the wizard's position.
}

bool VLLogWizard::hasCastLink() const
{
    return pImpl_ && pImpl_->pCastLink_ != nullptr;
}

W4dEntity* VLLogWizard::castLink() const
{
    return pImpl_ ? pImpl_->pCastLink_ : nullptr;
}

void VLLogWizard::refreshCastLinkAndWeapons()
{
    // The search below may find nothing and then leaves the link alone, so a pointer into the
    // former model has to be dropped first.
    pImpl_->pCastLink_ = nullptr;
    findCastLink();
    // Spells that hold a weapon have it rebuilt after the new link is in place; the others are
    // left as they are.
    for (VLLogSpell* pSpell : spellBook())
        if (pSpell->impl().hasWeapon())
            pSpell->rebuildWeapon();
}

// The wizard's own position is tried first, and other actors matter only when it fails. On that
// first success *ppOrigin is not written, so the caller should set it before the call and read it
// as "the wizard itself" when unchanged.
VLLogCastResult VLLogWizard::castOriginTest(const MexPoint3d& target, float squaredRange, VLLogActor** ppOrigin,
                                            std::uint32_t ignoreClientData) const
{
    MexPoint3d origin;
    if (hasCastLink())
        origin = worldPosition(*castLink());
    else
        W4dSubject::position(&origin);
    VLLogCastResult result = castLineTest(origin, target, squaredRange, ignoreClientData);
    if (result == VLLogCastResult::SUCCEEDED)
        return result;
    *ppOrigin = nullptr;
    for (VLLogActor* pActor : raceObject().usableObjects())
    {
        // An actor without an entity has no place to test from.
        if (!pActor->hasEntity())
            continue;
        // The actor's own walls are no cover for what leaves it.
        const VLLogCastResult fromActor = castLineTest(worldPosition(*pActor->pEntity()), target, squaredRange,
                                                       ignoreClientData, pActor->clientData());
        // Lower codes are the better ones here, so the minimum keeps the most favourable failure
        // over all origins until one succeeds.
        result = std::min(result, fromActor);
        if (fromActor == VLLogCastResult::SUCCEEDED)
        {
            *ppOrigin = pActor;
            // The first actor that succeeds is taken in the race's order; it need not be the
            // nearest to the target.
            break;
        }
    }
    return result;
}

VLLogCastResult VLLogWizard::castLineTest(const MexPoint3d& from, const MexPoint3d& to, float squaredRange,
                                          std::uint32_t ignoreClientData)
{
    // Passes 0 for the origin, which adds no second filter: this form is for lines that do not
    // start inside an actor.
    return castLineTest(from, to, squaredRange, ignoreClientData, 0);
}

VLLogCastResult VLLogWizard::castLineTest(const MexPoint3d& from, const MexPoint3d& to, float squaredRange,
                                          std::uint32_t ignoreClientData, std::uint32_t originClientData)
{
    // Both sides are squared, which avoids a square root: a range of 20 has to be passed as 400. A
    // target exactly at the range still counts as reachable.
    if (from.sqrEuclideanDistance(to) > squaredRange)
        return VLLogCastResult::OUT_OF_RANGE;
    VLLogScenario& scenario = VLLogScenario::instance();
    // Without navigation there is nothing to test the line against, so range alone decides.
    if (!scenario.hasNavigation())
        return VLLogCastResult::SUCCEEDED;
    NavSegmentTest test(scenario.navigation());
    // Actors are left out of the test, so a creature standing on the line gives no cover.
    test.setTestActors(false);
    CtlCountedPtr<NavObstacleFilter> filter;
    if (ignoreClientData != 0)
        filter = CtlCountedPtr<NavObstacleFilter>(new NavClientDataFilter(ignoreClientData));
    if (originClientData != 0)
    {
        // The two filters are chained so that both exclusions apply to the same test. When there
        // is nothing else to ignore, the origin's filter stands alone.
        CtlCountedPtr<NavObstacleFilter> origin(new NavClientDataFilter(originClientData));
        if (filter.isSet())
            filter->setNext(origin);
        else
            filter = origin;
    }
    if (filter.isSet())
        test.setObstacleFilter(filter);
    const MexLine3d line(from, to);
    float distance = 0.0f;
    W4dEntity* pHit = nullptr;
    const NavSegmentTest::Hit hit = test.firstHit(line, distance, pHit);
    // The target's own surface may stop the line just before its end, hence the tolerance. On a
    // line of length 10 a hit at 9.8 is 0.2 short and does not block, while one at 9.5 does.
    const bool blocks = (hit == NavSegmentTest::GROUND || hit == NavSegmentTest::OBJECT) &&
                        (!pHit || pHit->clientData() != ignoreClientData) &&
                        std::fabs(distance - line.length()) > END_TOLERANCE;
    return blocks ? VLLogCastResult::BEHIND_COVER : VLLogCastResult::SUCCEEDED;
}

// The three outputs are written only when a launcher beats the best code so far, starting from 0.
// If the answer is 0 they hold whatever the caller put there.
std::int32_t VLLogWizard::bestLauncherForPoint(const MexPoint3d& target, VLLogActor** ppLauncher,
                                               VLLogProjectileWeapon& weapon, W4dEntity** ppHit,
                                               MexPoint3d* pHitPoint) const
{
    // Nearest first; equally near ones keep the race's order.
    std::vector<VLLogActor*> launchers;
    for (VLLogActor* pActor : raceObject().usableObjects())
        if (pActor->hasEntity())
            launchers.push_back(pActor);
    // Squared distances sort in the same order as true ones, so no root is needed.
    const auto distance = [&target](const VLLogActor* pActor) {
        return worldPosition(*pActor->pEntity()).sqrEuclideanDistance(target);
    };
    std::stable_sort(launchers.begin(), launchers.end(),
                     [&](const VLLogActor* a, const VLLogActor* b) { return distance(a) < distance(b); });

    std::int32_t best = 0;
    const VLLogScenario& scenario = VLLogScenario::instance();
    for (VLLogActor* pActor : launchers)
    {
        // Fired from the origin of its casting link, else of its entity.
        W4dEntity* pLaunch = nullptr;
        // A null launch link would give the weapon nothing to fire from, so the actor's entity
        // stands in. That is why actors without an entity were left out of the list.
        if (!findCastingLink(*pActor, &pLaunch))
            pLaunch = pActor->pEntity();
        std::uint32_t blocker = 0;
        // Set anew for each launcher, because the firing test may move it; a value from an earlier
        // launcher must not carry over.
        MexPoint3d end = target;
        const auto code = static_cast<std::int32_t>(weapon.fireTestFrom(target, pLaunch, &blocker, &end));
        // Only a strictly higher code replaces the choice. With codes 3, 5 and 5 from near to far
        // the second launcher wins, and the third is passed over although it is equal.
        if (code <= best)
            continue;
        best = code;
        *ppLauncher = pActor;
        *ppHit = blocker != 0 && scenario.hasActor(blocker) && scenario.actor(blocker).hasEntity()
                     ? scenario.actor(blocker).pEntity()
                     : nullptr;
        *pHitPoint = end;
        // No later launcher could replace this one, so the remaining firing tests are skipped.
        if (code == ATTACK_CLEAR)
            break;
    }
    return best;
}
