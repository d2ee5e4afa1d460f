#pragma once
// The state every physical actor has: its entity, its upgrade counters, its race and the classes
// it had before each upgrade.

#include "containers/string.hpp"
#include "game/data/race.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class PerIstream;
class PerOstream;
class W4dEntity;

class VLPhysActorImpl
{
public:
    VLPhysActorImpl(W4dEntity* pEntity, VLPhysRace race);
    explicit VLPhysActorImpl(PerConstructor) {}

    static const char* perClassName() { return "VLPhysActorImpl"; }
    friend void perWrite(PerOstream& out, const VLPhysActorImpl& impl);
    friend void perRead(PerIstream& in, VLPhysActorImpl& impl);
    friend std::ostream& operator<<(std::ostream& out, const VLPhysActorImpl& impl);

    W4dEntity* pEntity = nullptr;
    // The level under which the race textures are cached; always equal to the index.
    std::uint32_t upgradeLevel = 0;
    std::uint32_t upgradeIndex = 0;
    VLPhysRace race = NO_RACE;
    // The classes by name, oldest first: a reload of the parameter data makes new class data.
    std::vector<string> classHistory;
};
