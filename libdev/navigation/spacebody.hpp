#pragma once
// NavSpaceBody: what the navigation grid holds (mobile actors, obstacles, avoidance areas), with
// the geometric questions that the planners and the space's queries ask of every one of them.
// NavObstacleBody: a static shape standing on the terrain with a band of height, owned by its
// NavObstacle handle and reference-counted by the grid cells that hold it.

#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class MexAlignedBox2d;
class MexLine3d;
class MexPoint3d;
class NavGridCell;
class NavManagerImpl;
class NavMobileActorImpl;
class NavObstacle;
class W4dEntity;

// A disc moving from origin along a unit direction for a length, with the circle around its path.
struct NavSweptDisc
{
    NavSweptDisc(const MexPoint2d& origin, const MexVec2& direction, float length, float radius);

    // After origin, direction or length changed.
    void refreshBounds();

    MexPoint2d origin;
    MexVec2 direction;
    float length;
    float radius;
    MexCircle2d bounds;
    // Taken off the interaction clearance of a mobile actor swept against.
    float margin = 0.0f;
    // False asks mobile actors for their interaction clearance.
    bool plainClearance = true;
};

// A segment with its length, computed when first needed (0: not yet).
struct NavSegment
{
    MexPoint2d start;
    MexPoint2d end;
    float length = 0.0f;
    float ensureLength();
};

class NavSpaceBody
{
public:
    explicit NavSpaceBody(NavManagerImpl* pSpace);
    virtual ~NavSpaceBody();

    NavSpaceBody(const NavSpaceBody&) = delete;
    NavSpaceBody& operator=(const NavSpaceBody&) = delete;

    virtual const W4dEntity* entity() const = 0;
    virtual W4dEntity* entity() = 0;
    virtual float bottom() const = 0;
    virtual float top() const = 0;
    virtual float bottomAboveGround() const = 0;
    virtual float topAboveGround() const = 0;
    // Travel to first contact of the swept disc with the footprint (0 when overlapping at the start).
    virtual bool sweepContact(const NavSweptDisc& sweep, float& distance) const = 0;
    // Tangents from a disc of the clearance at position to the footprint grown by it; the depth
    // the disc reaches into the footprint, never below 0.
    virtual float tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                           MexVec2& direction2, float& length2) const = 0;
    // The same for a mobile actor, with its interaction clearance when asked: the tangents from
    // a disc of that clearance at its position.
    virtual float tangentsFor(const NavMobileActorImpl& actor, bool useInteractionClearance, MexVec2& direction1,
                              float& length1, MexVec2& direction2, float& length2) const;
    virtual void awayDirection(const MexPoint2d& point, MexVec2& direction) const = 0;
    virtual bool crossesSegment(NavSegment& segment) const = 0;
    virtual bool exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                              float& distance) const = 0;
    virtual void appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const = 0;
    virtual bool overlapsBox(const MexAlignedBox2d& box) const = 0;
    virtual bool overlapsCircle(const MexCircle2d& circle) const = 0;
    virtual bool isPassableFor(std::uint32_t attributes) const = 0;
    virtual bool asMobileActor(NavMobileActorImpl*& pActor) const = 0;
    virtual bool isLarge() const = 0;
    virtual const MexPoint2d& anchor() const = 0;
    virtual void print(std::ostream& out) const = 0;

    NavManagerImpl* space() const { return pSpace_; }
    std::uint32_t serial() const { return serial_; }
    std::uint32_t queryStamp() const { return queryStamp_; }
    void queryStamp(std::uint32_t stamp) { queryStamp_ = stamp; }
    std::uint32_t searchMark() const { return searchMark_; }
    void searchMark(std::uint32_t mark) { searchMark_ = mark; }
    // A local planner's index of the body in the list it gathered under the stamp.
    std::uint32_t gatherStamp() const { return gatherStamp_; }
    std::uint32_t gatherSlot() const { return gatherSlot_; }
    void gatherSlot(std::uint32_t stamp, std::uint32_t slot)
    {
        gatherStamp_ = stamp;
        gatherSlot_ = slot;
    }
    std::uint32_t plannerCount() const { return plannerCount_; }
    void addPlanner() { ++plannerCount_; }
    void removePlanner() { --plannerCount_; }

private:
    NavManagerImpl* pSpace_;
    std::uint32_t serial_;
    std::uint32_t queryStamp_ = 0;
    std::uint32_t searchMark_ = 0;
    std::uint32_t plannerCount_ = 0;
    std::uint32_t gatherStamp_ = 0;
    std::uint32_t gatherSlot_ = 0;
};

class NavObstacleBody : public NavSpaceBody
{
public:
    // Takes the interior bit out of attributes (remembered in interior()).
    NavObstacleBody(NavManagerImpl* pSpace, NavObstacle* pHandle, float groundHeight, float bottom, float top,
                    std::uint32_t attributes);
    ~NavObstacleBody() override;

    const W4dEntity* entity() const override { return pEntity_; }
    W4dEntity* entity() override { return pEntity_; }
    float bottom() const override { return groundHeight_ + bottom_; }
    float top() const override { return groundHeight_ + top_; }
    float bottomAboveGround() const override { return bottom_; }
    float topAboveGround() const override { return top_; }
    bool isPassableFor(std::uint32_t attributes) const override;
    bool asMobileActor(NavMobileActorImpl*& pActor) const override;
    bool isLarge() const override { return large_ != 0 || cutsRoutes_ != 0; }

    virtual bool depthInside(const MexPoint2d& point, float& depth) const = 0;
    // Distances along the 3D segment at which it enters and leaves the volume between bottom()
    // and top() over the footprint.
    virtual bool hitBySegment(const MexLine3d& segment, float& entry, float& leave) const = 0;
    virtual float sqrDistance(const MexPoint2d& point, float nearEnough) const = 0;
    // A new entity drawing the footprint for debugging, in the terrain's domain at the anchor
    // (none when the terrain has no domain there).
    virtual W4dEntity* makeDisplay() const = 0;

    // 2 below the lower face, 1 above the upper one, 3 outside the footprint; else 0 with the depth.
    int containment(const MexPoint3d& point, float& depth) const;

    float groundHeight() const { return groundHeight_; }
    std::uint32_t attributes() const { return attributes_; }
    NavObstacle* handle() const { return pHandle_; }
    std::uint32_t cellCount() const { return cellCount_; }
    bool large() const { return large_ != 0; }
    void large(bool flag) { large_ = flag ? 1 : 0; }
    bool enabled() const { return enabled_ != 0; }
    void enabled(bool flag) { enabled_ = flag ? 1 : 0; }
    bool cutsRoutes() const { return cutsRoutes_ != 0; }
    void cutsRoutes(bool flag) { cutsRoutes_ = flag ? 1 : 0; }
    bool interior() const { return interior_ != 0; }
    bool ownsHandle() const { return ownsHandle_ != 0; }
    void ownsHandle(bool flag) { ownsHandle_ = flag ? 1 : 0; }
    void setEntity(W4dEntity* pEntity) { pEntity_ = pEntity; }
    // The handle forgets the body (it is being deleted by its handle).
    void forgetHandle() { pHandle_ = nullptr; }

    // A grid cell at teardown lets go of the body: the last reference deletes it, and with
    // ownsHandle its handle (whose pointers are cleared either way).
    static void releaseFromCell(NavObstacleBody* pBody);

protected:
    void addToGrid(const MexAlignedBox2d& box);
    void removeFromGrid(const MexAlignedBox2d& box);

private:
    void markCoverStaleIfNeeded() const;

    float groundHeight_;
    float bottom_;
    float top_;
    std::uint32_t attributes_;
    NavObstacle* pHandle_;
    W4dEntity* pEntity_ = nullptr;
    std::uint32_t cellCount_ = 0;
    std::uint8_t large_ = 1;
    std::uint8_t enabled_ = 1;
    std::uint8_t cutsRoutes_ = 0;
    std::uint8_t interior_ = 0;
    std::uint8_t ownsHandle_ = 0;
};

std::ostream& operator<<(std::ostream& out, const NavSpaceBody& body);
