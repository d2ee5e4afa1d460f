/*
 * Keeps a script's named variables, owns them and finds them by name. A list holds the variables
 * in order and decides ownership, while a map beside it gives quick lookup; adding, removing and
 * reading back have to keep the two in step. Holders register with the SimManager for as long as
 * they live. The block reader at the end fills a holder from script lines, drawing a random value
 * where a line gives two bounds.
 */
#include "simulation/variableholder.hpp"

#include "simulation/impl/modepvector.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include "containers/pvector.hpp"
#include "maths/basicrandom.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "utility/linetokeniser.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <ostream>

class SimVariableHolderImpl
{
public:
    SimVariableHolderImpl() { variables_.reserve(20); }
    explicit SimVariableHolderImpl(PerConstructor) {}
    ~SimVariableHolderImpl() { deleteVariables(); }

    SimVariableHolderImpl(const SimVariableHolderImpl&) = delete;
    SimVariableHolderImpl& operator=(const SimVariableHolderImpl&) = delete;

    void deleteVariables()
    {
        while (!variables_.empty())
        {
            delete variables_.back();
            variables_.pop_back();
        }
        byName_.clear();
    }

    // Walks the list in order, and emplace leaves an existing entry alone, so the first variable
    // of a name wins just as it does in add.
    void rebuildMap()
    {
        byName_.clear();
        for (SimMetaVariable* pVariable : variables_)
            if (pVariable)
                byName_.emplace(pVariable->name(), pVariable);
    }

    static const char* perClassName() { return "SimVariableHolderImpl"; }
    friend void perWrite(PerOstream& out, const SimVariableHolderImpl& impl) { out << impl.variables_; }
    friend void perRead(PerIstream& in, SimVariableHolderImpl& impl)
    {
        // Frees the variables held so far before the list is filled anew, which also empties the
        // map of pointers to them.
        impl.deleteVariables();
        // Each variable is the holder's own: no other holder of the item owns it too. A damaged
        // file may name no variable: that one is dropped.
        simimpl::readOwnedPvector(in, impl.variables_);
        for (SimMetaVariable* pVariable : impl.variables_)
            pVariable->markHeld();
        impl.rebuildMap();
    }

    ctl_pvector<SimMetaVariable> variables_;
    // Points into the list without owning. An entry has to go when its variable leaves the list,
    // or lookups would return a dangling pointer.
    std::map<string, SimMetaVariable*> byName_;
};

SimVariableHolder::SimVariableHolder() : pImpl_(new SimVariableHolderImpl)
{
    SimManager::instance().add(this);
}

SimVariableHolder::~SimVariableHolder()
{
    // Comes before the delete, so the manager no longer lists this holder when its contents go.
    SimManager::instance().remove(this);
    delete pImpl_;
}

// Takes ownership of the variable, which must not be null because its name is read here. A second
// variable of a name is listed and later deleted, but lookups keep returning the first.
void SimVariableHolder::add(SimMetaVariable* pVariable)
{
    pImpl_->variables_.push_back(pVariable);
    pImpl_->byName_.emplace(pVariable->name(), pVariable);
}

void SimVariableHolder::remove(SimMetaVariable* pVariable)
{
    ctl_pvector<SimMetaVariable>& variables = pImpl_->variables_;
    const auto it = std::find(variables.begin(), variables.end(), pVariable);
    if (it != variables.end())
        variables.erase(it);
    const auto entry = pImpl_->byName_.find(pVariable->name());
    // The name may belong to another variable: with two called "a", removing the second must leave
    // the entry of the first in place. The variable itself is not deleted and passes back to the
    // caller.
    if (entry != pImpl_->byName_.end() && entry->second == pVariable)
        pImpl_->byName_.erase(entry);
}

bool SimVariableHolder::contains(const string& name) const
{
    return pImpl_->byName_.count(name) != 0;
}

SimMetaVariable* SimVariableHolder::variable(const string& name) const
{
    const auto entry = pImpl_->byName_.find(name);
    return entry == pImpl_->byName_.end() ? nullptr : entry->second;
}

bool SimVariableHolder::holds(const SimMetaVariable* pVariable) const
{
    const ctl_pvector<SimMetaVariable>& variables = pImpl_->variables_;
    // Searches the list by address and not the map by name, so a variable hidden behind an earlier
    // one of its name is found too.
    return pVariable && std::find(variables.begin(), variables.end(), pVariable) != variables.end();
}

void SimVariableHolder::print(std::ostream& out) const
{
    for (const SimMetaVariable* pVariable : pImpl_->variables_)
        out << *pVariable << '\n';
}

void perWrite(PerOstream& out, const SimVariableHolder& holder)
{
    out << static_cast<const SimVariableHolderImpl*>(holder.pImpl_);
}

void perRead(PerIstream& in, SimVariableHolder& holder)
{
    delete holder.pImpl_;
    // Cleared so that no pointer to the deleted contents remains while the new ones are read.
    holder.pImpl_ = nullptr;
    perReadOwnedPointer(in, holder.pImpl_);
    // The other methods use the contents without a null check, so a read that brings none leaves
    // an empty holder.
    if (!holder.pImpl_)
        holder.pImpl_ = new SimVariableHolderImpl;
}

std::ostream& operator<<(std::ostream& out, const SimVariableHolder& holder)
{
    out << "SimVariableHolder\n";
    holder.print(out);
    return out;
}

namespace
{
// Made at the first declaration with bounds and kept for the process: its seed is recorded.
MexBasicRandom& declarationRandom()
{
    static MexBasicRandom* const pRandom = new MexBasicRandom;
    return *pRandom;
}

std::int32_t drawBetween(std::int32_t low, std::int32_t high)
{
    const int r = declarationRandom().next();
    // The span is taken in double, as the difference of two 32-bit bounds may not fit in 32 bits.
    // With bounds 5 and 10 and r = 16384 this gives 5 + 0.5 * 5 = 7.5, which is cut to 7.
    const double drawn = static_cast<double>(static_cast<float>(low)) +
                         (r / 32768.0) * (static_cast<double>(high) - static_cast<double>(low));
    const double limit = std::numeric_limits<std::int32_t>::max();
    // The clamp is needed because low passes through float: 2147483647 becomes 2147483648 there,
    // which is too large for the cast.
    return static_cast<std::int32_t>(std::clamp(std::trunc(drawn), -limit - 1.0, limit));
}
} // namespace

void readSimVariables(UtlLineTokeniser& tokeniser, SimVariableHolder* pHolder)
{
    // Begins with the line that is already current and fetches the next one only after handling
    // it.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens.empty() || tokens[0] == "variables" || tokens[0] == "{")
            continue;
        // Leaves the closing brace as the current line, so moving past it is up to the caller.
        if (tokens[0] == "}")
            return;
        switch (tokens.size())
        {
        case 1:
            // A name alone gets the text "0". The holder owns the new variable from here on.
            pHolder->add(new SimMetaVariable(tokens[0], string("0")));
            break;
        case 2:
            pHolder->add(new SimMetaVariable(tokens[0], tokens[1]));
            break;
        case 3:
            pHolder->add(new SimMetaVariable(tokens[0], drawBetween(SimMetaVariable::leadingInteger(tokens[1]),
                                                                     SimMetaVariable::leadingInteger(tokens[2]))));
            break;
        // A line of four or more words declares nothing, and reading goes on with the next line.
        default:
            break;
        }
    }
}
