#pragma once
// The state of a realm portal (realmportal.hpp). Its variable belongs to the world's realm
// variables.
//
// Saved under "VLLogRealmPortalImpl": name, visible flag, destination realm, destination realm
// portal, the variable (a reference: the holder comes first), trigger distance (float).

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

class SimMetaVariable;
class SimVariableHolder;
class UtlLineTokeniser;

class VLLogRealmPortalImpl
{
public:
    VLLogRealmPortalImpl() = default;
    explicit VLLogRealmPortalImpl(PerConstructor) {}

    bool read(UtlLineTokeniser& tokeniser, SimVariableHolder* pRealmVariables, const string& prefix);
    bool variablesHeldBy(const SimVariableHolder& holder) const;

    string name_;
    bool visible_ = false;
    string destinationRealm_;
    string destinationRealmPortal_;
    SimMetaVariable* pVisibleVariable_ = nullptr;
    float triggerDistance_ = 0.0f;

    static const char* perClassName() { return "VLLogRealmPortalImpl"; }
    friend void perWrite(PerOstream& out, const VLLogRealmPortalImpl& portal);
    friend void perRead(PerIstream& in, VLLogRealmPortalImpl& portal);
};
