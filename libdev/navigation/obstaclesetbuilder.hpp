#pragma once
// NavObstacleSetBuilder: makes the obstacles of an entity's navigation space data, placed by the
// entity's global transform, and hands them back as one holder.

#include "containers/pvector.hpp"
#include "world/spacedata.hpp"

class NavManager;
class NavObstacle;
class NavObstacleHolder;
class W4dEntity;

class NavObstacleSetBuilder : private W4dSpaceVisitor
{
public:
    NavObstacleSetBuilder();
    ~NavObstacleSetBuilder() override;

    NavObstacleSetBuilder(const NavObstacleSetBuilder&) = delete;
    NavObstacleSetBuilder& operator=(const NavObstacleSetBuilder&) = delete;

    // A circle, barrier or polygon item each makes an obstacle whose entity is the entity;
    // beacons and arcs make none. Importance 0 keeps the shape's own large decision, 1 makes it
    // large and any other value not. A polygon that is not convex makes none (a warning is
    // reported). Null when nothing was made, a single holder for one obstacle, else a group;
    // the caller owns it.
    NavObstacleHolder* make(W4dEntity& entity, NavManager& space);

private:
    void circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                std::int32_t importance) override;
    void barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide, float minHeight, float maxHeight,
                 std::uint32_t mask, std::int32_t importance) override;
    void polygon(const Points& vertices, float minHeight, float maxHeight, std::uint32_t mask,
                 std::int32_t importance) override;

    // Keeps the handle when it has a body, else deletes it.
    void add(NavObstacle* pObstacle, std::int32_t importance);

    W4dEntity* pEntity_ = nullptr;
    NavManager* pSpace_ = nullptr;
    ctl_pvector<NavObstacle> obstacles_;
};
