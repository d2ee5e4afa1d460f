/*
 * Turns a line of the conditions section into a condition and files it in the table under the
 * line's second word. The first word is looked up in a fixed list of keywords whose parsers share
 * one signature, so thin adapters drop the table for parsers that do not need it. The table owns
 * what is entered; a condition refused for its name is deleted here, with the user counts of the
 * conditions it refers to held up meanwhile.
 */
#include "game/logic/scripting/conditionkeywords.hpp"

#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/scripting/gainedobjectcondition.hpp"
#include "game/logic/scripting/portalcondition.hpp"
#include "game/logic/scripting/proximitycondition.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "simulation/anyallcondition.hpp"
#include "simulation/metavariablecondition.hpp"
#include "simulation/notcondition.hpp"
#include "simulation/timercondition.hpp"
#include "simulation/truecondition.hpp"

#include "utility/linetokeniser.hpp"

#include <array>
#include <string_view>

namespace
{
using Parser = SimCondition* (*)(const SimConditionTable& conditions, UtlLineTokeniser& tokeniser);

SimCondition* parseTimer(const SimConditionTable&, UtlLineTokeniser& tokeniser)
{
    return SimTimerCondition::parse(tokeniser);
}

// "any" and "all" build the same class and differ in the mode passed; both need the table to find
// the conditions they name.
SimCondition* parseAny(const SimConditionTable& conditions, UtlLineTokeniser& tokeniser)
{
    return SimAnyAllCondition::parse(tokeniser, conditions, SimCondition::ANY);
}

SimCondition* parseAll(const SimConditionTable& conditions, UtlLineTokeniser& tokeniser)
{
    return SimAnyAllCondition::parse(tokeniser, conditions, SimCondition::ALL);
}

SimCondition* parseNot(const SimConditionTable& conditions, UtlLineTokeniser& tokeniser)
{
    return SimNotCondition::parse(tokeniser, conditions);
}

SimCondition* parseTest(const SimConditionTable&, UtlLineTokeniser& tokeniser)
{
    return SimMetaVariableCondition::parse(tokeniser);
}

SimCondition* parseTrue(const SimConditionTable&, UtlLineTokeniser& tokeniser)
{
    return SimTrueCondition::parse(tokeniser);
}

// The logic's parsers take the tokeniser alone.
template <auto Parse>
SimCondition* logicParser(const SimConditionTable&, UtlLineTokeniser& tokeniser)
{
    // Parse is a template argument, so each instance is an ordinary function whose address fits
    // Parser, and a new logic condition needs a table entry but no adapter of its own.
    return Parse(tokeniser);
}

// The word is a view and owns no text, so it must refer to characters that outlive the table, as
// string literals do.
struct Keyword
{
    std::string_view word;
    Parser parse;
};

// Compared in this order; the logic's condition classes join the table here.
constexpr std::array<Keyword, 12> keywords{{{"timer", &parseTimer},
                                            {"any", &parseAny},
                                            {"all", &parseAll},
                                            {"not", &parseNot},
                                            {"test", &parseTest},
                                            {"true", &parseTrue},
                                            {"actor_health", &logicParser<&VLLogActorHealthCondition::parse>},
                                            {"wizard_mana", &logicParser<&VLLogWizardManaCondition::parse>},
                                            {"all_enemies_dead", &logicParser<&VLLogConditionAllEnemiesDead::parse>},
                                            {"proximity", &logicParser<&VLLogActorsProximityCondition::parse>},
                                            {"gained_object_ownership",
                                             &logicParser<&VLLogActorGainedObjectCondition::parse>},
                                            {VLLogActorLeftViaPortalCondition::keyword(),
                                             &logicParser<&VLLogActorLeftViaPortalCondition::parse>}}};

// A condition refers only to conditions named on its line: only those can lose their last user
// when it goes, and each keeps one more while it is deleted. Those left without users stay in
// the table for the clean-up at the end of the reading.
void discard(SimCondition* pCondition, const SimConditionTable& conditions, const UtlLineTokeniser::Tokens& words)
{
    ctl_vector<SimCondition*> kept;
    // Words 0 and 1 are the keyword and the condition's own name. For "any c a b" the loop looks
    // up a and b; words that name no condition are passed over.
    for (std::size_t i = 2; i < words.size(); ++i)
    {
        const auto entry = conditions.find(words[i]);
        if (entry != conditions.end())
        {
            entry->second->addUser();
            // A condition named twice on the line is raised twice and listed twice, so the second
            // loop lowers it by the same amount.
            kept.push_back(entry->second);
        }
    }
    // Must stay between the two loops: the extra users have to be in place while the destructor
    // runs.
    delete pCondition;
    for (SimCondition* pKept : kept)
        pKept->removeUser();
}
} // namespace

void parseConditions(SimConditionTable& conditions, UtlLineTokeniser& tokeniser)
{
    // The parser moves the tokeniser on when it reads a block: the line's words are kept.
    const UtlLineTokeniser::Tokens words = tokeniser.tokens();
    // The empty test comes first because the others read words[0].
    if (words.empty() || words[0] == "conditions" || words[0] == "{")
        return;
    SimCondition* pCondition = nullptr;
    for (const Keyword& keyword : keywords)
    {
        // The whole word must match, so "anything" does not select "any".
        if (words[0] == keyword.word)
        {
            pCondition = keyword.parse(conditions, tokeniser);
            break;
        }
    }
    // Null comes from an unknown keyword or from a parser that refused its block, for example over
    // an unresolved actor. Nothing is entered then, and the name stays free for a later line.
    if (!pCondition)
        return;
    // A line without a name is entered under the empty string, so a second nameless condition
    // counts as a duplicate.
    const string name = words.size() > 1 ? words[1] : string();
    // emplace leaves an existing entry alone and reports false; the new condition then has no
    // owner and must be deleted here.
    if (!conditions.emplace(name, pCondition).second)
        discard(pCondition, conditions, words);
}
