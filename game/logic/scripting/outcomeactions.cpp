/*
 * Turns script blocks into actions that settle or record a battle's result, runs them and saves
 * them. Each parse function lets readBlock pass it the block's lines as tokens, collects values in
 * locals and builds the action once the block has ended. When an action runs, perform fetches the
 * scenario singleton afresh and changes the score sheet, the game data or a race through it, so no
 * action keeps a pointer to them. The perWrite and perRead pairs must agree on field order and
 * width, with the base action first.
 */
#include "game/logic/scripting/outcomeactions.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scripting/actionframe.hpp"

#include "game/data/stringidtable.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>
#include <sstream>

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}
} // namespace

VLLogActionScoreSheetOutcome::VLLogActionScoreSheetOutcome(SimCondition* pCondition, bool enabled, Outcome outcome)
    : SimAction(pCondition, enabled), outcome_(outcome)
{
}

VLLogActionScoreSheetOutcome* VLLogActionScoreSheetOutcome::create(SimCondition* pCondition, bool enabled,
                                                                   Outcome outcome)
{
    return new VLLogActionScoreSheetOutcome(pCondition, enabled, outcome);
}

SimAction* VLLogActionScoreSheetOutcome::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    Outcome outcome = VLLogScoreSheet::NOT_CONCLUDED;
    UtlTokeniserParser messages;
    vlscript::readBlock(tokeniser, "scenario_outcome", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] != "outcome")
            return;
        // A wrong token count is reported without leaving the callback, so the word is still
        // looked up: "outcome victory extra" gives the error and then the outcome named victory.
        // With several outcome lines the last one wins.
        if (tokens.size() != 2)
            messages.parseError("outcome should have two tokens - 'outcome] <outcome string>\n", tokeniser);
        outcome = VLLogScoreSheet::scenarioOutcomeFromName(vlscript::wordAt(tokens, 1).view());
    });
    vlscript::reportAction(std::string(perClassName()) + ' ');
    return create(pCondition, enabled, outcome);
}

void VLLogActionScoreSheetOutcome::perform()
{
    VLLogScoreSheet* pSheet = scenario().scoreSheet();
    // The first outcome to be set stands: if the sheet already holds VICTORY, an action carrying
    // DEFEAT leaves it alone. VLLogActionConcludeUsingScores has no such test and overwrites.
    if (pSheet && pSheet->outcome() == VLLogScoreSheet::NOT_CONCLUDED)
        pSheet->setOutcome(outcome_);
}

void perWrite(PerOstream& out, const VLLogActionScoreSheetOutcome& action)
{
    out << static_cast<const SimAction&>(action);
    perWriteRaw(out, static_cast<std::int32_t>(action.outcome_));
}

void perRead(PerIstream& in, VLLogActionScoreSheetOutcome& action)
{
    in >> static_cast<SimAction&>(action);
    // Read through an integer of the width perWrite used, so the value can be range checked before
    // it is cast to the enum.
    std::int32_t outcome = 0;
    perReadRaw(in, outcome);
    // The test relies on NOT_CONCLUDED being the lowest outcome and DRAW the highest; an outcome
    // added outside that span would make its saves fail to load. A stream that has already failed
    // keeps its first error.
    if (!in.failed() && (outcome < VLLogScoreSheet::NOT_CONCLUDED || outcome > VLLogScoreSheet::DRAW))
        in.fail("VLLogActionScoreSheetOutcome: outcome out of range");
    action.outcome_ = static_cast<VLLogActionScoreSheetOutcome::Outcome>(outcome);
}

VLLogActionConcludeUsingScores* VLLogActionConcludeUsingScores::create(SimCondition* pCondition, bool enabled)
{
    return new VLLogActionConcludeUsingScores(pCondition, enabled);
}

void VLLogActionConcludeUsingScores::perform()
{
    const std::int32_t local = scenario().localRace();
    const std::int32_t mine = scenario().raceScore(local).total();
    // Starting from VICTORY means a local race with no named rivals wins, whatever its score.
    VLLogScoreSheet::ScenarioOutcome result = VLLogScoreSheet::VICTORY;
    for (std::int32_t race = 1; race <= 8; ++race)
    {
        // Race numbers run from 1 to 8; slots without a name are skipped so that their totals
        // cannot force a draw or a defeat.
        if (race == local || !scenario().raceHasName(race))
            continue;
        const std::int32_t theirs = scenario().raceScore(race).total();
        // One higher score settles the matter, so the loop can stop. A tie must not stop it,
        // because a later race may still be ahead: with 500 against 500 and then 700, the result
        // goes from VICTORY to DRAW to DEFEAT.
        if (mine < theirs)
        {
            result = VLLogScoreSheet::DEFEAT;
            break;
        }
        if (result == VLLogScoreSheet::VICTORY && theirs == mine)
            result = VLLogScoreSheet::DRAW;
    }
    if (VLLogScoreSheet* pSheet = scenario().scoreSheet())
        pSheet->setOutcome(result);
    // Done even when there is no score sheet to take the result, so the time left drops to zero
    // either way.
    scenario().gameData().timeRemaining_ = 0.0;
}

void perWrite(PerOstream& out, const VLLogActionConcludeUsingScores& action)
{
    out << static_cast<const SimAction&>(action);
}

void perRead(PerIstream& in, VLLogActionConcludeUsingScores& action)
{
    in >> static_cast<SimAction&>(action);
}

VLLogActionChangeConclusionString::VLLogActionChangeConclusionString(SimCondition* pCondition, bool enabled,
                                                                     std::uint32_t stringId)
    : SimAction(pCondition, enabled), stringId_(stringId)
{
}

SimAction* VLLogActionChangeConclusionString::parse(SimCondition* pCondition, bool enabled,
                                                    UtlLineTokeniser& tokeniser)
{
    // Tells a block without a conclusion_ids line, which makes no action, from one whose name is
    // unknown, which makes an action with id 0.
    bool read = false;
    std::uint32_t id = 0;
    vlscript::readBlock(tokeniser, "change_conclusion_string", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] != "conclusion_ids")
            return;
        const VLPhysStringIdTable& table = VLPhysStringIdTable::instance();
        const string name = vlscript::wordAt(tokens, 1);
        // The name is resolved while parsing, so the action stores and saves the number and needs
        // no table lookup when it runs.
        id = table.contains(name.view()) ? static_cast<std::uint32_t>(table.id(name.view())) : 0;
        read = true;
    });
    if (!read)
        return nullptr;
    vlscript::reportAction(std::string(perClassName()) + " (ids = " + std::to_string(id) + ")");
    return new VLLogActionChangeConclusionString(pCondition, enabled, id);
}

void VLLogActionChangeConclusionString::perform()
{
    if (VLLogScoreSheet* pSheet = scenario().scoreSheet())
        pSheet->setConclusionString(stringId_);
}

void perWrite(PerOstream& out, const VLLogActionChangeConclusionString& action)
{
    out << static_cast<const SimAction&>(action) << action.stringId_;
}

void perRead(PerIstream& in, VLLogActionChangeConclusionString& action)
{
    in >> static_cast<SimAction&>(action) >> action.stringId_;
}

VLLogActionMilestoneAchieved::VLLogActionMilestoneAchieved(SimCondition* pCondition, bool enabled,
                                                           const string& identifier)
    : SimAction(pCondition, enabled), identifier_(identifier)
{
}

SimAction* VLLogActionMilestoneAchieved::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    bool read = false;
    string identifier;
    vlscript::readBlock(tokeniser, "milestone_achieved", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] != "identifier")
            return;
        identifier = vlscript::wordAt(tokens, 1);
        read = true;
    });
    // Null means that no action was made, so the caller has to test the result before using it.
    if (!read)
        return nullptr;
    vlscript::reportAction(std::string(perClassName()) + ' ');
    return new VLLogActionMilestoneAchieved(pCondition, enabled, identifier);
}

void VLLogActionMilestoneAchieved::perform()
{
    VLLogScoreSheet* pSheet = scenario().scoreSheet();
    // The identifier is taken from the script without a check at parse time, so its presence is
    // tested here before the milestone is fetched.
    if (pSheet && pSheet->hasMilestone(identifier_))
        pSheet->milestone(identifier_).markCompleted();
}

void perWrite(PerOstream& out, const VLLogActionMilestoneAchieved& action)
{
    out << static_cast<const SimAction&>(action) << action.identifier_;
}

void perRead(PerIstream& in, VLLogActionMilestoneAchieved& action)
{
    in >> static_cast<SimAction&>(action) >> action.identifier_;
}

VLLogActionUpdateRaceAchievement::VLLogActionUpdateRaceAchievement(SimCondition* pCondition, bool enabled,
                                                                   const string& raceName, std::int32_t achievement)
    : SimAction(pCondition, enabled), raceName_(raceName), achievement_(achievement)
{
}

SimAction* VLLogActionUpdateRaceAchievement::parse(SimCondition* pCondition, bool enabled,
                                                   UtlLineTokeniser& tokeniser)
{
    // The race and achievement lines may come in either order, but both must be found. An
    // achievement word that achievementFromName rejects leaves its flag false, so it counts as a
    // missing line and the whole action is dropped.
    bool hasRace = false;
    bool hasAchievement = false;
    string raceName;
    std::int32_t achievement = 0;
    vlscript::readBlock(tokeniser, "update_race_achievement", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] == "race")
        {
            raceName = vlscript::wordAt(tokens, 1);
            hasRace = true;
        }
        else if (tokens[0] == "achievement" &&
                 VLLogIRace::achievementFromName(vlscript::wordAt(tokens, 1).view(), achievement))
            hasAchievement = true;
    });
    if (!hasRace || !hasAchievement)
        return nullptr;
    std::ostringstream text;
    text << perClassName() << " (race name = " << raceName << ", achievement = " << achievement << ")";
    vlscript::reportAction(text.str());
    return new VLLogActionUpdateRaceAchievement(pCondition, enabled, raceName, achievement);
}

void VLLogActionUpdateRaceAchievement::perform()
{
    // The race is kept by name and looked up on each run. A misspelt name therefore passes parsing
    // and has no effect here.
    if (scenario().raceIsKnown(raceName_.view()))
        scenario().setRaceAchievement(raceName_.view(), achievement_);
}

void perWrite(PerOstream& out, const VLLogActionUpdateRaceAchievement& action)
{
    out << static_cast<const SimAction&>(action) << action.raceName_;
    perWriteRaw(out, action.achievement_);
}

void perRead(PerIstream& in, VLLogActionUpdateRaceAchievement& action)
{
    in >> static_cast<SimAction&>(action) >> action.raceName_;
    perReadRaw(in, action.achievement_);
}
