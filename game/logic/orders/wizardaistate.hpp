#pragma once
// The states of a computer wizard's AI state machine (wizardaistatemachine.hpp).
//
// VLLogAIStateI is the base of every state: the state's spell tactics (those of the "ai_state"
// block of the wizard's AI state name and the state's keyword whose spell the wizard knew when
// the state was made, in file order), the minimum mana ratio the state keeps, the cast step that
// runs every 0.1 s of world time, the fetch times that the states share, and the wizard's
// "teleport" spell. VLLogProfileAIStateI, the base of the states made from the race's AI profile,
// adds the start, finish and finish requirement conditions of the profile's state.
//
// Not saved: a loaded wizard makes its states again at its next AI step. The tactics are held by
// name and found again at each use, so a cleared tactics table leaves no dangling tactic; the
// teleport handle is found again by its spell index at each use, so a rebuilt spell book leaves
// no dangling handle either.
//
// Clocks: the next cast step and the fetch times are world seconds (worldTimeNow).

#include "game/data/aicondition.hpp"
#include "game/data/aistatedefinition.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class MexPoint3d;
class VLLogSpell;
class VLLogSpellTacticI;
class VLLogWizard;

// One condition of a profile state, judged against the wizard.
class VLLogAIStateCondition
{
public:
    VLLogAIStateCondition(VLLogWizard& wizard, const VLPhysAICondition& condition);

    // By the attribute: the hit points, the mana truncated, the health ratio, the mana ratio, the
    // number of actors in the race's list; 0 for any other attribute.
    double checkValue() const;
    // "<" or ">" against the threshold; false for any other comparison.
    bool isTrue() const;
    const VLPhysAICondition& condition() const { return condition_; }

    // The condition, " isTrue ", the result, " (checkValue ", the value, ")".
    friend std::ostream& operator<<(std::ostream& out, const VLLogAIStateCondition& condition);

private:
    VLLogWizard* pWizard_;
    VLPhysAICondition condition_;
};

class VLLogAIStateI
{
public:
    // The cast step's period, world seconds.
    static constexpr double castStepInterval = 0.1;

    // The tactics of (AI state name, keyword) whose spell the wizard knows; none when either name
    // is empty. The teleport spell when the wizard knows "teleport".
    VLLogAIStateI(VLLogWizard& wizard, const string& aiStateName, const string& keyword);
    virtual ~VLLogAIStateI();
    VLLogAIStateI(const VLLogAIStateI&) = delete;
    VLLogAIStateI& operator=(const VLLogAIStateI&) = delete;

    // The virtual operations of a state.
    virtual bool allowsWizardToMove() const { return false; }
    virtual void print(std::ostream& out) const = 0;
    virtual bool isDefault() const { return false; }

    // The condition lists of a profile state; a state without them answers false to all six.
    virtual bool hasStartTriggeringConditions() const { return false; }
    virtual bool hasFinishTriggeringConditions() const { return false; }
    virtual bool hasFinishRequirementConditions() const { return false; }
    virtual bool startTriggeringConditionsMet() const { return false; }
    virtual bool finishTriggeringConditionsMet() const { return false; }
    virtual bool finishRequirementConditionsMet() const { return false; }

    VLLogWizard& wizard() const { return *pWizard_; }
    bool enforcesMinimumManaRatio() const { return enforcesMinimumManaRatio_; }
    double minimumManaRatio() const { return minimumManaRatio_; }
    // The flag becomes (ratio != 0).
    void setMinimumManaRatio(double ratio);

    // At the next cast step's time the cast step runs (and the next is 0.1 s on); then doThink.
    void think();
    // The tactic at the cursor is rated (the cursor moves on, wrapping); the scores are sorted
    // stably by ascending score; the best is rated again when it is another; a rating above 0
    // casts its spell at the result and records the cast. Nothing when the race's profile casts
    // no spells or the state has no tactics.
    void castStep();

    // The names of the state's tactics, in file order.
    const std::vector<string>& tacticNames() const { return tacticNames_; }
    // The score list, ascending after each cast step: (score, tactic name).
    struct Score
    {
        std::int32_t score = 0;
        string tacticName;
    };
    const std::vector<Score>& scores() const { return scores_; }
    double nextCastStep() const { return nextCastStep_; }

    // The wizard's handle of "teleport", found again by index; null when the state was made for a
    // wizard that did not know it, or the book has it no more.
    VLLogSpell* teleportSpell() const;
    // The square of the teleport handle's range; 0 without the handle.
    float teleportRangeSquared() const;
    // The teleport cast at the point when the state has it, the point lies within its range and
    // the spell can be cast there; whether it was cast.
    bool teleportTo(const MexPoint3d& point);

    // "VLLogAIStateI : enforce minimumManaRatio <true|false> <ratio> n. tactics <n>", a line end,
    // then " <tactic> <rating> <result>" per tactic.
    void printBase(std::ostream& out) const;

    // The print of the state.
    friend std::ostream& operator<<(std::ostream& out, const VLLogAIStateI& state);

protected:
    // The state's own step.
    virtual void doThink() = 0;

    // Fetch times shared by the states, world seconds; 0 at first.
    double nextManaSpriteFetch_ = 0.0;
    double nextEnchantedItemFetch_ = 0.0;
    double nextFoodFetch_ = 0.0;

private:
    VLLogWizard* pWizard_;
    std::vector<string> tacticNames_;
    bool enforcesMinimumManaRatio_ = false;
    double minimumManaRatio_ = 0.0;
    std::size_t cursor_ = 0;
    std::vector<Score> scores_;
    double nextCastStep_ = 0.0;
    // -1 when the wizard did not know "teleport".
    std::int32_t teleportSpellIndex_ = -1;
};

// A state made from a state of the race's AI profile.
class VLLogProfileAIStateI : public VLLogAIStateI
{
public:
    // The base, then one condition per entry of the definition's start conditions, termination
    // conditions and early termination requirements.
    VLLogProfileAIStateI(VLLogWizard& wizard, const string& aiStateName, const string& keyword,
                         const VLPhysAIStateDefinition& definition);
    ~VLLogProfileAIStateI() override;

    bool hasStartTriggeringConditions() const override { return !startTriggeringConditions_.empty(); }
    bool hasFinishTriggeringConditions() const override { return !finishTriggeringConditions_.empty(); }
    bool hasFinishRequirementConditions() const override { return !finishRequirementConditions_.empty(); }
    bool startTriggeringConditionsMet() const override { return allMet(startTriggeringConditions_); }
    bool finishTriggeringConditionsMet() const override { return allMet(finishTriggeringConditions_); }
    bool finishRequirementConditionsMet() const override { return allMet(finishRequirementConditions_); }

    // False for an empty list; else whether every condition holds.
    static bool allMet(const std::vector<VLLogAIStateCondition>& conditions);

    // The three lists with their counts and results, then the base print.
    void printProfileBase(std::ostream& out) const;

private:
    std::vector<VLLogAIStateCondition> startTriggeringConditions_;
    std::vector<VLLogAIStateCondition> finishTriggeringConditions_;
    std::vector<VLLogAIStateCondition> finishRequirementConditions_;
};
