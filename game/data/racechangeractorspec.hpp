#pragma once
// The key of a race substitution: the model (the actor's entity name), the race and the upgrade
// level; ordered by race, then level, then name.

#include "containers/string.hpp"
#include "game/data/race.hpp"

#include <cstdint>
#include <iosfwd>

class VLPhysIRaceChangerActorSpec
{
public:
    VLPhysIRaceChangerActorSpec(const string& modelName, VLPhysRace race, std::int32_t upgradeLevel);

    const string& modelName() const { return modelName_; }
    VLPhysRace race() const { return race_; }
    std::int32_t upgradeLevel() const { return upgradeLevel_; }

    bool operator<(const VLPhysIRaceChangerActorSpec& other) const;
    bool operator==(const VLPhysIRaceChangerActorSpec& other) const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysIRaceChangerActorSpec& key);

private:
    string modelName_;
    VLPhysRace race_;
    std::int32_t upgradeLevel_;
};
