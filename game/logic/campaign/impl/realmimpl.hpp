#pragma once
// The state of a realm (realm.hpp).
//
// Saved under "VLLogRealmImpl": name, display string id (signed long), models file, planet file,
// the realm portal count (raw) and each portal through a pointer, the region count (raw) and each
// region through a pointer, both in name order. The realm variables are not saved here.

#include "game/logic/campaign/impl/reading.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <cstdint>

class SimVariableHolder;
class UtlLineTokeniser;
class VLLogRealmPortal;
class VLLogRegion;

class VLLogRealmImpl
{
public:
    VLLogRealmImpl();
    explicit VLLogRealmImpl(PerConstructor);
    ~VLLogRealmImpl();
    VLLogRealmImpl(const VLLogRealmImpl&) = delete;
    VLLogRealmImpl& operator=(const VLLogRealmImpl&) = delete;

    bool read(UtlLineTokeniser& tokeniser, SimVariableHolder* pRealmVariables);
    bool variablesHeldBy(const SimVariableHolder& holder) const;
    bool hasRealmPortalOrRegion(const string& name) const;

    string name_;
    std::int32_t displayStringId_ = 0;
    SysPathName modelsFile_;
    SysPathName planetFile_;
    VLLogChildren<VLLogRealmPortal> realmPortals_;
    VLLogChildren<VLLogRegion> regions_;
    // Only while the realm's block is read.
    SimVariableHolder* pRealmVariables_ = nullptr;

    static const char* perClassName() { return "VLLogRealmImpl"; }
    friend void perWrite(PerOstream& out, const VLLogRealmImpl& realm);
    friend void perRead(PerIstream& in, VLLogRealmImpl& realm);

private:
    template <class Child>
    void readChild(UtlLineTokeniser& tokeniser, const char* keyword, VLLogChildren<Child>& children);
};
