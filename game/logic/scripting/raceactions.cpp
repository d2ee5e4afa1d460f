/*
 * Carries out script actions on whole races: changing how one race regards another, taking a
 * race's actors out of play or back, and assigning an AI profile. Each parse makes its action
 * first and lets the block reader's callback fill the fields, so an unrecognised line changes
 * nothing, and then reports the result. The first two actions keep race numbers found while
 * parsing, whereas the profile action keeps names and looks the race up when performed. Since a
 * race may remain unresolved, performing tests for a valid slot before touching the scenario.
 */
#include "game/logic/scripting/raceactions.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actionframe.hpp"
#include "game/logic/scripting/scriptwarning.hpp"

#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>
#include <sstream>
#include <vector>

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// The number of a known race name; the field unchanged otherwise.
void readRace(const vlscript::Tokens& tokens, std::int32_t& race)
{
    const string name = vlscript::wordAt(tokens, 1);
    if (scenario().raceIsKnown(name.view()))
        race = scenario().raceByName(name.view());
}

// Only warns: the action is still built and returned, and its perform() then returns early on the
// same slot test.
void warnUnsetRace(const UtlLineTokeniser& tokeniser, const char* pKeyword, std::int32_t race)
{
    if (!vlscript::isRaceSlot(race))
        vlLogScriptWarning(tokeniser, std::string("the '") + pKeyword +
                                          "' action names no known race: it will do nothing");
}

// The report reuses the action's own print text, so the fields must be final before this is
// called.
void reportPrint(const SimAction& action)
{
    std::ostringstream text;
    action.print(text);
    vlscript::reportAction(text.str());
}

// A read race field is a race slot or 9 (none).
void checkRace(PerIstream& in, std::int32_t race, const char* pWhat)
{
    // The none value is let through because an action whose race was never resolved can be saved
    // too. Any other number outside the slots fails the stream, while an earlier failure keeps its
    // own message.
    if (!in.failed() && !vlscript::isRaceSlot(race) && race != 9)
        in.fail(pWhat);
}
} // namespace

VLLogActionChangeRaceDispositions::VLLogActionChangeRaceDispositions(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

SimAction* VLLogActionChangeRaceDispositions::parse(SimCondition* pCondition, bool enabled,
                                                    UtlLineTokeniser& tokeniser)
{
    // Made before the block is read so that the callback can write straight into its fields.
    auto* pAction = new VLLogActionChangeRaceDispositions(pCondition, enabled);
    vlscript::readBlock(tokeniser, "change_race_dispositions", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "race")
            readRace(tokens, pAction->race_);
        else if (word == "to_race")
            readRace(tokens, pAction->toRace_);
        else if (word == "disposition")
        {
            // A word that matches none of these leaves the disposition as it was.
            const string value = vlscript::wordAt(tokens, 1);
            if (value == "allies")
                pAction->disposition_ = Disposition::ALLY;
            else if (value == "enemies")
                pAction->disposition_ = Disposition::ENEMY;
            else if (value == "neutral")
                pAction->disposition_ = Disposition::NEUTRAL;
            else if (value == "party_member")
                pAction->disposition_ = Disposition::PARTY_MEMBER;
        }
        else if (word == "mutual")
            pAction->mutual_ = true;
    });
    // Each race is checked on its own, so a block that resolves neither gives two warnings.
    warnUnsetRace(tokeniser, "change_race_dispositions", pAction->race_);
    warnUnsetRace(tokeniser, "change_race_dispositions", pAction->toRace_);
    reportPrint(*pAction);
    return pAction;
}

// A disposition has a direction. Race 2, to_race 5 and "enemies" set only how 2 regards 5;
// "mutual" adds the same value from 5 to 2. Both numbers must be slots, otherwise neither
// direction is touched.
void VLLogActionChangeRaceDispositions::perform()
{
    if (!vlscript::isRaceSlot(race_) || !vlscript::isRaceSlot(toRace_))
        return;
    scenario().setDisposition(race_, toRace_, disposition_);
    if (mutual_)
        scenario().setDisposition(toRace_, race_, disposition_);
}

void VLLogActionChangeRaceDispositions::print(std::ostream& out) const
{
    out << perClassName() << ' ';
    vlscript::printRace(out, race_);
    out << ' ';
    vlscript::printRace(out, toRace_);
    out << ' ' << static_cast<std::int32_t>(disposition_) << ' ' << (mutual_ ? 1 : 0);
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLLogActionChangeRaceDispositions& action)
{
    // The flag goes between the races and the disposition, and perRead depends on that order. The
    // disposition is written as a 32-bit number, whatever the enum's own size.
    out << static_cast<const SimAction&>(action);
    perWriteRaw(out, action.race_);
    perWriteRaw(out, action.toRace_);
    out << action.mutual_;
    perWriteRaw(out, static_cast<std::int32_t>(action.disposition_));
}

void perRead(PerIstream& in, VLLogActionChangeRaceDispositions& action)
{
    in >> static_cast<SimAction&>(action);
    perReadRaw(in, action.race_);
    perReadRaw(in, action.toRace_);
    checkRace(in, action.race_, "VLLogActionChangeRaceDispositions: race out of range");
    checkRace(in, action.toRace_, "VLLogActionChangeRaceDispositions: race out of range");
    in >> action.mutual_;
    // Read as a plain number so that its range can be checked before it is turned into the enum.
    // The upper limit is SAME_RACE, a value the parser has no word for but a load accepts.
    std::int32_t disposition = 0;
    perReadRaw(in, disposition);
    if (!in.failed() && (disposition < 0 || disposition > static_cast<std::int32_t>(Disposition::SAME_RACE)))
        in.fail("VLLogActionChangeRaceDispositions: disposition out of range");
    action.disposition_ = static_cast<Disposition>(disposition);
}

VLLogActionHideShowRace::VLLogActionHideShowRace(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

SimAction* VLLogActionHideShowRace::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionHideShowRace(pCondition, enabled);
    // The keyword line is read as an attribute line: its keyword sets the flag.
    vlscript::readBlock(tokeniser, {}, [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "hide_race")
            pAction->hide_ = true;
        else if (word == "show_race")
            pAction->hide_ = false;
        else if (word == "race")
            readRace(tokens, pAction->race_);
    });
    // The flag picks the keyword for the warning, so the message names the form the script used.
    warnUnsetRace(tokeniser, pAction->hide_ ? "hide_race" : "show_race", pAction->race_);
    reportPrint(*pAction);
    return pAction;
}

// Works on the actors the race has at this moment; an actor that joins the race later is not
// affected by an earlier hide.
void VLLogActionHideShowRace::perform()
{
    if (!vlscript::isRaceSlot(race_))
        return;
    // A copy: the list may change while its actors go out of the world and back.
    const std::vector<VLLogActor*> actors(scenario().raceActors(race_).begin(), scenario().raceActors(race_).end());
    for (VLLogActor* pActor : actors)
    {
        if (hide_)
            VLLogAIHelper::deactivateActor(*pActor);
        else
            VLLogAIHelper::reactivateActor(*pActor);
    }
}

void VLLogActionHideShowRace::print(std::ostream& out) const
{
    out << perClassName() << ' ';
    vlscript::printRace(out, race_);
    out << " hide? " << (hide_ ? 1 : 0);
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLLogActionHideShowRace& action)
{
    out << static_cast<const SimAction&>(action);
    perWriteRaw(out, action.race_);
    out << action.hide_;
}

void perRead(PerIstream& in, VLLogActionHideShowRace& action)
{
    in >> static_cast<SimAction&>(action);
    perReadRaw(in, action.race_);
    // Checked right after reading, because the number is later used to pick a race's actor list.
    checkRace(in, action.race_, "VLLogActionHideShowRace: race out of range");
    in >> action.hide_;
}

VLLogAssignAIProfileAction::VLLogAssignAIProfileAction(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

// Stores both names as written and does not check the race here, so an unknown one brings no
// warning from this function.
SimAction* VLLogAssignAIProfileAction::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogAssignAIProfileAction(pCondition, enabled);
    vlscript::readBlock(tokeniser, "assign_ai_profile", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] == "race")
            pAction->raceName_ = vlscript::wordAt(tokens, 1);
        else if (tokens[0] == "profile")
            pAction->profileName_ = vlscript::wordAt(tokens, 1);
    });
    vlscript::reportAction(std::string(perClassName()) + ' ' + std::string(pAction->raceName_.view()) + ' ' +
                           std::string(pAction->profileName_.view()));
    return pAction;
}

// The race name is resolved on each run, and a result that is no race slot makes the action do
// nothing. The profile name is handed on as it stands.
void VLLogAssignAIProfileAction::perform()
{
    const std::int32_t race = scenario().raceByName(raceName_.view());
    if (vlscript::isRaceSlot(race))
        scenario().race(race).setAIProfile(profileName_);
}

void perWrite(PerOstream& out, const VLLogAssignAIProfileAction& action)
{
    out << static_cast<const SimAction&>(action) << action.raceName_ << action.profileName_;
}

// No range check is needed as with the other actions: just names are loaded, and perform() tests
// the race number it gets from them.
void perRead(PerIstream& in, VLLogAssignAIProfileAction& action)
{
    in >> static_cast<SimAction&>(action) >> action.raceName_ >> action.profileName_;
}
