/*
 * Gives the logic its clock and fixed starting values, and reads two kinds of script block. Both
 * readers advance the caller's tokeniser, and the actor reference is resolved against the scenario
 * singleton, whose races must be known by then.
 */
#include "game/logic/scenario/helpers.hpp"

#include "game/logic/scenario/scenarioimpl.hpp"

#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "world/manager.hpp"

double worldTimeNow()
{
    // The manager is looked up once, on the first call; its time is read afresh on each.
    static const W4dManager& manager = W4dManager::instance();
    return manager.time();
}

int actorDefaultSetting5()
{
    return 5;
}

int actorDefaultSetting3()
{
    return 3;
}

bool readTypeList(ctl_vector<string>& names, UtlLineTokeniser& tokeniser)
{
    for (; !tokeniser.finished() && !tokeniser.tokens().empty(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& first = tokens[0];
        if (first == "}")
            break;
        // The whole line is skipped, not just its keyword: "types wolf bear" adds nothing, while
        // "wolf bear" adds two names.
        if (first == "{" || first == "type" || first == "types" || first == "if_morphed_deactivate_types")
            continue;
        names.reserve(names.size() + tokens.size());
        for (const string& token : tokens)
            names.push_back(token);
    }
    return true;
}

bool readActorReference(string& name, std::int32_t& race, UtlLineTokeniser& tokeniser)
{
    // Read into locals so that an incomplete block leaves the caller's values untouched.
    string readName;
    string raceName;
    bool hasName = false;
    bool hasRace = false;
    UtilityParser parser(tokeniser, false);
    parser.addString("name", &readName, &hasName);
    parser.addString("race", &raceName, &hasRace);
    parser.parse();
    if (!hasName || !hasRace)
        return false;
    name = readName;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.raceIsKnown(raceName))
        return false;
    race = scenario.raceByName(raceName);
    return true;
}
