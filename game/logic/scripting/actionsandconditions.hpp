#pragma once
// The reader of a scenario's actions-and-conditions file, which turns the file into the rules of
// the simulation kernel: named conditions, scenario variables, and actions each bound to one
// condition, handed to the simulation manager in file order.
//
// The file is read in lower case, one decision per line by its first token, so "{" and "}"
// stand on lines of their own:
//   actions_and_conditions        (optional; only reported)
//   {
//     variables  { name | name value | name low high }
//     conditions { one condition per line, conditionkeywords.hpp }
//     actions    { one action per line, actionregistry.hpp }
//   }
// The sections come in any order, but an action finds only the conditions above it. Unknown
// keywords are passed over; the closing "}" or the end of the input ends the reading. Section
// starts are reported at progress level 6, their ends at level 5.

#include "simulation/condition.hpp"

class SimVariableHolder;
class SysPathName;
class UtlLineTokeniser;
class VLGuiIngame;

// Reads the file from the packed archive when it is in use, else from disk when the file is
// there; otherwise the battle has no scripted rules. The in-game screen goes to the factories of
// the screen actions; null until the screens read scripts.
void actionsAndConditionsRead(const SysPathName& path, VLGuiIngame* pIngame);

// Reads a "variables" block from its current line to the "}" line, which stays current:
//   name            value 0, text "0"
//   name text       the text and its leading number (0 with a warning when it needs more than 32 bits)
//   name low high   low + (r / 32768) x (high - low), the term truncated toward zero, r the next
//                   draw of the reader's generator (made at the first draw, its seed recorded)
// Lines of four tokens or more, and "variables" and "{" lines, are passed over.
void readScenarioVariables(UtlLineTokeniser& tokeniser, SimVariableHolder& variables);

// Deletes every condition of the table that no action uses, directly or through the conditions
// that refer to it, and empties the table. The table owns none of its conditions.
void releaseUnusedConditions(SimConditionTable& conditions);
