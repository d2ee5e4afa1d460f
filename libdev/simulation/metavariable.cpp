/*
 * Keeps the number and the text of a named variable in step. Both constructors and both setters
 * end in one of the two value methods, and each of those writes both fields, so a change from
 * either side shows in the other. The way from text to number goes through leadingInteger, whose
 * two forms differ only in whether the caller learns that the digits did not fit. A saved variable
 * carries both fields, and reading takes them back as stored without deriving one from the other.
 */
#include "simulation/metavariable.hpp"

#include "persistence/persistence.hpp"

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>

SimMetaVariable::SimMetaVariable(const string& name, std::int32_t value) : UtlProperty<string>(name)
{
    // The parameter hides the method of the same name, so the call needs this->.
    this->value(value);
}

SimMetaVariable::SimMetaVariable(const string& name, const string& text) : UtlProperty<string>(name)
{
    value(text);
}

void SimMetaVariable::value(std::int32_t value)
{
    value_ = value;
    text_ = string(std::to_string(value).c_str());
}

void SimMetaVariable::value(const string& text)
{
    text_ = text;
    value_ = leadingInteger(text);
}

std::int32_t SimMetaVariable::leadingInteger(const string& text)
{
    std::int32_t value = 0;
    leadingInteger(text, &value);
    return value;
}

bool SimMetaVariable::leadingInteger(const string& text, std::int32_t* pValue)
{
    std::size_t i = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The negative side reaches one further: "-2147483648" passes with number at 2147483648, while
    // "2147483648" exceeds 2147483647 and gives 0 and false. "12abc" gives 12, and "abc" gives 0
    // with true, since no digits means nothing overflowed.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t number = 0;
    bool fits = true;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        number = number * 10 + (text[i] - '0');
        // Tested after each digit, so number stays within ten times the limit plus 9 and cannot
        // overflow its 64 bits, however long the text is.
        if (number > limit)
        {
            fits = false;
            number = 0;
            break;
        }
    }
    *pValue = static_cast<std::int32_t>(negative ? -number : number);
    return fits;
}

void perWrite(PerOstream& out, const SimMetaVariable& variable)
{
    // held_ is not saved.
    out << static_cast<const UtlProperty<string>&>(variable) << variable.value_ << variable.text_;
}

void perRead(PerIstream& in, SimMetaVariable& variable)
{
    // Noted before the fields are read, so that a variable whose read fails half way is in the log
    // too.
    SimMetaVariable::ReadLog::note(&variable);
    in >> static_cast<UtlProperty<string>&>(variable) >> variable.value_ >> variable.text_;
}

std::ostream& operator<<(std::ostream& out, const SimMetaVariable& variable)
{
    return out << variable.name() << ' ' << variable.text_;
}
