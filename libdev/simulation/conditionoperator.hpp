#pragma once

// SimConditionOperator: a comparison of two signed numbers by code: 1 "<", 2 ">", 3 "==" or "=",
// 4 "!=", 5 "<=", 6 ">="; 0 always holds and any other code never.

#include "containers/string.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>

class SimConditionOperator
{
public:
    enum Code : std::int32_t
    {
        NONE = 0,
        LESS = 1,
        GREATER = 2,
        EQUAL = 3,
        NOT_EQUAL = 4,
        LESS_OR_EQUAL = 5,
        GREATER_OR_EQUAL = 6
    };

    SimConditionOperator() = default;
    explicit SimConditionOperator(Code code) : code_(code) {}

    // NONE for a token that is no operator.
    static Code parse(const string& token);
    bool evaluate(std::int32_t left, std::int32_t right) const;
    Code code() const { return code_; }

    static const char* perClassName() { return "SimConditionOperator"; }
    friend void perWrite(PerOstream& out, const SimConditionOperator& op);
    friend void perRead(PerIstream& in, SimConditionOperator& op);

    // "SimConditionOperator " code
    friend std::ostream& operator<<(std::ostream& out, const SimConditionOperator& op);

private:
    UtlProperty<Code> code_ = NONE;
};
