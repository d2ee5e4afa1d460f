#pragma once
// A model's two-dimensional navigation data: obstacles (circles, barriers, convex polygons, each
// with a height range, attribute mask and importance) and beacon graphs (beacons joined by arcs).
// The entity only keeps it, shares it between copies and stores it; a W4dSpaceVisitor is handed
// the items one by one, in the order they were added.
//
// Importance: 0 not given, 1 major, 2 minor. Open side of a barrier: 0 not given, 1 left, 2 right.

#include "containers/vector.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>

class PerIstream;
class PerOstream;
class W4dEntity;
class W4dSpaceDataImpl;
class W4dSpaceVisitor;

class W4dSpaceItem
{
public:
    virtual ~W4dSpaceItem() = default;
    virtual void visit(W4dSpaceVisitor& visitor) = 0;

    static const char* perClassName() { return "W4dSpaceItem"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;
    friend void perWrite(PerOstream&, const W4dSpaceItem&) {}
    friend void perRead(PerIstream&, W4dSpaceItem&) {}

protected:
    W4dSpaceItem() = default;
    W4dSpaceItem(const W4dSpaceItem&) = default;
    W4dSpaceItem& operator=(const W4dSpaceItem&) = default;
};

#define VL2_W4D_SPACE_ITEM(NAME)                                                                                     \
public:                                                                                                              \
    using PerBase = W4dSpaceItem;                                                                                    \
    explicit NAME(PerConstructor) {}                                                                                 \
    void visit(W4dSpaceVisitor& visitor) override;                                                                   \
    static const char* perClassName() { return #NAME; }                                                              \
    const char* perMostDerivedClassName() const override { return perClassName(); }                                  \
    const void* perMostDerivedAddress() const override { return this; }                                              \
    friend void perWrite(PerOstream&, const NAME&);                                                                  \
    friend void perRead(PerIstream&, NAME&);

class W4dSpaceBeacon : public W4dSpaceItem
{
    VL2_W4D_SPACE_ITEM(W4dSpaceBeacon)
    W4dSpaceBeacon(const MexPoint2d& position, float radius) : position_(position), radius_(radius) {}

    const MexPoint2d& position() const { return position_; }
    float radius() const { return radius_; }
    // What the last visitor returned for the beacon; 0 when made or read.
    std::uint32_t id() const { return id_; }

private:
    MexPoint2d position_;
    float radius_ = 0.0f;
    std::uint32_t id_ = 0;
};

class W4dSpaceArc : public W4dSpaceItem
{
    VL2_W4D_SPACE_ITEM(W4dSpaceArc)
    // The beacons are not owned; they belong to the same space data.
    W4dSpaceArc(W4dSpaceBeacon* pFrom, W4dSpaceBeacon* pTo, std::int32_t oneWay)
        : pFrom_(pFrom), pTo_(pTo), oneWay_(oneWay)
    {
    }

    const W4dSpaceBeacon& from() const { return *pFrom_; }
    const W4dSpaceBeacon& to() const { return *pTo_; }
    std::int32_t oneWay() const { return oneWay_; }

private:
    W4dSpaceBeacon* pFrom_ = nullptr;
    W4dSpaceBeacon* pTo_ = nullptr;
    std::int32_t oneWay_ = 0;
};

class W4dSpaceCircleObstacle : public W4dSpaceItem
{
    VL2_W4D_SPACE_ITEM(W4dSpaceCircleObstacle)
    W4dSpaceCircleObstacle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                           std::int32_t importance)
        : circle_(circle), minHeight_(minHeight), maxHeight_(maxHeight), mask_(mask), importance_(importance)
    {
    }

    const MexCircle2d& circle() const { return circle_; }

private:
    MexCircle2d circle_;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
    std::uint32_t mask_ = 0;
    std::int32_t importance_ = 0;
};

class W4dSpaceBarrierObstacle : public W4dSpaceItem
{
    VL2_W4D_SPACE_ITEM(W4dSpaceBarrierObstacle)
    W4dSpaceBarrierObstacle(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide, float minHeight,
                            float maxHeight, std::uint32_t mask, std::int32_t importance)
        : from_(from), to_(to), openSide_(openSide), minHeight_(minHeight), maxHeight_(maxHeight), mask_(mask),
          importance_(importance)
    {
    }

private:
    MexPoint2d from_;
    MexPoint2d to_;
    std::int32_t openSide_ = 0;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
    std::uint32_t mask_ = 0;
    std::int32_t importance_ = 0;
};

class W4dSpacePolygonObstacle : public W4dSpaceItem
{
    VL2_W4D_SPACE_ITEM(W4dSpacePolygonObstacle)
    using Points = ctl_vector<MexPoint2d>;
    // Copies the vertices: a convex polygon, in order.
    W4dSpacePolygonObstacle(const Points& vertices, float minHeight, float maxHeight, std::uint32_t mask,
                            std::int32_t importance)
        : vertices_(vertices), minHeight_(minHeight), maxHeight_(maxHeight), mask_(mask), importance_(importance)
    {
    }

    const Points& vertices() const { return vertices_; }

private:
    Points vertices_;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
    std::uint32_t mask_ = 0;
    std::int32_t importance_ = 0;
};

#undef VL2_W4D_SPACE_ITEM

class W4dSpaceData
{
public:
    W4dSpaceData();
    explicit W4dSpaceData(PerConstructor);
    ~W4dSpaceData();
    W4dSpaceData(const W4dSpaceData&) = delete;
    W4dSpaceData& operator=(const W4dSpaceData&) = delete;

    // Appends the item and takes it over.
    void add(W4dSpaceItem* pItem);
    // Hands every item to the visitor, in the order they were added.
    void visit(W4dSpaceVisitor& visitor);
    std::size_t nItems() const;

    static const char* perClassName() { return "W4dSpaceData"; }
    friend void perWrite(PerOstream&, const W4dSpaceData&);
    friend void perRead(PerIstream&, W4dSpaceData&);

private:
    W4dSpaceDataImpl* pImpl_ = nullptr;
};

// What the items are handed to; every operation does nothing in the base.
class W4dSpaceVisitor
{
public:
    using Points = ctl_vector<MexPoint2d>;

    virtual ~W4dSpaceVisitor() = default;
    virtual void circle(const MexCircle2d&, float /*minHeight*/, float /*maxHeight*/, std::uint32_t /*mask*/,
                        std::int32_t /*importance*/)
    {
    }
    virtual void barrier(const MexPoint2d&, const MexPoint2d&, std::int32_t /*openSide*/, float /*minHeight*/,
                         float /*maxHeight*/, std::uint32_t /*mask*/, std::int32_t /*importance*/)
    {
    }
    virtual void polygon(const Points&, float /*minHeight*/, float /*maxHeight*/, std::uint32_t /*mask*/,
                         std::int32_t /*importance*/)
    {
    }
    // The id kept by the beacon and handed to the arcs that join it.
    virtual std::uint32_t beacon(const MexPoint2d&, float /*radius*/) { return 0; }
    virtual void arc(std::uint32_t /*fromId*/, std::uint32_t /*toId*/, std::int32_t /*oneWay*/) {}

    // Visits the entity's space data, when it has any.
    void visitEntity(W4dEntity& entity);
};
