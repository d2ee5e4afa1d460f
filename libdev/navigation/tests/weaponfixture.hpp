#pragma once
// What the projectile and sweep-wave tests share: flat ground at height 0 with one domain over
// x >= 0 (none west of it), a space over it, a frame step that advances the world clock, and
// creatures: mobile actors whose entities carry a subject.

#include "navigation/tests/navfixture.hpp"

#include "navigation/mobileactor.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "world/domain.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/subject.hpp"

#include <memory>

namespace navtest
{
class FlatGround : public PlaneTerrain
{
public:
    explicit FlatGround(W4dDomain* pDomain)
        : PlaneTerrain(MexAlignedBox2d(-50.0f, -50.0f, 50.0f, 50.0f)), pDomain_(pDomain)
    {
    }
    W4dDomain* domainAt(const MexPoint3d& point) const override { return point.x() >= 0.0f ? pDomain_ : nullptr; }
    // Meets the ground where the segment passes from above 0 to below it.
    bool intersectGround(const MexLine3d& line, float& distance) const override
    {
        const float z1 = line.end1().z();
        const float z2 = line.end2().z();
        if (!(z1 >= 0.0f && z2 < 0.0f))
            return false;
        distance = z1 / (z1 - z2) * line.length();
        return true;
    }
    float groundHeightAndNormal(float, float, MexVec3& normal) const override
    {
        normal = MexVec3(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    float groundHeight(float, float) const override { return 0.0f; }

private:
    W4dDomain* pDomain_;
};

// The root and its domain outlive the space, whose projectiles live in the domain.
struct WeaponWorld
{
    WeaponWorld()
        : pDomain(new W4dDomain(&root, MexTransform3d(MexPoint3d(5.0f, 0.0f, 0.0f)))),
          pSpace(std::make_unique<NavManager>(new FlatGround(pDomain), new SeeAll, 10.0f, false))
    {
        // The simulation clock publishes its own time when first made: make it before the
        // frames set the world time.
        SimManager::instance();
        W4dManager::instance().setTime(0.0);
    }

    // One frame at world time t.
    void frame(double t) const
    {
        W4dManager::instance().setTime(t);
        W4dManager::instance().render();
        pSpace->update();
    }

    W4dRoot root{1};
    W4dDomain* pDomain;
    std::unique_ptr<NavManager> pSpace;
};

// A mobile actor 2 high of clearance 0.5 standing at (x, y, 0), its entity's subject (which owns
// the entity) carrying the client data; the actor leaves the space before the subject goes.
struct Creature
{
    Creature(WeaponWorld& world, float x, float y, std::int32_t race, std::uint32_t clientData)
        : pEntity(new W4dEntity(&world.root, MexTransform3d(MexPoint3d(x, y, 0.0f)))),
          pSubject(std::make_unique<W4dSubject>(pEntity)),
          pActor(std::make_unique<NavMobileActor>(pEntity, *world.pSpace, false, race))
    {
        pSubject->clientData(clientData);
        pActor->setHeight(2.0f);
    }

    W4dEntity* pEntity;
    std::unique_ptr<W4dSubject> pSubject;
    std::unique_ptr<NavMobileActor> pActor;
};
} // namespace navtest
