#pragma once
// VLPhysRaceChanger: how a model's materials change for each race, built once per model name,
// race and upgrade level and kept for the whole run. Textures of the race maps are swapped for
// the race's variant; material colours near the reference hue (race code 0's colour) take the
// race's colour from the general data.

#include "game/data/race.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class VLPhysActor;
class VLPhysRaceChangerBody;
class W4dMaterialVariant;

class VLPhysRaceChanger
{
public:
    static VLPhysRaceChanger& instance();

    VLPhysRaceChanger(const VLPhysRaceChanger&) = delete;
    VLPhysRaceChanger& operator=(const VLPhysRaceChanger&) = delete;

    // The substitution of the actor's model for the race at the level; null for a race outside
    // 1 to 8, or a level other than the actor's upgrade level when the model was not built at it.
    const W4dMaterialVariant* substitution(const VLPhysActor& actor, VLPhysRace race, std::uint32_t level);
    // How many times a model's substitutions were built.
    std::size_t nBuilds() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysRaceChanger& changer);

private:
    VLPhysRaceChanger();
    ~VLPhysRaceChanger();

    std::unique_ptr<VLPhysRaceChangerBody> pBody_;
};
