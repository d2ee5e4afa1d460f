/*
 * Builds two scenario conditions from script blocks and answers whether they hold for the actor
 * they watch. Each parse takes the name, gathers the block's values into locals and makes the
 * condition once the block is read, so a bad reference leaves nothing behind. After that held_ is
 * the shared state: beNotified passes the actor's notices to it, while doIsSatisfied and print
 * take the actor from it afresh. Writing and reading must keep one order of fields, and reading
 * also registers the observer link.
 */
#include "game/logic/scripting/actorconditions.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "navigation/impl/numbers.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>
#include <sstream>

namespace vlscript
{
// The bounds test comes before the indexing, so a bare "number" line gives 0, while a block with
// no such line keeps the caller's -1.
std::int32_t integerAt(const Tokens& tokens, std::size_t index)
{
    return index < tokens.size() ? navLeadingInteger(tokens[index].view()) : 0;
}

void reportCondition(SimCondition& condition)
{
    std::ostringstream text;
    condition.print(text);
    text << '\n';
    reportAction(text.str());
}
} // namespace vlscript

namespace
{
// An actor line of a condition: the reference read, and whether it resolved; the actor when one
// was found.
struct Reference
{
    bool read = false;
    // Starts true so that a block without an actor line still makes a condition, one that holds no
    // actor.
    bool resolved = true;
    VLLogActor* pActor = nullptr;

    void readFrom(UtlLineTokeniser& tokeniser)
    {
        read = true;
        resolved = vlscript::readReferencedActor(tokeniser, pActor);
    }
};

void printHeld(std::ostream& out, const VLLogActor* pActor)
{
    // The address is printed even when it is null; the id is read through the pointer and needs
    // the test.
    out << " pActor " << static_cast<const void*>(pActor);
    if (pActor)
        out << " id " << pActor->clientData();
}
} // namespace

VLLogActorHealthCondition::VLLogActorHealthCondition(const string& name) : SimCondition(name) {}

VLLogActorHealthCondition::VLLogActorHealthCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

VLLogActorHealthCondition::~VLLogActorHealthCondition() = default;

SimCondition* VLLogActorHealthCondition::parse(UtlLineTokeniser& tokeniser)
{
    // Taken before readBlock, which moves the tokeniser off the line that carries the name.
    const string name = vlscript::wordAt(tokeniser.tokens(), 1);
    Reference reference;
    // HP stays unless a dead, attacked or damaged line replaces it; of several such lines the last
    // one counts.
    CheckFor checkFor = HP;
    std::int32_t amount = -1;
    SimConditionOperator::Code code = SimConditionOperator::NONE;
    vlscript::readBlock(tokeniser, "actor_health", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "number")
            amount = vlscript::integerAt(tokens, 1);
        else if (word == "dead")
            checkFor = DEAD;
        else if (word == "attacked")
            checkFor = ATTACKED;
        else if (word == "damaged")
            checkFor = DAMAGED;
        else if (word == "operator")
            code = SimConditionOperator::parse(vlscript::wordAt(tokens, 1));
        else if (word == "actor")
            reference.readFrom(tokeniser);
    });
    // Tested after the block has been read, so that a refusal does not leave the rest of the block
    // to be taken for condition lines.
    if (!reference.resolved)
        return nullptr;
    auto* pCondition = new VLLogActorHealthCondition(name);
    pCondition->held_.hold(reference.pActor);
    pCondition->amount_ = amount;
    pCondition->operator_ = SimConditionOperator(code);
    pCondition->checkFor_ = checkFor;
    vlscript::reportCondition(*pCondition);
    return pCondition;
}

bool VLLogActorHealthCondition::doIsSatisfied()
{
    const VLLogActor* pActor = held_.get();
    switch (checkFor_)
    {
    case HP:
        // Hit points are the left operand: an actor with 15 against "number 20" is evaluated as
        // (15, 20). With no actor held the comparison is skipped and the result is false.
        return pActor && operator_.evaluate(pActor->hitPoints(), amount_);
    case DEAD:
        return !pActor;
    case ATTACKED:
    case DAMAGED:
        // Both codes share one test. An actor no longer held satisfies it too, so a check that
        // held through damage does not turn false when the actor is deleted.
        return !pActor || (pActor->wasAttacked() && pActor->lastDamageTime() > 0.0);
    }
    // Reached by a code outside the enum, which perRead can bring in because it casts the stored
    // number as it is.
    return false;
}

void VLLogActorHealthCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "VLLogActorHealthCondition ";
    printHeld(out, held_.get());
    out << " check for ";
    switch (checkFor_)
    {
    case HP:
        out << "HP " << operator_ << " amount " << amount_;
        break;
    case DEAD:
        out << "DEAD";
        break;
    case ATTACKED:
        out << "ATTACKED";
        break;
    case DAMAGED:
        out << "DAMAGED";
        break;
    default:
        out << "Unknown checkfor code " << static_cast<std::int32_t>(checkFor_) << '\n';
        break;
    }
    out << '\n';
}

bool VLLogActorHealthCondition::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // DEAD depends on this call: doIsSatisfied takes an empty holder for a dead actor, and the
    // holder learns of the deletion here.
    return held_.notified(pSubject, event);
}

void perWrite(PerOstream& out, const VLLogActorHealthCondition& condition)
{
    // perRead takes the fields back in exactly this order; a change here needs the same change
    // there and makes older saves unreadable.
    out << static_cast<const SimCondition&>(condition) << condition.held_.get() << condition.amount_
        << condition.operator_;
    perWriteRaw(out, static_cast<std::int32_t>(condition.checkFor_));
}

void perRead(PerIstream& in, VLLogActorHealthCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.held_.pointer() >> condition.amount_;
    // The stream fills the pointer directly, without hold(), so the link between this observer and
    // its actor is registered separately, by the place where the pointer is kept.
    VLLogPersistence::instance().registerObserverLink(&condition, condition.held_.location());
    in >> condition.operator_;
    // Read through a 32-bit integer to match the width that perWrite gives the enum.
    std::int32_t checkFor = 0;
    perReadRaw(in, checkFor);
    condition.checkFor_ = static_cast<VLLogActorHealthCondition::CheckFor>(checkFor);
}

VLLogWizardManaCondition::VLLogWizardManaCondition(const string& name) : SimCondition(name) {}

VLLogWizardManaCondition::VLLogWizardManaCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

VLLogWizardManaCondition::~VLLogWizardManaCondition() = default;

SimCondition* VLLogWizardManaCondition::parse(UtlLineTokeniser& tokeniser)
{
    const string name = vlscript::wordAt(tokeniser.tokens(), 1);
    Reference reference;
    std::int32_t amount = -1;
    SimConditionOperator::Code code = SimConditionOperator::NONE;
    // The wizard line accepts a reference to any actor; whether it is a wizard is settled when the
    // condition is checked, not here.
    vlscript::readBlock(tokeniser, "wizard_mana", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "number")
            amount = vlscript::integerAt(tokens, 1);
        else if (word == "operator")
            code = SimConditionOperator::parse(vlscript::wordAt(tokens, 1));
        else if (word == "wizard")
            reference.readFrom(tokeniser);
    });
    if (!reference.resolved)
        return nullptr;
    auto* pCondition = new VLLogWizardManaCondition(name);
    pCondition->held_.hold(reference.pActor);
    pCondition->amount_ = amount;
    pCondition->operator_ = SimConditionOperator(code);
    vlscript::reportCondition(*pCondition);
    return pCondition;
}

bool VLLogWizardManaCondition::doIsSatisfied()
{
    const VLLogActor* pActor = held_.get();
    // Unlike the health condition's damage checks, a missing actor gives false here, so a deleted
    // wizard can no longer satisfy the condition.
    if (!pActor || !pActor->isWizard())
        return false;
    const auto* pWizard = dynamic_cast<const VLLogWizard*>(pActor);
    return pWizard && operator_.evaluate(pWizard->mana(), amount_);
}

void VLLogWizardManaCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "VLLogWizardManaCondition ";
    printHeld(out, held_.get());
    out << ' ' << operator_ << " amount " << amount_ << '\n';
}

bool VLLogWizardManaCondition::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    return held_.notified(pSubject, event);
}

void perWrite(PerOstream& out, const VLLogWizardManaCondition& condition)
{
    out << static_cast<const SimCondition&>(condition) << condition.held_.get() << condition.amount_
        << condition.operator_;
}

void perRead(PerIstream& in, VLLogWizardManaCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.held_.pointer() >> condition.amount_;
    // As for the health condition, the pointer's location is registered because reading bypasses
    // hold().
    VLLogPersistence::instance().registerObserverLink(&condition, condition.held_.location());
    in >> condition.operator_;
}
