#include "simulation/metavariable.hpp"

#include "persistence/persistence.hpp"

#include <cctype>
#include <ostream>
#include <string>

SimMetaVariable::SimMetaVariable(const string& name, std::int32_t value) : UtlProperty<string>(name)
{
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
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t number = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        number = number * 10u + static_cast<std::uint32_t>(text[i] - '0');
    return static_cast<std::int32_t>(negative ? 0u - number : number);
}

void perWrite(PerOstream& out, const SimMetaVariable& variable)
{
    out << static_cast<const UtlProperty<string>&>(variable) << variable.value_ << variable.text_;
}

void perRead(PerIstream& in, SimMetaVariable& variable)
{
    in >> static_cast<UtlProperty<string>&>(variable) >> variable.value_ >> variable.text_;
}

std::ostream& operator<<(std::ostream& out, const SimMetaVariable& variable)
{
    return out << variable.name() << ' ' << variable.text_;
}
