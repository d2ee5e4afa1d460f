#pragma once
// The scenario actions that decide or record how a battle ends:
//   scenario_outcome         outcome victory|defeat: the score sheet's outcome, unless one is set
//                            already (a missing or bad word holds NOT_CONCLUDED: no change)
//   (no keyword)             the outcome from the race scores, made by the timed games; the
//                            countdown's time left becomes 0
//   change_conclusion_string conclusion_ids NAME: the conclusion text id (0 for an unknown name)
//   milestone_achieved       identifier ID: the score sheet's milestone marked completed
//   update_race_achievement  race NAME, achievement failed|succeeded|spectated
// The last three make no action without their attribute lines. Saved after the base action.

#include "game/logic/scenario/scoresheet.hpp"

#include "simulation/action.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;

class VLLogActionScoreSheetOutcome : public SimAction
{
public:
    using PerBase = SimAction;
    using Outcome = VLLogScoreSheet::ScenarioOutcome;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    static VLLogActionScoreSheetOutcome* create(SimCondition* pCondition, bool enabled, Outcome outcome);
    explicit VLLogActionScoreSheetOutcome(PerConstructor) : SimAction(PerConstructor{}) {}

    Outcome outcome() const { return outcome_; }

    static const char* perClassName() { return "VLLogActionScoreSheetOutcome"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionScoreSheetOutcome& action);
    friend void perRead(PerIstream& in, VLLogActionScoreSheetOutcome& action);

protected:
    void perform() override;

private:
    VLLogActionScoreSheetOutcome(SimCondition* pCondition, bool enabled, Outcome outcome);

    Outcome outcome_ = VLLogScoreSheet::NOT_CONCLUDED;
};

class VLLogActionConcludeUsingScores : public SimAction
{
public:
    using PerBase = SimAction;

    static VLLogActionConcludeUsingScores* create(SimCondition* pCondition, bool enabled);
    explicit VLLogActionConcludeUsingScores(PerConstructor) : SimAction(PerConstructor{}) {}

    static const char* perClassName() { return "VLLogActionConcludeUsingScores"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionConcludeUsingScores& action);
    friend void perRead(PerIstream& in, VLLogActionConcludeUsingScores& action);

protected:
    // VICTORY unless a named race scores more than the local race (DEFEAT) or, failing that, as
    // much (DRAW); whatever outcome was set before.
    void perform() override;

private:
    VLLogActionConcludeUsingScores(SimCondition* pCondition, bool enabled) : SimAction(pCondition, enabled) {}
};

class VLLogActionChangeConclusionString : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionChangeConclusionString(PerConstructor) : SimAction(PerConstructor{}) {}

    std::uint32_t stringId() const { return stringId_; }

    static const char* perClassName() { return "VLLogActionChangeConclusionString"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionChangeConclusionString& action);
    friend void perRead(PerIstream& in, VLLogActionChangeConclusionString& action);

protected:
    void perform() override;

private:
    VLLogActionChangeConclusionString(SimCondition* pCondition, bool enabled, std::uint32_t stringId);

    std::uint32_t stringId_ = 0;
};

class VLLogActionMilestoneAchieved : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionMilestoneAchieved(PerConstructor) : SimAction(PerConstructor{}) {}

    const string& identifier() const { return identifier_; }

    static const char* perClassName() { return "VLLogActionMilestoneAchieved"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionMilestoneAchieved& action);
    friend void perRead(PerIstream& in, VLLogActionMilestoneAchieved& action);

protected:
    // An identifier the score sheet does not hold changes nothing.
    void perform() override;

private:
    VLLogActionMilestoneAchieved(SimCondition* pCondition, bool enabled, const string& identifier);

    string identifier_;
};

class VLLogActionUpdateRaceAchievement : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionUpdateRaceAchievement(PerConstructor) : SimAction(PerConstructor{}) {}

    const string& raceName() const { return raceName_; }
    std::int32_t achievement() const { return achievement_; }

    static const char* perClassName() { return "VLLogActionUpdateRaceAchievement"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionUpdateRaceAchievement& action);
    friend void perRead(PerIstream& in, VLLogActionUpdateRaceAchievement& action);

protected:
    void perform() override;

private:
    VLLogActionUpdateRaceAchievement(SimCondition* pCondition, bool enabled, const string& raceName,
                                     std::int32_t achievement);

    string raceName_;
    std::int32_t achievement_ = 0;
};
