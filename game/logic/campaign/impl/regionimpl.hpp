#pragma once
// The state of a region (region.hpp). Its variables belong to the world's realm variables.
//
// Saved under "VLLogRegionImpl": name, visible flag, display string id and description string id
// (signed long each), the four variables in the order scenario, visible, locked, complete
// (references: the holder comes first), the portal count (raw) and each portal through a pointer
// in name order. Reading deletes a second portal of one name, checks the count against the bytes
// left, and on failure keeps no portal.

#include "game/logic/campaign/impl/reading.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class SimMetaVariable;
class SimVariableHolder;
class UtlLineTokeniser;
class VLLogRegionPortal;

class VLLogRegionImpl
{
public:
    VLLogRegionImpl();
    explicit VLLogRegionImpl(PerConstructor);
    ~VLLogRegionImpl();
    VLLogRegionImpl(const VLLogRegionImpl&) = delete;
    VLLogRegionImpl& operator=(const VLLogRegionImpl&) = delete;

    bool read(UtlLineTokeniser& tokeniser, SimVariableHolder* pRealmVariables, const string& prefix);
    bool variablesHeldBy(const SimVariableHolder& holder) const;

    string name_;
    bool visible_ = false;
    std::int32_t displayStringId_ = 0;
    std::int32_t descriptionStringId_ = 0;
    SimMetaVariable* pScenario_ = nullptr;
    SimMetaVariable* pVisible_ = nullptr;
    SimMetaVariable* pLocked_ = nullptr;
    SimMetaVariable* pComplete_ = nullptr;
    VLLogChildren<VLLogRegionPortal> regionPortals_;

    static const char* perClassName() { return "VLLogRegionImpl"; }
    friend void perWrite(PerOstream& out, const VLLogRegionImpl& region);
    friend void perRead(PerIstream& in, VLLogRegionImpl& region);
};
