// Rating targets of a spell with a spell tactic: which candidates are gathered, how each is
// tested and scored, and which is best.

#include "game/logic/spells/spell.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "game/data/spelldata.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/target.hpp"
#include "world/entity.hpp"

namespace
{
using Result = VLLogSpellTacticTargetingResultI;

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

// The actors the navigation space finds within the radius of the point's x and y that the
// scenario knows, in the order found.
ctl_pvector<VLLogActor> actorsAround(const MexPoint3d& point, float radius)
{
    // Height is ignored in the search: only the point's x and y make the circle.
    const VLLogScenario& scenario = VLLogScenario::instance();
    ctl_pvector<NavMobileActor> found;
    scenario.navigation().actorsInCircle(MexCircle2d(MexPoint2d(point.x(), point.y()), radius), false, found);
    ctl_pvector<VLLogActor> actors;
    for (NavMobileActor* pFound : found)
    {
        const std::uint32_t id = pFound->entity().clientData();
        // The entity's client data serves as the actor's id. Ids the scenario does not know are
        // passed over before actor(id) is asked for them.
        if (scenario.hasActor(id))
            actors.push_back(&scenario.actor(id));
    }
    return actors;
}

// The tactic's total over the actors.
std::int32_t ratingOver(VLLogSpellTacticI& tactic, const ctl_pvector<VLLogActor>& actors, const VLLogActor& caster,
                        const Result& result, bool* pAnyPassed = nullptr)
{
    // The tactic itself adds up the totals, so what an earlier rating left behind must be cleared
    // first.
    tactic.resetTotals();
    bool anyPassed = false;
    // evaluate stands to the left of the || on purpose: each actor has to add to the totals, and
    // with the operands swapped the calls would stop after the first pass.
    for (const VLLogActor* pActor : actors)
        anyPassed = tactic.evaluate(*pActor, caster, result) || anyPassed;
    if (pAnyPassed)
        *pAnyPassed = anyPassed;
    return tactic.resultModifierTotal();
}

// The candidates of the tactic's race summary around the caster, nearest first.
ctl_pvector<VLLogActor> candidatesFor(VLLogActor& caster, const VLLogSpellTacticI& tactic, float radius,
                                      bool actorSpell)
{
    // The radius plays no part here; the caster is the one candidate.
    if (tactic.raceSummary() == VLLogSpellTacticI::SELF_ONLY)
        return ctl_pvector<VLLogActor>{&caster};
    const MexPoint3d at = positionOf(caster);
    // Spells aimed at an actor leave immobile ones out, while spells aimed at a place may still be
    // centred on them.
    const std::int32_t flags = actorSpell ? VLLogAIHelper::EXCLUDE_IMMOBILE : 0;
    switch (tactic.raceSummary())
    {
    case VLLogSpellTacticI::FRIENDS_ONLY:
        return VLLogAIHelper::alliedActorsNear(caster.race(), at, radius, 0, flags);
    case VLLogSpellTacticI::ENEMIES_ONLY:
        return VLLogAIHelper::enemyActorsNear(caster.race(), at, radius, 0, flags);
    case VLLogSpellTacticI::ANY_RACE:
        return VLLogAIHelper::actorsNear(at, radius, NavRaceMask{}, 0, flags);
    default:
        return VLLogAIHelper::actorsNear(at, radius, NavRaceMask(1u), 0, flags);
    }
}
} // namespace

// Returns the best rating and writes its target to result. When no candidate rates above 0 it
// returns 0 and leaves the caller's result as it was.
std::int32_t VLLogSpell::assessTactic(VLLogActor& caster, VLLogSpellTacticI& tactic, Result& result)
{
    const VLPhysSpellData* pData = spellData();
    if (pData == nullptr || pData->isTargetedAtCorpse())
        return 0;
    const bool actorSpell = pData->isTargetedAtActor();
    std::int32_t best = 0;
    for (VLLogActor* pCandidate : candidatesFor(caster, tactic, range(), actorSpell))
    {
        Result candidate;
        std::int32_t rating = 0;
        // Asked for location spells too, as their candidates are also actors.
        if (!canCastAtActor(*pCandidate))
            rating = 0;
        else if (actorSpell)
        {
            tactic.resetTotals();
            if (tactic.evaluate(*pCandidate, caster, candidate))
                candidate.pActor = pCandidate;
            rating = candidate.rating = tactic.resultModifierTotal();
        }
        else
        {
            bool anyPassed = false;
            // For a spell aimed at a place, the rating covers everyone it would catch around the
            // candidate, not the candidate alone.
            const std::int32_t total =
                ratingOver(tactic, impl().victimsAround(positionOf(*pCandidate)), caster, candidate, &anyPassed);
            // Unless at least one victim passes the tactic, the total is dropped and the candidate
            // keeps its initial rating.
            if (anyPassed)
            {
                candidate.rating = total;
                // The victims were gathered around the candidate's position, but the point handed
                // back is the aim point of its target shape.
                candidate.point = pCandidate->targetShape().aimPoint();
            }
            rating = candidate.rating;
        }
        // Strictly greater, so the earlier of two equals wins: of 5, 8 and 8 the second is kept,
        // the nearer one as candidates come nearest first.
        if (rating > best)
        {
            best = rating;
            result = candidate;
        }
    }
    return best;
}

// Rates one given target instead of searching for one. Everything is built in a fresh Result,
// which replaces the caller's even when the spell cannot be cast.
void VLLogSpell::rateTargets(VLLogActor& caster, VLLogSpellTacticI& tactic, Result& result, VLLogActor& target)
{
    Result rated;
    const VLPhysSpellData* pData = spellData();
    if (pData && pData->isTargetedAtActor())
    {
        if (canCastAtActor(target))
        {
            tactic.resetTotals();
            tactic.evaluate(target, caster, rated);
            rated.rating = tactic.resultModifierTotal();
            rated.pActor = &target;
        }
    }
    else if (pData && pData->isTargetedAtLocation())
    {
        const MexPoint3d at = positionOf(target);
        // The place is tested here, not the actor standing on it.
        if (canCastAtLocation(at))
        {
            // An area effect is rated over its final radius, the others over the detonation
            // radius.
            const float radius = pData->isAreaEffect() ? pData->areaEffectFinalRadius() : pData->detonationRadius();
            rated.rating = ratingOver(tactic, actorsAround(at, radius), caster, rated);
            rated.point = at;
        }
    }
    result = rated;
}

void VLLogSpell::rateCorpseTarget(VLLogActor& caster, VLLogSpellTacticI& tactic, Result& result, VLLogCorpse& corpse)
{
    Result rated;
    const VLPhysSpellData* pData = spellData();
    // Checks the spell's target kind itself, so a spell not aimed at corpses yields a fresh Result
    // without a corpse.
    if (pData && pData->isTargetedAtCorpse() && canCastAtCorpse(corpse))
    {
        tactic.resetTotals();
        tactic.evaluateCorpse(corpse, caster, rated);
        rated.rating = tactic.resultModifierTotal();
        rated.pCorpse = &corpse;
    }
    result = rated;
}

// Appends to results without clearing or sorting them; targets rated 0 or below are left out.
void VLLogSpell::findTargets(VLLogActor& caster, VLLogSpellTacticI& tactic, ctl_vector<Result>& results)
{
    const VLPhysSpellData* pData = spellData();
    if (pData == nullptr)
        return;
    const MexPoint3d at = positionOf(caster);
    // Corpses come from the world objects store, since the navigation search used further down
    // finds only actors.
    if (pData->isTargetedAtCorpse())
    {
        ctl_vector<VLLogCorpse*> corpses;
        VLLogScenario::instance().worldObjectsStore().corpsesWithin(at, range(), corpses);
        for (VLLogCorpse* pCorpse : corpses)
        {
            Result rated;
            rateCorpseTarget(caster, tactic, rated, *pCorpse);
            if (rated.rating > 0)
                results.push_back(rated);
        }
        return;
    }
    // The tactic's race summary is not consulted on this path; actors of every race in range are
    // rated, and the tactic's evaluation has to sort them out.
    for (VLLogActor* pCandidate : actorsAround(at, range()))
    {
        Result rated;
        rateTargets(caster, tactic, rated, *pCandidate);
        if (rated.rating > 0)
            results.push_back(rated);
    }
}

// Adds to a rating already made: 10 with a total of 4 around the caster becomes 14. The target in
// result stays as it is.
void VLLogSpell::addPositionRating(VLLogActor& caster, VLLogSpellTacticI& tactic, Result& result, float radius)
{
    result.rating += ratingOver(tactic, actorsAround(positionOf(caster), radius), caster, result);
}
