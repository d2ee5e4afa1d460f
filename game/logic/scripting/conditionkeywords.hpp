#pragma once
// The condition keywords of scenario scripts. A condition line is: keyword, the condition's name,
// then what the keyword needs; the keywords with a block ("test" and the logic's) read it from
// their own line to its "}", where they leave the tokeniser. Names that a condition refers to
// ("any", "all", "not") are looked up in the table as it stands, so they are defined above.

#include "simulation/condition.hpp"

class UtlLineTokeniser;

// The handler of every line of the conditions section: builds at most one condition by the
// line's first token and enters it under its name. Unknown keywords, and the "conditions" and
// "{" lines, build nothing. A name that is taken keeps its first condition; the later one goes.
void parseConditions(SimConditionTable& conditions, UtlLineTokeniser& tokeniser);
