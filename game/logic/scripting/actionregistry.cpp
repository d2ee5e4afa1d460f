/*
 * Turns the action lines of a script into actions through a table that maps a line's first word to
 * a factory. parseAction looks up the keyword, then the condition named by the third word, and
 * lets createAction run the factory and set the options from the line; the result goes to the
 * simulation manager. The table is built at its first use and can be added to later. A line whose
 * condition is unknown, or whose keyword belongs to a screen action without a factory, is passed
 * over with its block after a warning.
 */
#include "game/logic/scripting/actionregistry.hpp"

#include "game/logic/scripting/actoractions.hpp"
#include "game/logic/scripting/modifyactorattributes.hpp"
#include "game/logic/scripting/objectactions.hpp"
#include "game/logic/scripting/outcomeactions.hpp"
#include "game/logic/scripting/portalaction.hpp"
#include "game/logic/scripting/raceactions.hpp"
#include "game/logic/scripting/replacewizardaction.hpp"
#include "game/logic/scripting/scriptwarning.hpp"
#include "game/logic/scripting/worldactions.hpp"

#include "simulation/action.hpp"
#include "simulation/assignstringtovariableaction.hpp"
#include "simulation/enableactionaction.hpp"
#include "simulation/manager.hpp"
#include "simulation/modifymetavariableaction.hpp"

#include "utility/linetokeniser.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace
{
// The kernel's and the logic's parsers take no screen.
template <auto Parse>
SimAction* kernelFactory(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame*)
{
    // Parse is a template argument, so each instantiation is a separate plain function whose
    // address fits the table; the screen pointer is dropped here.
    return Parse(pCondition, enabled, tokeniser);
}

VLLogActionRegistry& registry()
{
    // The table is a local static, filled by the lambda at the first call, so
    // registerActionFactory finds it complete even if it is called while other statics are still
    // being set up. emplace does not overwrite, so the first entry for a keyword stays.
    static VLLogActionRegistry keywords = [] {
        VLLogActionRegistry entries;
        entries.emplace(SimAssignStringToVariableAction::keyword(), &kernelFactory<&SimAssignStringToVariableAction::parse>);
        entries.emplace("modify_variable", &kernelFactory<&SimModifyMetaVariableAction::parse>);
        // The factory of "enable_action" makes a disabling action for "disable_action".
        entries.emplace("enable_action", &kernelFactory<&SimEnableActionAction::parse>);
        entries.emplace("disable_action", &kernelFactory<&SimEnableActionAction::parse>);
        // The logic's actions.
        entries.emplace("activate_avoidance_area", &kernelFactory<&VLLogActionChangeAvoidanceAreaActivation::parse>);
        entries.emplace("activate_zone", &kernelFactory<&VLLogActionChangeZoneActivation::parse>);
        entries.emplace("create_round_zone", &kernelFactory<&VLLogCreateRoundZoneAction::parse>);
        entries.emplace(VLLogRevealFogOfWarAction::keyword(), &kernelFactory<&VLLogRevealFogOfWarAction::parse>);
        entries.emplace("change_trap_activation", &kernelFactory<&VLLogActionChangeTrapActivation::parse>);
        entries.emplace("scenario_outcome", &kernelFactory<&VLLogActionScoreSheetOutcome::parse>);
        entries.emplace("change_conclusion_string", &kernelFactory<&VLLogActionChangeConclusionString::parse>);
        entries.emplace("milestone_achieved", &kernelFactory<&VLLogActionMilestoneAchieved::parse>);
        entries.emplace("update_race_achievement", &kernelFactory<&VLLogActionUpdateRaceAchievement::parse>);
        entries.emplace("change_race_dispositions", &kernelFactory<&VLLogActionChangeRaceDispositions::parse>);
        entries.emplace("hide_race", &kernelFactory<&VLLogActionHideShowRace::parse>);
        // This keyword shares its factory with the one before; the factory gets the tokeniser
        // still on the keyword line, so the first word can tell the two apart.
        entries.emplace("show_race", &kernelFactory<&VLLogActionHideShowRace::parse>);
        entries.emplace("assign_ai_profile", &kernelFactory<&VLLogAssignAIProfileAction::parse>);
        entries.emplace("modify_actor_attributes", &kernelFactory<&VLLogActionModifyActorAttributes::parse>);
        entries.emplace("create_actor", &kernelFactory<&VLLogActionCreateActor::parse>);
        entries.emplace("move_actor", &kernelFactory<&VLLogMoveActorAction::parse>);
        entries.emplace("move_actor_action", &kernelFactory<&VLLogMoveActorAction::parse>);
        entries.emplace("create_object", &kernelFactory<&VLLogActionCreateHandHeldObject::parse>);
        entries.emplace("transfer_ownership", &kernelFactory<&VLLogActionInventoryTransferOwnership::parse>);
        entries.emplace("remove_from_portmanteau", &kernelFactory<&VLLogActionRemoveFromPortmanteau::parse>);
        entries.emplace("use_actor", &kernelFactory<&VLLogActionUseActor::parse>);
        // The cast picks the three-parameter parse by its signature, as an auto template parameter
        // cannot choose among overloads.
        entries.emplace(VLLogModifyEntryExitPortalAction::keyword(),
                        &kernelFactory<static_cast<SimAction* (*)(SimCondition*, bool, UtlLineTokeniser&)>(
                            &VLLogModifyEntryExitPortalAction::parse)>);
        // This parse takes the screen itself, so it goes in without the adapter and receives
        // pIngame from createAction.
        entries.emplace("replace_race_wizard", &VLGuiActionReplaceRaceWizardI::parse);
        return entries;
    }();
    return keywords;
}

// The keywords of the actions that act on the screens, whose factories the screens install.
constexpr std::array<std::string_view, 9> screenKeywords{
    "play_music",       "show_release_for_quick_battle", "start_conversation", "request_conversation",
    "display_scroll",   "remove_conversation_icon",      "show_portmanteau",   "show_timer_icon",
    "remove_timer_icon"};

// Asked only for keywords that have no factory, so once a screen has registered one, its entry in
// the list no longer matters.
bool isScreenKeyword(const string& keyword)
{
    return std::find(screenKeywords.begin(), screenKeywords.end(), keyword.view()) != screenKeywords.end();
}

// Passes over the block that follows the current line, if one does, leaving the tokeniser on its
// closing "}" (or at the end of the input); without a block the next line stays to be read.
void skipBlock(UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    tokeniser.parseNextLine();
    if (tokeniser.finished())
        return;
    if (tokens.empty() || tokens[0] != "{")
    {
        tokeniser.repeatCurrentLine();
        return;
    }
    // The loop starts on the opening '{' itself, so depth is 1 after the first round and cannot
    // drop below 0. Lines that begin with '{', '{', '}', '}' give 1, 2, 1, 0, and the last one
    // ends the skip.
    std::size_t depth = 0;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokens.empty())
            continue;
        if (tokens[0] == "{")
            ++depth;
        else if (tokens[0] == "}" && --depth == 0)
            return;
    }
}

void skipLine(UtlLineTokeniser& tokeniser, const std::string& why)
{
    // The warning comes first, while the tokeniser is still on the line it is about.
    vlLogScriptWarning(tokeniser, why + "; the line is skipped");
    skipBlock(tokeniser);
}
} // namespace

const VLLogActionRegistry& actionRegistry()
{
    return registry();
}

bool registerActionFactory(const string& keyword, actionFactory factory)
{
    // A null factory or a keyword already taken gives false and changes nothing.
    return factory && registry().emplace(keyword, factory).second;
}

bool isActionKeyword(const string& keyword)
{
    return registry().count(keyword) != 0;
}

SimCondition* findCondition(const SimConditionTable& conditions, const UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    // The condition's name is the third word, at index 2, so a shorter line names none.
    if (tokens.size() < 3)
        return nullptr;
    const auto entry = conditions.find(tokens[2]);
    return entry == conditions.end() ? nullptr : entry->second;
}

SimAction* createAction(SimCondition* pCondition, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    const auto entry = tokens.empty() ? registry().end() : registry().find(tokens[0]);
    if (!pCondition || entry == registry().end())
        return nullptr;

    // The factory moves the tokeniser on: the words of the line are looked at first.
    bool enabled = true;
    bool remainsEvenIfFired = false;
    // If a line holds both win-cheat words, the later one wins, since each match overwrites the
    // mode.
    SimAction::WinCheatMode winCheatMode = SimAction::NO_WIN_CHEAT;
    for (const string& token : tokens)
    {
        if (token == "disabled")
            enabled = false;
        else if (token == "remains_even_if_fired")
            remainsEvenIfFired = true;
        else if (token == "fire_when_win_cheat")
            winCheatMode = SimAction::FIRE_WHEN_WIN_CHEAT;
        else if (token == "disable_when_win_cheat")
            winCheatMode = SimAction::DISABLE_WHEN_WIN_CHEAT;
    }

    SimAction* pAction = entry->second(pCondition, enabled, tokeniser, pIngame);
    if (!pAction)
        return nullptr;
    // The options are set after the factory has run, so the words of the line have the last say.
    pAction->remainsEvenIfFired(remainsEvenIfFired);
    pAction->setEnabled(enabled);
    pAction->winCheatMode(winCheatMode);
    return pAction;
}

void parseAction(const SimConditionTable& conditions, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 3)
        return;
    const std::string keyword(tokens[0].view());
    if (!isActionKeyword(tokens[0]))
    {
        // Other unknown words are left without a warning, and the tokeniser stays on their line.
        if (isScreenKeyword(tokens[0]))
            skipLine(tokeniser, "'" + keyword + "' actions cannot be built yet");
        return;
    }
    SimCondition* pCondition = findCondition(conditions, tokeniser);
    if (!pCondition)
    {
        // The text is put together before the skip moves the tokeniser, since tokens[2] would then
        // be read from another line. Skipping the block keeps its attribute lines from reaching
        // the caller.
        skipLine(tokeniser, "the '" + keyword + "' action names the condition '" + std::string(tokens[2].view()) +
                                "', which is not defined before it");
        return;
    }
    // A factory may return null, and then nothing is added.
    if (SimAction* pAction = createAction(pCondition, tokeniser, pIngame))
        SimManager::instance().addAction(pAction);
}
