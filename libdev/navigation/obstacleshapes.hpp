/*
 * Holds the geometry of each obstacle shape and answers one common set of questions about it, from
 * sweeps and tangents to overlaps, depths, distances and segment hits. Callers such as
 * NavObstacleTarget work through NavObstacleBody pointers and need not know the shape. The queries
 * are const, and several hand back results through reference parameters beside the returned value.
 * The circle and the barrier produce their box on request, while the polygon stores its own.
 */
#pragma once
// The three obstacle bodies: a circle, a convex polygon (counter-clockwise) and a barrier (a
// segment blocking both sides, or side 1 or 2 only). Each files itself in the grid over its
// bounding box and decides whether it is large.

#include "navigation/spacebody.hpp"

#include "maths/alignedbox2d.hpp"
#include "maths/convexpolygon2d.hpp"

class NavCircleObstacleBody : public NavObstacleBody
{
public:
    // NavObstacleTarget subtracts its entity's world z from a body's bottom() and top(), so it
    // reads them as world heights; height over the ground is a separate reading,
    // bottomAboveGround().
    NavCircleObstacleBody(float x, float y, float radius, NavManagerImpl* pSpace, NavObstacle* pHandle,
                          float groundHeight, float bottom, float top, std::uint32_t attributes);
    ~NavCircleObstacleBody() override;

    bool sweepContact(const NavSweptDisc& sweep, float& distance) const override;
    float tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                   MexVec2& direction2, float& length2) const override;
    void awayDirection(const MexPoint2d& point, MexVec2& direction) const override;
    bool crossesSegment(NavSegment& segment) const override;
    bool exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                      float& distance) const override;
    void appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const override;
    bool overlapsBox(const MexAlignedBox2d& box) const override;
    bool overlapsCircle(const MexCircle2d& circle) const override;
    // The reference is to a member, so it must not be kept beyond the life of the body.
    const MexPoint2d& anchor() const override { return centre_; }
    void print(std::ostream& out) const override;
    bool depthInside(const MexPoint2d& point, float& depth) const override;
    // NavObstacleTarget reads entry and leave only after a true result. It then compares them
    // between bodies, so each shape has to measure them along the segment in the same way.
    bool hitBySegment(const MexLine3d& segment, float& entry, float& leave) const override;
    // NavObstacleTarget passes its reach as nearEnough and keeps the smallest result, so the
    // shapes must all answer in squared units: bodies 3 and 4 away give 9 and 16, and 9 wins.
    float sqrDistance(const MexPoint2d& point, float nearEnough) const override;
    W4dEntity* makeDisplay() const override;

    float radius() const { return radius_; }

private:
    // The bounding box of a circle at (5, 5) with radius 2 runs from (3, 3) to (7, 7).
    MexAlignedBox2d box() const;

    MexPoint2d centre_;
    float radius_;
};

class NavPolygonObstacleBody : public NavObstacleBody
{
public:
    NavPolygonObstacleBody(const ctl_vector<MexPoint2d>& vertices, NavManagerImpl* pSpace, NavObstacle* pHandle,
                           float groundHeight, float bottom, float top, std::uint32_t attributes);
    ~NavPolygonObstacleBody() override;

    bool sweepContact(const NavSweptDisc& sweep, float& distance) const override;
    float tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                   MexVec2& direction2, float& length2) const override;
    void awayDirection(const MexPoint2d& point, MexVec2& direction) const override;
    bool crossesSegment(NavSegment& segment) const override;
    bool exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                      float& distance) const override;
    void appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const override;
    bool overlapsBox(const MexAlignedBox2d& box) const override;
    bool overlapsCircle(const MexCircle2d& circle) const override;
    const MexPoint2d& anchor() const override { return centre_; }
    void print(std::ostream& out) const override;
    bool depthInside(const MexPoint2d& point, float& depth) const override;
    bool hitBySegment(const MexLine3d& segment, float& entry, float& leave) const override;
    float sqrDistance(const MexPoint2d& point, float nearEnough) const override;
    W4dEntity* makeDisplay() const override;

    const MexConvexPolygon2d& polygon() const { return polygon_; }
    float boundingRadius() const { return boundingRadius_; }

private:
    // Members are initialised in the order declared here, so the centre and the box can be derived
    // from polygon_ in an initialiser list, but not the other way round.
    MexConvexPolygon2d polygon_;
    MexPoint2d centre_;
    MexAlignedBox2d box_;
    float boundingRadius_ = 0.0f;
};

class NavBarrierObstacleBody : public NavObstacleBody
{
public:
    NavBarrierObstacleBody(const MexPoint2d& start, const MexPoint2d& end, std::int32_t side, NavManagerImpl* pSpace,
                           NavObstacle* pHandle, float groundHeight, float bottom, float top,
                           std::uint32_t attributes);
    ~NavBarrierObstacleBody() override;

    bool sweepContact(const NavSweptDisc& sweep, float& distance) const override;
    float tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                   MexVec2& direction2, float& length2) const override;
    void awayDirection(const MexPoint2d& point, MexVec2& direction) const override;
    bool crossesSegment(NavSegment& segment) const override;
    bool exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                      float& distance) const override;
    void appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const override;
    bool overlapsBox(const MexAlignedBox2d& box) const override;
    bool overlapsCircle(const MexCircle2d& circle) const override;
    // The anchor is one end, not the middle: for a barrier from (0, 0) to (10, 0) it lies 5 from
    // the midpoint.
    const MexPoint2d& anchor() const override { return start_; }
    void print(std::ostream& out) const override;
    bool depthInside(const MexPoint2d& point, float& depth) const override;
    bool hitBySegment(const MexLine3d& segment, float& entry, float& leave) const override;
    float sqrDistance(const MexPoint2d& point, float nearEnough) const override;
    W4dEntity* makeDisplay() const override;

    std::int32_t side() const { return side_; }

private:
    MexAlignedBox2d box() const;

    MexPoint2d start_;
    MexPoint2d end_;
    // Declared after both ends, so an initialiser list may derive it from them; ends at (1, 1) and
    // (4, 5) are 5 apart.
    float length_;
    MexVec2 direction_;
    std::int32_t side_;
};
