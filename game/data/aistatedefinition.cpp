/*
 * Reads one "state" block into three condition lists and a minimum mana ratio, and prints them as
 * text. The block parser fills the ratio itself but passes each list keyword to a small reader,
 * which appends to the list it was built with. The conditions are only stored and handed out here;
 * testing them is left to the caller.
 */
#include "game/data/aistatedefinition.hpp"

#include "base/debugprint.hpp"
#include "game/data/blockparser.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

namespace
{
// A condition list: from its keyword line on, every line of three items is a condition and
// every other line is passed over, up to the first line that starts with "}".
class VLPhysAIConditionListReader : public UtilityParserHandler
{
public:
    explicit VLPhysAIConditionListReader(VLPhysAIStateDefinition::Conditions& conditions) : conditions_(conditions) {}

    // Starts on the keyword line itself. That line and the "{" after it need no special case,
    // because neither has three items. On success the tokeniser is left on the list's "}", not on
    // the line after it.
    bool parse(UtlLineTokeniser& tokeniser) override
    {
        for (; !tokeniser.finished(); tokeniser.parseNextLine())
        {
            const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
            if (tokens[0] == "}")
                return true;
            // "mana_ratio > 0.5" is stored, while a line of four items is dropped. The words are
            // not checked here: an unknown operator still gives an entry, one whose isTrue is
            // always false.
            if (tokens.size() == 3)
                conditions_.push_back(VLPhysAICondition(tokens[0], tokens[1], tokens[2]));
        }
        // The input ended before a "}". Conditions read up to then stay in the list.
        return false;
    }

private:
    // Refers to the caller's list, which must outlive the reader.
    VLPhysAIStateDefinition::Conditions& conditions_;
};

// Prints one line, such as "start [MANA_RATIO > 0.5]"; an empty list gives the name alone.
void printConditions(std::ostream& out, const char* name, const VLPhysAIStateDefinition::Conditions& conditions)
{
    out << name;
    for (const VLPhysAICondition& condition : conditions)
        out << " [" << condition << "]";
    out << std::endl;
}
} // namespace

class VLPhysAIStateDefinitionImpl
{
public:
    explicit VLPhysAIStateDefinitionImpl(int stateKind) : stateKind_(stateKind)
    {
        for (VLPhysAIStateDefinition::Conditions* pList :
             {&startConditions_, &terminationConditions_, &earlyTerminationRequirements_})
            pList->setPendingReserve(1);
    }

    // Kept as given, without a range check: the profile passes N_STATES here for a block of
    // unknown kind.
    int stateKind_;
    VLPhysAIStateDefinition::Conditions startConditions_;
    VLPhysAIStateDefinition::Conditions terminationConditions_;
    VLPhysAIStateDefinition::Conditions earlyTerminationRequirements_;
    // Remains in force when the block has no "minimum_mana_ratio" line.
    double minimumManaRatio_ = 0.1;
};

VLPhysAIStateDefinition::VLPhysAIStateDefinition(int stateKind) : pImpl_(new VLPhysAIStateDefinitionImpl(stateKind)) {}

VLPhysAIStateDefinition::~VLPhysAIStateDefinition()
{
    delete pImpl_;
}

// Conditions are appended and the lists are not cleared first, so a second call on the same object
// would add to what the first one read.
void VLPhysAIStateDefinition::read(UtlLineTokeniser& tokeniser)
{
    // One reader per list, since the handler interface does not tell a reader which list is meant.
    // The parser is given only their addresses, so they must live until parse() returns.
    VLPhysAIConditionListReader start(pImpl_->startConditions_);
    VLPhysAIConditionListReader termination(pImpl_->terminationConditions_);
    VLPhysAIConditionListReader earlyTermination(pImpl_->earlyTerminationRequirements_);
    VLPhysBlockParser parser(tokeniser, false);
    parser.addCustom("start_conditions", &start);
    parser.addCustom("termination_conditions", &termination);
    parser.addCustom("early_termination_requirements", &earlyTermination);
    parser.addRequiredDouble("minimum_mana_ratio", &pImpl_->minimumManaRatio_);
    parser.parse();
}

int VLPhysAIStateDefinition::stateKind() const
{
    return pImpl_->stateKind_;
}

const VLPhysAIStateDefinition::Conditions& VLPhysAIStateDefinition::startConditions() const
{
    return pImpl_->startConditions_;
}

const VLPhysAIStateDefinition::Conditions& VLPhysAIStateDefinition::terminationConditions() const
{
    return pImpl_->terminationConditions_;
}

const VLPhysAIStateDefinition::Conditions& VLPhysAIStateDefinition::earlyTerminationRequirements() const
{
    return pImpl_->earlyTerminationRequirements_;
}

double VLPhysAIStateDefinition::minimumManaRatio() const
{
    return pImpl_->minimumManaRatio_;
}

std::ostream& operator<<(std::ostream& out, const VLPhysAIStateDefinition& definition)
{
    baseWriteDebugStart(out, "VLPhysAIStateDefinition", &definition);
    out << "state " << definition.stateKind() << " minimum mana ratio " << definition.minimumManaRatio() << std::endl;
    printConditions(out, "start", definition.startConditions());
    printConditions(out, "termination", definition.terminationConditions());
    printConditions(out, "early termination", definition.earlyTerminationRequirements());
    baseWriteDebugEnd(out, "VLPhysAIStateDefinition", &definition);
    return out;
}
