#pragma once

// SimVariableHolder: owns a set of scenario variables and finds them by name (case-sensitive;
// of two variables of one name the first added is found). Registered with the simulation
// manager for as long as it exists, so that variables can be found across all holders.

#include "containers/string.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;
class SimMetaVariable;
class SimVariableHolderImpl;
class UtlLineTokeniser;

class SimVariableHolder
{
public:
    SimVariableHolder();
    ~SimVariableHolder();

    SimVariableHolder(const SimVariableHolder&) = delete;
    SimVariableHolder& operator=(const SimVariableHolder&) = delete;

    // Takes ownership.
    void add(SimMetaVariable* pVariable);
    // Gives ownership back to the caller.
    void remove(SimMetaVariable* pVariable);
    bool contains(const string& name) const;
    // Null when the holder has no variable of that name.
    SimMetaVariable* variable(const string& name) const;
    // Whether the variable is one of the holder's own (also one whose name an earlier one shadows).
    bool holds(const SimMetaVariable* pVariable) const;

    // One line per variable, in the order added.
    void print(std::ostream& out) const;

    static const char* perClassName() { return "SimVariableHolder"; }
    friend void perWrite(PerOstream& out, const SimVariableHolder& holder);
    friend void perRead(PerIstream& in, SimVariableHolder& holder);

    friend std::ostream& operator<<(std::ostream& out, const SimVariableHolder& holder);

private:
    SimVariableHolderImpl* pImpl_;
};

// Reads a "variables" block whose first line is current: "name", "name text" or "name low high"
// (a random number from low up to high, high excluded). Stops on the "}" line, which stays
// current.
void readSimVariables(UtlLineTokeniser& tokeniser, SimVariableHolder* pHolder);
