#pragma once
// VLLogISpellAreaEffectDetonation: a spell's detonation that spreads as a growing circle (a sweep
// wave of the scenario's navigation space, stepped on world time) and reaches each actor once,
// when the circle meets it. With "AreaEffectHeight" above 0 only actors whose bounding box meets
// the slab from the detonation's height up by that much are reached. The space owns it from its
// making and deletes it once the circle has reached its final radius. Not saved.

#include "game/logic/spells/ispellctdptr.hpp"

#include "maths/point3d.hpp"
#include "navigation/sweepwaveowner.hpp"

#include <iosfwd>

class VLLogActor;

class VLLogISpellAreaEffectDetonation : public NavSweepWaveOwner
{
public:
    // From the start radius to the final radius at the growth per second, from the start time.
    VLLogISpellAreaEffectDetonation(const VLLogISpellCtdPtr& spell, const MexPoint3d& point, double startTime,
                                    float startRadius, float finalRadius, float growth);

    // An entity whose client data is no actor of the scenario is passed over.
    void entityReached(W4dEntity* pEntity) override;

    // Whether the actor's bounding box meets the slab of the height above the detonation point.
    bool meetsSlab(const VLLogActor& actor, float height) const;

    const MexPoint3d& point() const { return point_; }

    // "VLLogISpellAreaEffectDetonation <address> start", the wave, "... end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogISpellAreaEffectDetonation& detonation);

private:
    VLLogISpellCtdPtr spell_;
    MexPoint3d point_;
};
