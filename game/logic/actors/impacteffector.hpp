#pragma once
// VLLogImpactEffector: what happens where a projectile's flight ends, decided for many
// projectiles by one object, shared through counted pointers: it deals the damage or starts the
// spell's effect and answers how long the projectile's model stays in the world afterwards.
//
// Saved under "VLLogImpactEffector" (abstract, read through an abstract pointer): nothing of its
// own; each kind writes this part first.

#include "persistence/persistence.hpp"

#include <iosfwd>

class MexTransform3d;
class VLLogProjectile;
class W4dEntity;

class VLLogImpactEffector
{
public:
    VLLogImpactEffector() = default;
    explicit VLLogImpactEffector(PerConstructor) {}
    virtual ~VLLogImpactEffector() = default;

    VLLogImpactEffector(const VLLogImpactEffector&) = delete;
    VLLogImpactEffector& operator=(const VLLogImpactEffector&) = delete;

    // Each answers the seconds the projectile's entity stays before it is deleted (0.0: none).
    // The flight ended without meeting anything.
    virtual double flightEnded(VLLogProjectile* pProjectile, const MexTransform3d& transform) = 0;
    virtual double hitGround(VLLogProjectile* pProjectile, const MexTransform3d& transform) = 0;
    virtual double hitEntity(VLLogProjectile* pProjectile, const MexTransform3d& transform, W4dEntity* pEntity) = 0;
    virtual const char* className() const { return "VLLogImpactEffector"; }

    static const char* perClassName() { return "VLLogImpactEffector"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream&, const VLLogImpactEffector&) {}
    friend void perRead(PerIstream&, VLLogImpactEffector&) {}
};

// "VLLogImpactEffector <address> start", then the same with " end".
std::ostream& operator<<(std::ostream& out, const VLLogImpactEffector& effector);
