#include "game/logic/scripting/actionsandconditions.hpp"

#include "game/logic/scripting/actionregistry.hpp"
#include "game/logic/scripting/conditionkeywords.hpp"
#include "game/logic/scripting/scriptwarning.hpp"

#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"

#include "maths/basicrandom.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <cmath>
#include <cstdint>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// Made at the first draw and kept for the process: its seed goes through the recorder.
MexBasicRandom& drawRandom()
{
    static MexBasicRandom random;
    return random;
}

std::int32_t readNumber(const UtlLineTokeniser& tokeniser, const string& text)
{
    std::int32_t value = 0;
    if (!SimMetaVariable::leadingInteger(text, &value))
        vlLogScriptWarning(tokeniser, "the number '" + std::string(text.view()) + "' needs more than 32 bits: it reads 0");
    return value;
}

// Between the bounds, the low one included; the term lies strictly between 0 and high - low.
std::int32_t drawBetween(std::int32_t low, std::int32_t high)
{
    const double r = drawRandom().next();
    const double term = std::trunc(r / MexBasicRandom::range() * (static_cast<double>(high) - low));
    return static_cast<std::int32_t>(low + static_cast<std::int64_t>(term));
}

void report(int level, const char* pText, int lineNumber)
{
    const std::string text = pText + std::to_string(lineNumber) + '\n';
    if (level == 6)
        utlProgressInformationLevel6(text.c_str());
    else
        utlProgressInformationLevel5(text.c_str());
}

void readRules(UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame)
{
    SimConditionTable conditions;
    bool inActions = false;
    bool inConditions = false;
    bool finished = false;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    while (!finished && !tokeniser.finished())
    {
        if (tokens.empty())
        {
            tokeniser.parseNextLine();
            continue;
        }
        const int line = tokeniser.lineNumber();
        if (tokens[0] == "actions_and_conditions")
            report(6, "actions_and_conditions section detected line ", line);
        else if (tokens[0] == "actions")
        {
            inActions = true;
            report(6, "actions section detected line ", line);
        }
        else if (tokens[0] == "conditions")
        {
            inConditions = true;
            report(6, "conditions section detected line ", line);
        }
        else if (tokens[0] == "variables")
            readScenarioVariables(tokeniser, SimManager::instance().pConditionsManager()->variables());
        else if (tokens[0] == "}")
        {
            if (inActions)
            {
                inActions = false;
                report(5, "end of actions section detected line ", line);
            }
            else if (inConditions)
            {
                inConditions = false;
                report(5, "end of conditions section detected line ", line);
            }
            else
            {
                finished = true;
                report(5, "end of actions_and_conditions section detected line ", line);
            }
        }

        // The section lines and their "{" reach the handlers too, which pass over them.
        if (inConditions)
            parseConditions(conditions, tokeniser);
        else if (inActions)
            parseAction(conditions, tokeniser, pIngame);
        if (!finished)
            tokeniser.parseNextLine();
    }
    releaseUnusedConditions(conditions);
}
} // namespace

void actionsAndConditionsRead(const SysPathName& path, VLGuiIngame* pIngame)
{
    std::unique_ptr<std::istream> pStream;
    if (SysMetaFile::useMetaFile())
    {
        if (SysMetaFile().hasEntry(path))
            pStream = sysOpenDataFile(path);
    }
    else if (path.existsAsFile())
        pStream = sysOpenDiskFile(path);
    if (!pStream)
        return;
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    readRules(tokeniser, pIngame);
}

void readScenarioVariables(UtlLineTokeniser& tokeniser, SimVariableHolder& variables)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokens.empty() || tokens[0] == "variables" || tokens[0] == "{")
            continue;
        if (tokens[0] == "}")
            return;
        switch (tokens.size())
        {
        case 1:
            variables.add(new SimMetaVariable(tokens[0], string("0")));
            break;
        case 2:
            readNumber(tokeniser, tokens[1]);
            variables.add(new SimMetaVariable(tokens[0], tokens[1]));
            break;
        case 3:
        {
            const std::int32_t low = readNumber(tokeniser, tokens[1]);
            const std::int32_t high = readNumber(tokeniser, tokens[2]);
            variables.add(new SimMetaVariable(tokens[0], drawBetween(low, high)));
            break;
        }
        default:
            break;
        }
    }
}

void releaseUnusedConditions(SimConditionTable& conditions)
{
    // Every condition holds one more user while the table is walked in name order, and gives it
    // back at its turn: one left without users goes then, and takes with it those it refers to
    // that have given theirs back already and have no other user. One it refers to that comes
    // later still holds the walk's user, and goes at its own turn. So the walk never meets a
    // condition that is gone, however often one condition names another.
    for (const auto& entry : conditions)
        entry.second->addUser();
    for (const auto& entry : conditions)
        SimCondition::release(entry.second);
    conditions.clear();
}
