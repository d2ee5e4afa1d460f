/*
 * Changes a scenario variable when a rule fires. The action's parse has the actuator's parse read
 * the block, then takes ownership of the result; later perform hands over to apply, which sets the
 * variable through its value method so that number and text change together. The actuator only
 * points to the variable, which belongs elsewhere and must outlive it. After a failed read either
 * pointer may be null, so perform, apply and the printing methods test for it.
 */
#include "simulation/modifymetavariableaction.hpp"
#include "simulation/modifymetavariableactuator.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimModifyMetaVariableActuator::SimModifyMetaVariableActuator(SimMetaVariable* pVariable, Mode mode,
                                                             std::int32_t value)
    : pVariable_(pVariable), mode_(mode), value_(value)
{
}

SimModifyMetaVariableActuator* SimModifyMetaVariableActuator::parse(UtlLineTokeniser& tokeniser)
{
    string variableName, operatorWord;
    std::int32_t value = 0;
    if (!simimpl::readVariableItems(tokeniser, &variableName, &operatorWord, &value))
        return nullptr;
    // Each branch below sets the mode or returns, so it is not used without a value.
    Mode mode;
    if (operatorWord == "=" || operatorWord == "==")
        mode = ASSIGN;
    else if (operatorWord == "+=")
        mode = ADD;
    else if (operatorWord == "-=")
        mode = SUBTRACT;
    else
        return nullptr;
    SimMetaVariable* pVariable = simimpl::findVariable(variableName);
    if (!pVariable)
        return nullptr;
    auto* pActuator = new SimModifyMetaVariableActuator(pVariable, mode, value);
    std::ostringstream text;
    text << pActuator->text().c_str();
    simimpl::inform(text);
    return pActuator;
}

void SimModifyMetaVariableActuator::apply()
{
    // A damaged saved game may leave it without its variable.
    if (!pVariable_)
        return;
    // Sums wrap in 32 bits.
    const auto current = static_cast<std::uint32_t>(pVariable_->value());
    // The sums are done unsigned because overflow of signed integers is undefined.
    const auto operand = static_cast<std::uint32_t>(value_);
    switch (mode_)
    {
    case ASSIGN:
        pVariable_->value(value_);
        break;
    case ADD:
        // 2147483647 plus 1 becomes -2147483648.
        pVariable_->value(static_cast<std::int32_t>(current + operand));
        break;
    case SUBTRACT:
        // A negative operand works through the same wrap: 5 minus -3 is 5 - 4294967293 in 32 bits,
        // which is 8.
        pVariable_->value(static_cast<std::int32_t>(current - operand));
        break;
    // The mode is read from a saved game as a bare number; one outside the three modes changes
    // nothing.
    default:
        break;
    }
}

string SimModifyMetaVariableActuator::text() const
{
    std::ostringstream text;
    text << "SimModifyMetaVariableActuator ";
    if (pVariable_)
        text << *pVariable_;
    // The blanks add up to two on each side of the operator. The variable before them prints its
    // present text, so the same actuator reads differently once the variable has changed.
    text << ' ' << (mode_ == ASSIGN ? " = " : mode_ == ADD ? " += " : " -= ") << ' ' << value_;
    return string(text.str().c_str());
}

void perWrite(PerOstream& out, const SimModifyMetaVariableActuator& actuator)
{
    out << static_cast<const SimMetaVariable*>(actuator.pVariable_);
    // The mode goes out raw between the pointer and the value; perRead must take the three in this
    // order.
    perWriteRaw(out, actuator.mode_);
    out << actuator.value_;
}

void perRead(PerIstream& in, SimModifyMetaVariableActuator& actuator)
{
    in >> actuator.pVariable_;
    perReadRaw(in, actuator.mode_);
    in >> actuator.value_;
    if (!actuator.pVariable_ && !in.failed())
        in.fail("a variable change without its variable");
}

SimModifyMetaVariableAction::SimModifyMetaVariableAction(SimCondition* pCondition, bool enabled,
                                                         SimModifyMetaVariableActuator* pActuator)
    : SimAction(pCondition, enabled), pActuator_(pActuator)
{
}

SimModifyMetaVariableAction::~SimModifyMetaVariableAction()
{
    delete pActuator_;
}

SimModifyMetaVariableAction* SimModifyMetaVariableAction::parse(SimCondition* pCondition, bool enabled,
                                                                UtlLineTokeniser& tokeniser)
{
    SimModifyMetaVariableActuator* pActuator = SimModifyMetaVariableActuator::parse(tokeniser);
    // On failure the condition has not been touched, so it is still the caller's concern.
    if (!pActuator)
        return nullptr;
    auto* pAction = new SimModifyMetaVariableAction(pCondition, enabled, pActuator);
    std::ostringstream text;
    // The actuator's parse has already reported itself, so a good block gives two reports.
    text << "SimModifyMetaVariableAction " << pActuator->text().c_str();
    simimpl::inform(text);
    return pAction;
}

void SimModifyMetaVariableAction::perform()
{
    if (pActuator_)
        pActuator_->apply();
}

void SimModifyMetaVariableAction::print(std::ostream& out) const
{
    SimAction::print(out);
    if (pActuator_)
        out << pActuator_->text().c_str();
    out << '\n';
}

void perWrite(PerOstream& out, const SimModifyMetaVariableAction& action)
{
    out << static_cast<const SimAction&>(action)
        << static_cast<const SimModifyMetaVariableActuator*>(action.pActuator_);
}

void perRead(PerIstream& in, SimModifyMetaVariableAction& action)
{
    in >> static_cast<SimAction&>(action);
    delete action.pActuator_;
    // Cleared before the read, so that a failed read cannot leave the deleted actuator for the
    // destructor to delete again.
    action.pActuator_ = nullptr;
    perReadOwnedPointer(in, action.pActuator_);
}
