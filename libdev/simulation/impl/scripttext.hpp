#pragma once
// What the built-in conditions and actions share when a script is read: the simulation time,
// words of the current line, numbers, variables by name and the information messages.

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"

#include "containers/string.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "utility/textutilities.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>

namespace simimpl
{
inline double now()
{
    return SimManager::instance().simTime().time();
}

// The word at index, or the empty string.
inline string word(const UtlLineTokeniser& tokeniser, std::size_t index)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    return index < tokens.size() ? tokens[index] : string();
}

// A leading decimal number: white space, an optional sign, digits with a fraction and an
// exponent; 0 when there is none.
inline double leadingDecimal(const string& text)
{
    const char* p = text.c_str();
    const char* pEnd = p + text.size();
    while (p != pEnd && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (p != pEnd && *p == '+')
        ++p;
    double value = 0.0;
    const auto result = std::from_chars(p, pEnd, value);
    return result.ec == std::errc() ? value : 0.0;
}

// The registered variable of that name, or null.
inline SimMetaVariable* findVariable(const string& name)
{
    SimManager& manager = SimManager::instance();
    return manager.isVariableDefined(name) ? manager.variable(name) : nullptr;
}

// The "variable", "operator" and "value" items of the line of a variable's test or change; false
// when one of them is missing.
inline bool readVariableItems(UtlLineTokeniser& tokeniser, string* pVariableName, string* pOperatorWord,
                              std::int32_t* pValue)
{
    bool hasVariable = false, hasOperator = false, hasValue = false;
    UtilityParser parser(tokeniser, false);
    parser.addString("variable", pVariableName, &hasVariable);
    parser.addString("operator", pOperatorWord, &hasOperator);
    parser.addInt("value", pValue, &hasValue);
    parser.parse();
    return hasVariable && hasOperator && hasValue;
}

inline void inform(const std::ostringstream& text)
{
    utlReportInformation(text.str().c_str());
}
} // namespace simimpl
