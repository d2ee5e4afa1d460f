/*
 * Runs the spell casting shared by the computer wizard's states and evaluates the conditions that
 * start and finish the profile-driven ones. On construction a state collects the tactics whose
 * spells the wizard knows; think() then rates them one at a time in castStep(), casts the best
 * when it is worth it, and hands over to the derived state's doThink(). Tactics are kept by name
 * and looked up at each use, while their last ratings stay in scores_ between steps. Conditions
 * hold a pointer to the wizard and read its values anew at each check.
 */
#include "game/logic/orders/wizardaistate.hpp"

#include "game/logic/orders/aistatesteps.hpp"
#include "game/logic/orders/spelltacticresult.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

#include <algorithm>
#include <ostream>

namespace
{
const VLPhysAIProfile* raceProfile(const VLLogWizard& wizard)
{
    return VLLogScenario::instance().race(wizard.race()).aiProfile();
}

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}
} // namespace

VLLogAIStateCondition::VLLogAIStateCondition(VLLogWizard& wizard, const VLPhysAICondition& condition)
    : pWizard_(&wizard), condition_(condition)
{
}

double VLLogAIStateCondition::checkValue() const
{
    switch (condition_.attribute())
    {
    case VLPhysAICondition::HP:
        return pWizard_->hitPoints();
    case VLPhysAICondition::MANA:
        return pWizard_->mana();
    case VLPhysAICondition::HP_RATIO:
        return pWizard_->healthRatio();
    case VLPhysAICondition::MANA_RATIO:
        return pWizard_->manaRatio();
    case VLPhysAICondition::CREATURES:
        return static_cast<double>(VLLogScenario::instance().raceActors(pWizard_->race()).size());
    // An attribute not handled above is still compared, with 0 as its value.
    default:
        return 0.0;
    }
}

bool VLLogAIStateCondition::isTrue() const
{
    return condition_.isTrue(checkValue());
}

std::ostream& operator<<(std::ostream& out, const VLLogAIStateCondition& condition)
{
    return out << condition.condition_ << " isTrue " << condition.isTrue() << " (checkValue " << condition.checkValue()
               << ")";
}

// The list is settled here: a spell the wizard learns later does not add its tactic to this state.
// An empty state name or keyword leaves the list empty, and castStep() then does nothing.
VLLogAIStateI::VLLogAIStateI(VLLogWizard& wizard, const string& aiStateName, const string& keyword) : pWizard_(&wizard)
{
    if (!aiStateName.empty() && !keyword.empty())
    {
        for (const VLLogSpellTacticI* pTactic : VLLogSpellTactics::instance().stateTactics(aiStateName, keyword))
            if (pTactic && wizard.knowsSpell(pTactic->spellIndex()))
                tacticNames_.push_back(pTactic->name());
    }
    scores_.reserve(tacticNames_.size());
    for (const string& name : tacticNames_)
        scores_.push_back(Score{0, name});

    // The index is stored only for a spell the wizard knows; teleportSpell() takes a negative
    // index to mean there is none.
    const VLPhysSpellData* pTeleport = VLPhysSpellDataStore::instance().spellData("teleport");
    if (pTeleport && wizard.knowsSpell(pTeleport->index()))
        teleportSpellIndex_ = pTeleport->index();
}

VLLogAIStateI::~VLLogAIStateI() = default;

void VLLogAIStateI::setMinimumManaRatio(double ratio)
{
    minimumManaRatio_ = ratio;
    // A ratio of exactly 0 switches the enforcement off.
    enforcesMinimumManaRatio_ = ratio != 0.0;
}

void VLLogAIStateI::think()
{
    const double now = worldTimeNow();
    if (now >= nextCastStep_)
    {
        castStep();
        // Counted from now and not from the time the step was due, so after a long pause one step
        // runs, not a burst of missed ones. doThink() is not held back by this interval.
        nextCastStep_ = now + castStepInterval;
    }
    doThink();
}

// Rates one tactic per step and relies on remembered scores for the rest. Say A was rated 5
// earlier and B now gets 3: A is still best, so it is rated again. If A has dropped to 0, nothing
// is cast and the 0 is stored; at the next step, with C rated 0, B comes out best, is rated again
// and may be cast.
void VLLogAIStateI::castStep()
{
    VLLogSpellTacticTargetingResultI result;
    result.clear();
    const VLPhysAIProfile* pProfile = raceProfile(*pWizard_);
    if (pProfile == nullptr || !pProfile->castsSpells() || tacticNames_.empty())
        return;

    VLLogSpellTactics& tactics = VLLogSpellTactics::instance();
    // The check for an empty list above must come first: it guards both this index and the modulo
    // below.
    const string& assessedName = tacticNames_[cursor_];
    cursor_ = (cursor_ + 1) % tacticNames_.size();
    VLLogSpellTacticI* pAssessed = tactics.find(assessedName);
    std::int32_t rating = pAssessed ? pAssessed->assessFor(*pWizard_, result) : 0;
    // Sorting moves the entries, so a score is found by its name and not by the cursor.
    for (Score& entry : scores_)
        if (entry.tacticName == assessedName)
            entry.score = rating;

    // Sorts upwards, so the best is at the back; among equal scores the stable sort leaves the one
    // that already stood last there.
    if (scores_.size() > 1)
        std::stable_sort(scores_.begin(), scores_.end(),
                         [](const Score& a, const Score& b) { return a.score < b.score; });

    Score& best = scores_.back();
    VLLogSpellTacticI* pBest = pAssessed;
    if (best.tacticName != assessedName)
    {
        // The remembered score may be out of date, and the targets in result came from the other
        // tactic, so the best one is assessed again before it can be cast.
        pBest = tactics.find(best.tacticName);
        rating = pBest ? pBest->assessFor(*pWizard_, result) : 0;
        best.score = rating;
    }

    if (rating > 0 && pBest)
    {
        VLLogSpell* pSpell = pWizard_->spell(pBest->spellIndex());
        // Without the spell nothing is cast, and the tactic must not record a cast either.
        if (pSpell == nullptr)
            return;
        castAtTargetingResult(*pSpell, result);
        pBest->recordCast();
    }
}

VLLogSpell* VLLogAIStateI::teleportSpell() const
{
    return teleportSpellIndex_ < 0 ? nullptr : pWizard_->spell(teleportSpellIndex_);
}

bool VLLogAIStateI::teleportTo(const MexPoint3d& point)
{
    return VLLogAIStateSteps::teleportTo(wizard(), teleportSpell(), point);
}

// Squared for comparison with squared distances, which needs no root: a range of 12 gives 144.
// Without the spell it is 0.
float VLLogAIStateI::teleportRangeSquared() const
{
    const VLLogSpell* pSpell = teleportSpell();
    if (pSpell == nullptr)
        return 0.0f;
    const float range = pSpell->range();
    return range * range;
}

void VLLogAIStateI::printBase(std::ostream& out) const
{
    out << "VLLogAIStateI : enforce minimumManaRatio " << yesNo(enforcesMinimumManaRatio_) << " " << minimumManaRatio_
        << " n. tactics " << tacticNames_.size() << std::endl;
    for (const string& name : tacticNames_)
    {
        VLLogSpellTacticI* pTactic = VLLogSpellTactics::instance().find(name);
        VLLogSpellTacticTargetingResultI result;
        result.clear();
        // Rates every tactic afresh for the print; scores_ and cursor_ stay as they are, so the
        // shown rating can differ from the remembered one.
        const std::int32_t rating = pTactic ? pTactic->assessFor(*pWizard_, result) : 0;
        out << " " << name << " " << rating << " " << result << std::endl;
    }
}

std::ostream& operator<<(std::ostream& out, const VLLogAIStateI& state)
{
    state.print(out);
    return out;
}

VLLogProfileAIStateI::VLLogProfileAIStateI(VLLogWizard& wizard, const string& aiStateName, const string& keyword,
                                           const VLPhysAIStateDefinition& definition)
    : VLLogAIStateI(wizard, aiStateName, keyword)
{
    // Binds each condition of the definition to this wizard, keeping the definition's order.
    const auto fill =
        [&wizard](std::vector<VLLogAIStateCondition>& into, const VLPhysAIStateDefinition::Conditions& from)
    {
        into.reserve(from.size());
        for (const VLPhysAICondition& condition : from)
            into.emplace_back(wizard, condition);
    };
    fill(startTriggeringConditions_, definition.startConditions());
    fill(finishTriggeringConditions_, definition.terminationConditions());
    fill(finishRequirementConditions_, definition.earlyTerminationRequirements());
}

VLLogProfileAIStateI::~VLLogProfileAIStateI() = default;

bool VLLogProfileAIStateI::allMet(const std::vector<VLLogAIStateCondition>& conditions)
{
    // std::all_of is true for an empty range; without this check a list with no conditions would
    // count as met.
    if (conditions.empty())
        return false;
    return std::all_of(conditions.begin(), conditions.end(),
                       [](const VLLogAIStateCondition& condition) { return condition.isTrue(); });
}

void VLLogProfileAIStateI::printProfileBase(std::ostream& out) const
{
    const auto printList =
        [&out](const char* name, const char* metName, const std::vector<VLLogAIStateCondition>& conditions)
    {
        out << name << " " << conditions.size() << " ";
        for (const VLLogAIStateCondition& condition : conditions)
            out << condition;
        // The verdict is printed only for a list that has conditions.
        if (!conditions.empty())
            out << " " << metName << " " << allMet(conditions);
    };
    printList("startTriggeringConditions_", "startTriggeringConditionsMet", startTriggeringConditions_);
    out << "\n";
    printList("finishTriggeringConditions_", "finishTriggeringConditionsMet", finishTriggeringConditions_);
    out << "\n";
    printList("finishRequirementConditions_", "finishRequirementConditionsMet", finishRequirementConditions_);
    out << std::endl;
    printBase(out);
}
