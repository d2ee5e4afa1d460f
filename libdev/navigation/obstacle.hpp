#pragma once
// NavObstacle: the handle through which the game logic owns an obstacle of a navigation space.
// The handle owns its body; tearing the space's grid down first deletes the body instead and
// clears the handle's pointer. The kinds differ only in the body they make, from a shape in the
// entity's frame placed by its global transform, standing on the space's terrain.

#include "containers/vector.hpp"
#include "maths/point2d.hpp"

#include <cstdint>

class MexTransform3d;
class NavManager;
class NavObstacleBody;
class W4dEntity;

class NavObstacle
{
public:
    virtual ~NavObstacle();

    NavObstacle(const NavObstacle&) = delete;
    NavObstacle& operator=(const NavObstacle&) = delete;

    // Null when no body could be made or the grid deleted it.
    NavObstacleBody* body() const { return pBody_; }

    void setEnabled(bool enabled);
    void setCutsRoutes(bool cutsRoutes);
    void setEntity(W4dEntity* pEntity);
    void clearEntity() { setEntity(nullptr); }
    void setLarge(bool large);
    void setOwnsHandle(bool owns);

    // The body is going away without the handle.
    void forgetBody() { pBody_ = nullptr; }

protected:
    NavObstacle() = default;
    void body(NavObstacleBody* pBody) { pBody_ = pBody; }

private:
    NavObstacleBody* pBody_ = nullptr;
};

class NavCircleObstacle : public NavObstacle
{
public:
    // x, y, radius, bottom and top in the entity's frame.
    NavCircleObstacle(NavManager& space, float x, float y, float radius, float bottom, float top,
                      const MexTransform3d& transform, std::uint32_t attributes);
};

class NavPolygonObstacle : public NavObstacle
{
public:
    // The outline is made counter-clockwise after the transform; a non-convex one makes no body
    // and is reported as a warning.
    NavPolygonObstacle(NavManager& space, const ctl_vector<MexPoint2d>& vertices, float bottom, float top,
                       const MexTransform3d& transform, std::uint32_t attributes);
};

class NavBarrierObstacle : public NavObstacle
{
public:
    // side 0 blocks both ways, 1 and 2 one way.
    NavBarrierObstacle(NavManager& space, const MexPoint2d& start, const MexPoint2d& end, std::int32_t side,
                       float bottom, float top, const MexTransform3d& transform, std::uint32_t attributes);
};
