#pragma once
// Mobile actors on a space for the tests: each stands on an entity of its own under one root,
// with a client data of its own; the space, the actors and the root go in the right order.

#include "navigation/tests/navfixture.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <memory>
#include <vector>

namespace navtest
{
// Ground height 0 over the box.
class FlatTerrain : public PlaneTerrain
{
public:
    explicit FlatTerrain(const MexAlignedBox2d& box = MexAlignedBox2d(0.0f, 0.0f, 400.0f, 400.0f)) : PlaneTerrain(box)
    {
    }
    float groundHeightAndNormal(float, float, MexVec3& normal) const override
    {
        normal.set(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    float groundHeight(float, float) const override { return 0.0f; }
};

struct ActorWorld
{
    explicit ActorWorld(std::unique_ptr<NavManager> space = makeSpace()) : pSpace(std::move(space)) {}
    ~ActorWorld()
    {
        actors.clear();
        pSpace.reset();
    }

    // At (x, y, z) facing along x, client data given (default: its number from 1).
    NavMobileActor& add(float x, float y, std::int32_t race = 0, std::uint32_t clientData = 0, float z = 0.0f)
    {
        return addPlaced(MexTransform3d(MexPoint3d(x, y, z)), race, clientData);
    }

    NavMobileActor& addPlaced(const MexTransform3d& placed, std::int32_t race = 0, std::uint32_t clientData = 0)
    {
        auto* pEntity = new W4dEntity(&root, placed);
        pEntity->clientData(clientData != 0 ? clientData : static_cast<std::uint32_t>(actors.size() + 1));
        actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, race));
        return *actors.back();
    }

    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
};
} // namespace navtest
