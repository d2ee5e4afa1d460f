#pragma once
// The state of a world of realms (worldofrealms.hpp).
//
// Saved under "VLLogWorldOfRealmsImpl": the realm variables in place ("SimVariableHolder"), the
// realm count (raw) and each realm through a pointer in name order. Reading fails when a region
// or realm portal names a variable that is not one of the realm variables.

#include "game/logic/campaign/impl/reading.hpp"

#include "persistence/persistence.hpp"
#include "simulation/variableholder.hpp"

class UtlLineTokeniser;
class VLLogRealm;

class VLLogWorldOfRealmsImpl
{
public:
    VLLogWorldOfRealmsImpl();
    explicit VLLogWorldOfRealmsImpl(PerConstructor);
    ~VLLogWorldOfRealmsImpl();
    VLLogWorldOfRealmsImpl(const VLLogWorldOfRealmsImpl&) = delete;
    VLLogWorldOfRealmsImpl& operator=(const VLLogWorldOfRealmsImpl&) = delete;

    void read(UtlLineTokeniser& tokeniser);

    SimVariableHolder realmVariables_;
    VLLogChildren<VLLogRealm> realms_;

    static const char* perClassName() { return "VLLogWorldOfRealmsImpl"; }
    friend void perWrite(PerOstream& out, const VLLogWorldOfRealmsImpl& world);
    friend void perRead(PerIstream& in, VLLogWorldOfRealmsImpl& world);
};
