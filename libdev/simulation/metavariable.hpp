#pragma once

// SimMetaVariable: a named scenario variable, an integer with its text form. Set from a number,
// the text is its decimal form; set from a text, the text stays as given and the number is its
// leading integer (0 when it starts with no digits, or with more than 32 bits hold).

#include "containers/string.hpp"
#include "persistence/constructor.hpp"
#include "simulation/impl/readlog.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>

class SimMetaVariable : public UtlProperty<string>
{
public:
    SimMetaVariable(const string& name, std::int32_t value);
    SimMetaVariable(const string& name, const string& text);
    explicit SimMetaVariable(PerConstructor) {}

    const string& name() const { return UtlProperty<string>::value(); }

    std::int32_t value() const { return value_; }
    void value(std::int32_t value);
    void value(const string& text);
    const string& stringValue() const { return text_; }

    // The leading integer of a text: white space skipped, an optional sign, digits. A number
    // beyond the range of 32 bits reads 0.
    static std::int32_t leadingInteger(const string& text);
    // The same into *pValue; false when the digits give a number beyond 32 bits.
    static bool leadingInteger(const string& text, std::int32_t* pValue);

    // While one lives, the variables read are noted in it (the rules' reader frees those that
    // no holder took when its read fails).
    using ReadLog = simimpl::ReadLog<SimMetaVariable>;

    // Whether a holder took the variable (a holder's read or add marks it).
    bool isHeld() const { return held_; }
    void markHeld() { held_ = true; }

    static const char* perClassName() { return "SimMetaVariable"; }
    friend void perWrite(PerOstream& out, const SimMetaVariable& variable);
    friend void perRead(PerIstream& in, SimMetaVariable& variable);

    // The name, a blank, the text.
    friend std::ostream& operator<<(std::ostream& out, const SimMetaVariable& variable);

private:
    std::int32_t value_ = 0;
    string text_;
    bool held_ = false;
};
