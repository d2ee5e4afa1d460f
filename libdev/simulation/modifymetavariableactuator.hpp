#pragma once

// SimModifyMetaVariableActuator: assigns a number to a scenario variable, or adds or subtracts
// it (in 32 bits, wrapping). Read from a block with the keys "variable", "operator" ("=" or "=="
// assigns, "+=" adds, "-=" subtracts) and "value".

#include "containers/string.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class SimMetaVariable;
class UtlLineTokeniser;

class SimModifyMetaVariableActuator
{
public:
    enum Mode : std::int32_t
    {
        ASSIGN = 1,
        ADD = 2,
        SUBTRACT = 3
    };

    SimModifyMetaVariableActuator(SimMetaVariable* pVariable, Mode mode, std::int32_t value);
    explicit SimModifyMetaVariableActuator(PerConstructor) {}

    // Null when a key is missing, the operator is another word or no holder has the variable.
    static SimModifyMetaVariableActuator* parse(UtlLineTokeniser& tokeniser);
    void apply();

    // "SimModifyMetaVariableActuator " variable, " = " (or " += ", " -= "), value
    string text() const;

    static const char* perClassName() { return "SimModifyMetaVariableActuator"; }
    friend void perWrite(PerOstream& out, const SimModifyMetaVariableActuator& actuator);
    friend void perRead(PerIstream& in, SimModifyMetaVariableActuator& actuator);

private:
    SimMetaVariable* pVariable_ = nullptr;
    std::int32_t mode_ = ASSIGN;
    std::int32_t value_ = 0;
};
