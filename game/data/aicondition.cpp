/*
 * Turns the three words of an AI condition line into an attribute, an operator and a threshold,
 * tests a supplied number against that threshold, and prints conditions as text. Words that are
 * not recognised become the NOT_DEFINED values, so a misspelt line still yields a condition
 * object. The attribute is only carried along: isTrue does not look at it, so the caller has to
 * pick the number that belongs to it.
 */
#include "game/data/aicondition.hpp"

#include "game/data/textvalues.hpp"

#include <ostream>

namespace
{
// Matching is exact and case sensitive, so the words must arrive in lower case; "HP" would give
// NOT_DEFINED_ATTRIBUTE.
VLPhysAICondition::Attribute attributeFromWord(std::string_view word)
{
    if (word == "hp")
        return VLPhysAICondition::HP;
    if (word == "mana")
        return VLPhysAICondition::MANA;
    if (word == "hp_ratio")
        return VLPhysAICondition::HP_RATIO;
    if (word == "mana_ratio")
        return VLPhysAICondition::MANA_RATIO;
    if (word == "creatures")
        return VLPhysAICondition::CREATURES;
    return VLPhysAICondition::NOT_DEFINED_ATTRIBUTE;
}

VLPhysAICondition::Operator operatorFromWord(std::string_view word)
{
    if (word == "<")
        return VLPhysAICondition::LESS_THAN;
    if (word == ">")
        return VLPhysAICondition::GREATER_THAN;
    return VLPhysAICondition::NOT_DEFINED_OPERATOR;
}
} // namespace

VLPhysAICondition::VLPhysAICondition(double value, Operator op, Attribute attribute)
    : value_(value), operator_(op), attribute_(attribute)
{
}

VLPhysAICondition::VLPhysAICondition(std::string_view attributeWord, std::string_view operatorWord,
                                     std::string_view valueWord)
    : value_(vlPhysLeadingDouble(valueWord)), operator_(operatorFromWord(operatorWord)),
      attribute_(attributeFromWord(attributeWord))
{
}

bool VLPhysAICondition::isTrue(double x) const
{
    // For "mana_ratio > 0.5" an x of 0.5 gives false and 0.51 gives true.
    switch (operator_)
    {
    case LESS_THAN:
        return x < value_;
    case GREATER_THAN:
        return x > value_;
    case NOT_DEFINED_OPERATOR:
        break;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, VLPhysAICondition::Attribute attribute)
{
    switch (attribute)
    {
    case VLPhysAICondition::NOT_DEFINED_ATTRIBUTE:
        return out << "NOT_DEFINED_ATTRIBUTE";
    case VLPhysAICondition::HP:
        return out << "HP";
    case VLPhysAICondition::MANA:
        return out << "MANA";
    case VLPhysAICondition::HP_RATIO:
        return out << "HP_RATIO";
    case VLPhysAICondition::MANA_RATIO:
        return out << "MANA_RATIO";
    case VLPhysAICondition::CREATURES:
        return out << "CREATURES";
    }
    // Reached only by a number cast to the enum. The cast to int is needed: streaming the
    // attribute itself would call this same operator without end.
    return out << "Unknown AI condition attribute " << static_cast<int>(attribute);
}

std::ostream& operator<<(std::ostream& out, const VLPhysAICondition& condition)
{
    out << condition.attribute_;
    switch (condition.operator_)
    {
    case VLPhysAICondition::LESS_THAN:
        out << " < ";
        break;
    case VLPhysAICondition::GREATER_THAN:
        out << " > ";
        break;
    default:
        out << " NOT_DEFINED_OPERATOR ";
        break;
    }
    return out << condition.value_;
}
