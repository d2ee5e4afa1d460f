#pragma once
// VLLogImmobileBehaviourDataStore: the behaviour prototypes of immobile actor classes by name
// (exact, case-sensitive names), made on first use, when "data/immobile_behaviours.dat" is read
// into it, and kept for the run. A name it lacks leaves an actor without a behaviour.

#include "containers/string.hpp"

#include <map>
#include <memory>

class VLLogImmobileBehaviourData;

class VLLogImmobileBehaviourDataStore
{
public:
    static VLLogImmobileBehaviourDataStore& instance();
    ~VLLogImmobileBehaviourDataStore();
    VLLogImmobileBehaviourDataStore(const VLLogImmobileBehaviourDataStore&) = delete;
    VLLogImmobileBehaviourDataStore& operator=(const VLLogImmobileBehaviourDataStore&) = delete;

    bool hasBehaviour(const string& name) const;
    // Only after hasBehaviour answered true.
    const VLLogImmobileBehaviourData& behaviour(const string& name) const;

    // Takes ownership; a name held already keeps its first prototype (the new one is deleted).
    void add(const string& name, VLLogImmobileBehaviourData* pData);
    void remove(const string& name);
    // Every prototype deleted (a test or harness reads another file in).
    void clear();

private:
    VLLogImmobileBehaviourDataStore();

    std::map<string, std::unique_ptr<VLLogImmobileBehaviourData>> prototypes_;
};
