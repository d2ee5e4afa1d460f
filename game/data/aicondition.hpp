#pragma once
// One condition of an AI state definition: an attribute of the computer wizard compared with a
// value, as in "mana_ratio > 0.5". The AI state machine supplies the attribute's current value.

#include <iosfwd>
#include <string_view>

class VLPhysAICondition
{
public:
    enum Operator : int
    {
        NOT_DEFINED_OPERATOR = 0,
        LESS_THAN,
        GREATER_THAN
    };

    enum Attribute : int
    {
        NOT_DEFINED_ATTRIBUTE = 0,
        HP,
        MANA,
        HP_RATIO,
        MANA_RATIO,
        CREATURES
    };

    VLPhysAICondition() = default;
    VLPhysAICondition(double value, Operator op, Attribute attribute);
    // From a condition line's three tokens: "hp", "mana", "hp_ratio", "mana_ratio" or
    // "creatures" (else NOT_DEFINED_ATTRIBUTE); "<" or ">" (else NOT_DEFINED_OPERATOR); the
    // value's leading number (0 when there is none).
    VLPhysAICondition(std::string_view attributeWord, std::string_view operatorWord, std::string_view valueWord);

    double value() const { return value_; }
    Operator op() const { return operator_; }
    Attribute attribute() const { return attribute_; }

    // Strictly below or above the value; never true for an undefined operator.
    bool isTrue(double x) const;

    friend bool operator==(const VLPhysAICondition& a, const VLPhysAICondition& b) = default;
    // The attribute's name, " < " or " > " (or "NOT_DEFINED_OPERATOR"), then the value.
    friend std::ostream& operator<<(std::ostream& out, const VLPhysAICondition& condition);

private:
    double value_ = 0.0;
    Operator operator_ = NOT_DEFINED_OPERATOR;
    Attribute attribute_ = NOT_DEFINED_ATTRIBUTE;
};

std::ostream& operator<<(std::ostream& out, VLPhysAICondition::Attribute attribute);
