#pragma once
// The action keywords of scenario scripts. An action line is: keyword, a label nothing reads, the
// name of the condition that guards the action, then what the keyword needs; a keyword whose
// action has a block is followed by "{", attribute lines and "}", which its factory reads,
// leaving the tokeniser on the "}". Anywhere on the line the common words apply: "disabled"
// (the action starts disabled), "remains_even_if_fired" (it stays after it has been performed),
// "fire_when_win_cheat" and "disable_when_win_cheat" (the win-cheat mode; the later word counts).
//
// The registry maps each keyword to the factory of its class. It is filled with the kernel's and
// the logic's keywords on first use; the screens enter theirs through registerActionFactory.

#include "simulation/condition.hpp"

#include "containers/string.hpp"

#include <map>

class SimAction;
class UtlLineTokeniser;
class VLGuiIngame;

// Builds the action of the tokeniser's current line over the condition, or none when the line or
// its block is not acceptable. The in-game screen is the one handed to the reader (null until
// the screens read scripts); only the screen actions use it.
using actionFactory = SimAction* (*)(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                     VLGuiIngame* pIngame);

using VLLogActionRegistry = std::map<string, actionFactory>;

// The process-wide registry, filled on the first call.
const VLLogActionRegistry& actionRegistry();
// Enters a keyword of a class above the logic (the screens'); false, changing nothing, when the
// keyword is taken.
bool registerActionFactory(const string& keyword, actionFactory factory);
bool isActionKeyword(const string& keyword);

// The condition named by the third token of the current line, or null.
SimCondition* findCondition(const SimConditionTable& conditions, const UtlLineTokeniser& tokeniser);
// The action of the current line, whose keyword the registry has, with its common words applied;
// null when the factory builds none (or there is no condition).
SimAction* createAction(SimCondition* pCondition, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);

// The handler of every line of the actions section: a line of three tokens or more whose keyword
// is known builds its action over the named condition and hands it to the simulation manager.
// Short lines and unknown keywords are passed over silently. A line whose condition is not
// defined, or whose screen keyword has no factory yet, is skipped with its block and a warning.
void parseAction(const SimConditionTable& conditions, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
