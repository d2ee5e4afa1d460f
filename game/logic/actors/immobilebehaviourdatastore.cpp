/*
 * Fills a map of owned prototypes from the data file once, then answers lookups by name from it.
 */
#include "game/logic/actors/immobilebehaviourdatastore.hpp"

#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/orders/immobilebehaviours.hpp"

#include "system/pathname.hpp"

VLLogImmobileBehaviourDataStore& VLLogImmobileBehaviourDataStore::instance()
{
    static VLLogImmobileBehaviourDataStore store;
    return store;
}

VLLogImmobileBehaviourDataStore::VLLogImmobileBehaviourDataStore()
{
    // The reader is handed *this because a call to instance() from here would re-enter the
    // static's unfinished initialisation.
    vlLogReadImmobileBehaviours(*this, SysPathName("data/immobile_behaviours.dat"));
}
VLLogImmobileBehaviourDataStore::~VLLogImmobileBehaviourDataStore() = default;

bool VLLogImmobileBehaviourDataStore::hasBehaviour(const string& name) const
{
    return prototypes_.count(name) != 0;
}

const VLLogImmobileBehaviourData& VLLogImmobileBehaviourDataStore::behaviour(const string& name) const
{
    return *prototypes_.at(name);
}

void VLLogImmobileBehaviourDataStore::add(const string& name, VLLogImmobileBehaviourData* pData)
{
    // Owned before the emplace, so a duplicate name or a throwing insertion still deletes it.
    std::unique_ptr<VLLogImmobileBehaviourData> data(pData);
    prototypes_.emplace(name, std::move(data));
}

void VLLogImmobileBehaviourDataStore::remove(const string& name)
{
    // References from behaviour() to this prototype dangle afterwards; an unknown name changes
    // nothing.
    prototypes_.erase(name);
}

void VLLogImmobileBehaviourDataStore::clear()
{
    prototypes_.clear();
}
