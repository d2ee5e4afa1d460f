// The computer wizard's summoning: the decision, the two ways of choosing a creature, the weighted
// pick, the cast, the army building and the zone planner's request to occupy a point.

#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/basicrandom.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "terrain/levelingame.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// The summoned class of a spell that names a mobile creature; null for any other spell.
const VLPhysObjectData* summonedMobileClass(const VLPhysSpellData* pData)
{
    if (pData == nullptr || !pData->hasSummons())
        return nullptr;
    const VLPhysObjectData* pClass = VLPhysDataParser::instance().objectData(pData->summons());
    return pClass && pClass->isMobile() ? pClass : nullptr;
}

const VLPhysObjectData* summonedMobileClass(std::int32_t spellIndex)
{
    // summoningItemSpellIndex gives -1 for an item without a spell; the cast below would turn that
    // into a huge index.
    if (spellIndex < 0)
        return nullptr;
    return summonedMobileClass(VLPhysSpellDataStore::instance().spellData(static_cast<std::size_t>(spellIndex)));
}

// Increasing key; equal keys by spell index.
void sortCandidates(std::vector<VLLogWizard::SummonCandidate>& candidates)
{
    // The index as tie-break keeps the order independent of how the book was filled, which matters
    // because pickWeightedCandidate weighs by position. Keys 10, 10 and 4 for spells 7, 3 and 9
    // sort as 9, 3, 7.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const VLLogWizard::SummonCandidate& a, const VLLogWizard::SummonCandidate& b)
                     { return a.key < b.key || (a.key == b.key && a.spellIndex < b.spellIndex); });
}

// The race's tracked actor when it is another than the one tracked before the cast.
VLLogMobileActor* newlyTracked(const VLLogIRace& race, const VLLogActor* pBefore, std::uint32_t idBefore)
{
    VLLogActor* pNow = race.trackedActor();
    // A new actor can be allocated at the address of a deleted one, so the id is compared as well.
    // The old pointer is only compared, never dereferenced, because its actor may be gone by now.
    if (pNow == nullptr || (pNow == pBefore && pNow->clientData() == idBefore))
        return nullptr;
    return dynamic_cast<VLLogMobileActor*>(pNow);
}
} // namespace

// Must be built before the cast it is to observe. Each initialiser reads the member before it, so
// the members have to be declared in this same order. The id is copied now because the actor may
// not outlive the cast.
VLLogWizard::TrackedBeforeCast::TrackedBeforeCast(const VLLogWizard& wizard)
    : pRace_(&wizard.raceObject()), pBefore_(pRace_->trackedActor()), idBefore_(pBefore_ ? pBefore_->clientData() : 0)
{
}

VLLogMobileActor* VLLogWizard::TrackedBeforeCast::summoned() const
{
    return newlyTracked(*pRace_, pBefore_, idBefore_);
}

// One generator serves every wizard, so each draw shifts the results of all later ones, whichever
// wizard makes them.
MexBasicRandom& VLLogWizard::summonRandom()
{
    static MexBasicRandom generator;
    return generator;
}

void VLLogWizard::seedSummonRandom(int seed)
{
    summonRandom() = MexBasicRandom(seed);
}

std::int32_t VLLogWizard::summonedMilitaryValue(std::int32_t spellIndex)
{
    const VLPhysObjectData* pClass = summonedMobileClass(spellIndex);
    return pClass ? pClass->generalMilitaryValue() : 0;
}

// Runs through the conditions for a summon, then lets mode 0 look for a creature near the wanted
// value and any other mode for one at least that strong. True means that castSummon reported
// success, not that a creature has been seen.
bool VLLogWizard::aiConsiderCasting(float wantedMilitaryValue, std::int32_t mode)
{
    const VLPhysAIProfile* pProfile = raceObject().aiProfile();
    bool allowed = pProfile && pProfile->summonsCreatures();
    const VLLogWizardAIStateMachine* pMachine = pImpl_->pAIStateMachine_;
    // A wizard without a state machine has no minimum to keep.
    if (pMachine && pMachine->enforcesMinimumManaRatio() && manaRatio() < pMachine->minimumManaRatio())
        allowed = false;
    if (activity() != VLLogActivityCode::NONE || !isActive())
        allowed = false;
    if (raceObject().type() != VLLogRaceType::AI)
        allowed = false;
    if (!allowed)
        return false;
    if (controlledCount() >= controlLimit())
        return false;
    const double now = worldTimeNow();
    // The wait ends only once the time has passed: a call at exactly nextSummonTime_ is still
    // refused.
    if (pImpl_->nextSummonTime_ >= now)
        return false;

    bool summoned = false;
    if (mode == 0)
    {
        // The control limit exceeds the controlled count here, so with a count of 0 or more the
        // division is never by zero.
        const double fill = static_cast<double>(controlledCount()) / static_cast<double>(controlLimit());
        // The fuller the ranks, the stronger a creature must be relative to the wanted value. With
        // 6 of 10 controlled there is no floor; with 8 of 10 the fill is 0.8 and the floor 0.55.
        const double minimumRatio = fill < 0.75 ? 0.0 : fill - 0.25;
        summoned = aiChooseSummonNearest(wantedMilitaryValue, minimumRatio);
    }
    else
        summoned = aiChooseSummonAtLeast(wantedMilitaryValue);

    // Only a successful summon starts the wait; after a failure the next call may try again at
    // once.
    if (summoned)
        pImpl_->nextSummonTime_ = now + VLPhysDataParser::instance().generalData().aiSummonTimeConstraint();
    return summoned;
}

// A spell can appear more than once, from the book and again for each item that carries it. The
// last field tells them apart, as only book entries have to be paid for in mana.
std::vector<VLLogWizard::SummonOption> VLLogWizard::summonOptions(bool withItems) const
{
    std::vector<SummonOption> options;
    options.reserve(pImpl_->spells_.size());
    for (const VLLogSpell* pSpell : pImpl_->spells_)
        if (const VLPhysObjectData* pClass = summonedMobileClass(pSpell->spellData()))
            options.push_back({pSpell->index(), pClass->generalMilitaryValue(), true});
    if (withItems && inventory().hasSummoningItems())
    {
        std::vector<VLLogUseableInventoryObject*> items;
        summoningItems(items);
        for (const VLLogUseableInventoryObject* pItem : items)
        {
            const std::int32_t index = summoningItemSpellIndex(*pItem);
            if (const VLPhysObjectData* pClass = summonedMobileClass(index))
                options.push_back({index, pClass->generalMilitaryValue(), false});
        }
    }
    return options;
}

// Gives the choices sorted by distance from the wanted value, the closest first, as
// pickWeightedCandidate expects. canAffordSpell is called for book options only.
std::vector<VLLogWizard::SummonCandidate>
VLLogWizard::nearestCandidates(const std::vector<SummonOption>& options, float wanted, double minimumRatio,
                               const std::function<bool(std::int32_t)>& canAffordSpell)
{
    std::vector<SummonCandidate> candidates;
    candidates.reserve(options.size());
    // A wanted value at or below 0 is met by every creature; the key is then the military value.
    const auto keyOf = [wanted](std::int32_t value)
    { return wanted > 0.0f ? std::fabs(static_cast<float>(value) - wanted) : static_cast<float>(value); };

    // A floor this close to zero counts as none, and every affordable book spell is taken.
    if (minimumRatio > 0.0001)
    {
        float best = 0.0f;
        const SummonOption* pBest = nullptr;
        for (const SummonOption& option : options)
        {
            if (!option.fromBook)
                continue;
            // Nothing can be measured against a wanted value of 0 or less, so the infinite ratio
            // lets every creature pass the floor.
            const double ratio = wanted > 0.0f ? static_cast<double>(option.militaryValue) / wanted
                                               : std::numeric_limits<double>::infinity();
            // Among equally strong creatures the later one in the book becomes the best.
            // Affordability plays no part here.
            if (ratio >= best)
            {
                best = static_cast<float>(ratio);
                pBest = &option;
            }
            // With 100 wanted and a floor of 0.55, creatures worth 40, 60 and 90 leave the last
            // two, with keys 40 and 10.
            if (ratio >= minimumRatio && canAffordSpell(option.spellIndex))
                candidates.push_back({option.spellIndex, keyOf(option.militaryValue)});
        }
        // When nothing passed, only the strongest book creature gets a chance. With 100 wanted and
        // a floor of 0.55, values 30 and 40 leave the 40; if the strongest is too dear, the weaker
        // ones are not tried in its place.
        if (candidates.empty() && pBest && canAffordSpell(pBest->spellIndex))
            candidates.push_back({pBest->spellIndex, keyOf(pBest->militaryValue)});
    }
    else
    {
        for (const SummonOption& option : options)
            if (option.fromBook && canAffordSpell(option.spellIndex))
                candidates.push_back({option.spellIndex, keyOf(option.militaryValue)});
    }
    // Items cost no mana.
    for (const SummonOption& option : options)
        if (!option.fromBook)
            candidates.push_back({option.spellIndex, keyOf(option.militaryValue)});
    sortCandidates(candidates);
    return candidates;
}

// Returns -1 only when there are no options. The spell returned may be one the wizard cannot pay
// for now, so the caller has to check before casting.
std::int32_t VLLogWizard::atLeastChoice(const std::vector<SummonOption>& options, float wanted,
                                        const std::function<bool(std::int32_t)>& knowsSpell,
                                        const std::function<bool(std::int32_t)>& canAffordSpell)
{
    std::vector<SummonCandidate> candidates;
    candidates.reserve(options.size());
    // The key keeps its sign, unlike in nearestCandidates: negative means weaker than wanted.
    for (const SummonOption& option : options)
        candidates.push_back({option.spellIndex, static_cast<float>(option.militaryValue) - wanted});
    if (candidates.empty())
        return -1;
    sortCandidates(candidates);

    // From the strongest down: every creature at least as strong that can be had now joins U;
    // below the wanted value only the strongest counts, and only when none was as strong.
    std::int32_t chosen = candidates.front().spellIndex;
    bool seen = false;
    std::vector<SummonCandidate> strongEnough;
    // With 50 wanted and values 30, 60 and 80, the loop takes 80, then 60, and stops at 30. With
    // only 20 and 30 on offer, it chooses 30 and stops.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
    {
        if (it->key < 0.0f)
        {
            if (!seen)
                chosen = it->spellIndex;
            break;
        }
        // Set even when the spell is too dear, so if nothing can be had now the result is the
        // weakest creature that is strong enough.
        chosen = it->spellIndex;
        // A spell outside the book comes from an item and needs no mana.
        if (!knowsSpell(it->spellIndex) || canAffordSpell(it->spellIndex))
            strongEnough.push_back(*it);
        seen = true;
    }

    if (!strongEnough.empty())
    {
        // The loop collected from the strongest down; the draw needs the smallest surplus first,
        // so that 60 is likelier than 80 when 50 is wanted.
        sortCandidates(strongEnough);
        const std::int32_t drawn = pickWeightedCandidate(strongEnough);
        if (!knowsSpell(drawn) || canAffordSpell(drawn))
            chosen = drawn;
    }
    return chosen;
}

bool VLLogWizard::aiChooseSummonNearest(float wanted, double minimumRatio)
{
    // The callback dereferences spell(index) without a test, which relies on being asked about
    // book spells only.
    const std::vector<SummonCandidate> candidates = nearestCandidates(
        summonOptions(true), wanted, minimumRatio, [this](std::int32_t index) { return canAfford(*spell(index)); });
    // One candidate is drawn and tried; if its cast fails, the others are not.
    return !candidates.empty() && castSummon(pickWeightedCandidate(candidates));
}

bool VLLogWizard::aiChooseSummonAtLeast(float wanted)
{
    const std::function<bool(std::int32_t)> affordable = [this](std::int32_t index)
    { return canAfford(*spell(index)); };
    const std::int32_t chosen = atLeastChoice(
        summonOptions(true), wanted, [this](std::int32_t index) { return knowsSpell(index); }, affordable);
    if (chosen < 0)
        return false;
    // A known spell is decided by mana alone: when it cannot be paid for, the call fails even if
    // an item carries the same spell.
    if (knowsSpell(chosen))
        return affordable(chosen) && castSummon(chosen);
    return hasItemForSpell(chosen) && castSummon(chosen);
}

// Expects the candidates sorted, best first, and gives the first five falling weights: 5, 4, 3, 2,
// 1 out of 15. With three candidates the weights are 3, 2, 1 out of 6; u = 0.6 gives r = 3, the
// running sums are 3 and then 5, and the second is picked.
std::int32_t VLLogWizard::pickWeightedCandidate(const std::vector<SummonCandidate>& candidates)
{
    if (candidates.empty())
        return -1;
    const std::size_t n = std::min<std::size_t>(candidates.size(), 5);
    const std::size_t total = n * (n + 1) / 2;
    const double u = static_cast<double>(summonRandom().next()) / MexBasicRandom::range();
    const auto r = static_cast<std::size_t>(static_cast<double>(total) * u);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        sum += n - i;
        if (sum > r)
            return candidates[i].spellIndex;
    }
    // Reached only if r is not below the total; the last weighted candidate then stands in.
    return candidates[n - 1].spellIndex;
}

// Tests the means, not the place: castSummon can still fail when it finds no valid point.
bool VLLogWizard::canSummonWith(std::int32_t spellIndex)
{
    VLLogSpell* pSpell = spell(spellIndex);
    return (pSpell && canAfford(*pSpell)) || hasItemForSpell(spellIndex);
}

bool VLLogWizard::hasItemForSpell(std::int32_t spellIndex) const
{
    if (!inventory().hasSummoningItems())
        return false;
    std::vector<VLLogUseableInventoryObject*> items;
    summoningItems(items);
    return std::any_of(items.begin(), items.end(),
                       [spellIndex](const VLLogUseableInventoryObject* pItem)
                       { return summoningItemSpellIndex(*pItem) == spellIndex; });
}

// Appends without clearing, so callers pass an empty vector.
void VLLogWizard::summoningItems(std::vector<VLLogUseableInventoryObject*>& items) const
{
    for (VLLogUseableInventoryObject* pObject : inventory().useableObjects())
        if (pObject->isSummoningItem() && !pObject->isInTransfer())
            items.push_back(pObject);
}

std::int32_t VLLogWizard::summoningItemSpellIndex(const VLLogUseableInventoryObject& item)
{
    // Enchanted items name their spell; no other usable object summons.
    const auto* pItem = dynamic_cast<const VLLogEnchantedItem*>(&item);
    if (pItem == nullptr || !pItem->hasObjectData())
        return -1;
    const VLPhysSpellData* pSpell = pItem->itemData().associatedSpell();
    return pSpell ? pSpell->index() : -1;
}

// The book goes first, and items are used only when the spell is unknown or too dear. An
// affordable spell that finds no place fails without turning to the items.
bool VLLogWizard::castSummon(std::int32_t spellIndex)
{
    VLLogSpell* pSpell = spell(spellIndex);
    if (pSpell && canAfford(*pSpell))
    {
        const VLPhysSpellData* pData = pSpell->spellData();
        // Targets lie at most 6 units from the wizard: a range of 20 is cut to 6, a range of 4
        // stays. Without spell data the radius is 0.
        const float radius = std::min(pData ? pData->rangeIfNonProjectile() : 0.0f, 6.0f);
        MexPoint3d here;
        position(&here);
        const MexCircle2d circle(MexPoint2d(here.x(), here.y()), radius);
        const LevelInGame* pLevel = VLLogScenario::instance().gameData().level();
        // A random point may be refused by canCastAtLocation, so up to seven are tried before
        // giving up.
        for (int attempt = 0; attempt < 7; ++attempt)
        {
            MexPoint2d point;
            circle.randomPoint(point);
            // The height is taken from the terrain at the target; without a level the wizard's own
            // height has to do.
            const MexPoint3d target(point.x(), point.y(),
                                    pLevel ? pLevel->terrainHeight(point.x(), point.y()) : here.z());
            if (pSpell->canCastAtLocation(target))
            {
                pSpell->castAtLocation(target);
                return true;
            }
        }
        return false;
    }

    std::vector<VLLogUseableInventoryObject*> items;
    summoningItems(items);
    for (VLLogUseableInventoryObject* pItem : items)
        if (summoningItemSpellIndex(*pItem) == spellIndex)
        {
            pItem->useOn(*this, false);
            // One item is used per call, even if several carry the spell.
            return true;
        }
    return false;
}

bool VLLogWizard::aiTryCastNow()
{
    const VLPhysAIProfile* pProfile = raceObject().aiProfile();
    if (pProfile == nullptr)
        return false;
    // Taken before the cast, because the new creature is recognised only by the race's tracked
    // actor having changed.
    const TrackedBeforeCast tracked(*this);
    if (!aiConsiderCasting(pProfile->randomArmyUnitMilitaryValue(), 0))
        return false;
    // The cast counts as done even when no new mobile creature shows up; there is then nobody to
    // give the order to.
    if (VLLogMobileActor* pCreature = tracked.summoned())
        pCreature->orderFollow(this);
    return true;
}

void VLLogWizard::aiBuildArmy()
{
    const VLPhysAIProfile* pProfile = raceObject().aiProfile();
    // The mana ratio must exceed the requirement, not just equal it, and a zone alert within the
    // given 5.0 stops the building.
    if (pProfile && pProfile->buildsArmy() && manaRatio() > pProfile->manaRatioRequirementToAddToArmy() &&
        !raceObject().zoneAlertWithin(5.0))
        aiTryCastNow();
}

// Goes in person if the state machine allows it and the wizard has no orders and holds no place of
// power; otherwise summons a creature and sends that.
bool VLLogWizard::sendToPoint(const MexPoint2d& point)
{
    const MexPoint3d destination(point.x(), point.y(), 0.0f);
    const VLLogWizardAIStateMachine* pMachine = pImpl_->pAIStateMachine_;
    // Once this way is taken, a refused move order is the final answer and no creature is summoned
    // instead.
    if (pMachine && pMachine->allowsWizardToMove() && hasNoOrders() && !occupiesPlaceOfPower())
        return orderMoveTo(destination);
    const TrackedBeforeCast tracked(*this);
    // With 0 wanted the sort key is the military value itself, so the weakest creatures are the
    // likeliest to be drawn.
    if (!aiConsiderCasting(0.0f, 0))
        return false;
    VLLogMobileActor* pCreature = tracked.summoned();
    // Can be false after a successful cast, when no new creature is tracked or it refuses the
    // order; the summon wait has started all the same.
    return pCreature && pCreature->orderMoveTo(destination);
}
