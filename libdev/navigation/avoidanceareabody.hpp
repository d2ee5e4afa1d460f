#pragma once
// NavAvoidanceAreaBody: a vertical cylinder on the terrain that mobile actors keep out of without
// it being solid: it closes no beacon arc, stops no line test, is never passable and never
// large. It applies to an actor unless its exemption filter accepts the actor, the actor's
// destination (as a circle of its clearance) overlaps it, or the actor flies high above it.
// Filed in the space's avoidance list and the grid while registered; owned by its handle.

#include "navigation/spacebody.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"

class NavAvoidanceArea;
class NavRaceFilter;

class NavAvoidanceAreaBody : public NavSpaceBody
{
public:
    static constexpr double neverExpires = 1000000.0;

    NavAvoidanceAreaBody(NavManagerImpl* pSpace, NavAvoidanceArea* pHandle, const MexPoint2d& centre, float radius,
                         float height, float weight);
    ~NavAvoidanceAreaBody() override;

    const W4dEntity* entity() const override { return nullptr; }
    W4dEntity* entity() override { return nullptr; }
    float bottom() const override { return groundHeight_; }
    float top() const override { return groundHeight_ + height_; }
    float bottomAboveGround() const override { return 0.0f; }
    float topAboveGround() const override { return height_; }
    bool sweepContact(const NavSweptDisc& sweep, float& distance) const override;
    float tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                   MexVec2& direction2, float& length2) const override;
    void awayDirection(const MexPoint2d& point, MexVec2& direction) const override;
    bool crossesSegment(NavSegment& /*segment*/) const override { return false; }
    bool exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                      float& distance) const override;
    // The eight-sided ring that keeps detour nodes at least the clearance from the disc; the
    // margin is not used.
    void appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const override;
    bool overlapsBox(const MexAlignedBox2d& box) const override;
    bool overlapsCircle(const MexCircle2d& circle) const override;
    bool isPassableFor(std::uint32_t /*attributes*/) const override { return false; }
    bool asMobileActor(NavMobileActorImpl*& /*pActor*/) const override { return false; }
    bool isLarge() const override { return false; }
    const MexPoint2d& anchor() const override { return centre_; }
    void print(std::ostream& out) const override;

    // Whether the area keeps the actor out on its way to the destination.
    bool applies(const NavMobileActorImpl& actor, const MexPoint2d& destination) const;
    // The outline vertex an actor at its position should steer to on its way to target to pass
    // the area on its own side, with the vertex after it in pNext; target (and no next) when
    // there is none.
    MexPoint2d detourVertex(const NavMobileActorImpl& actor, const MexPoint2d& target,
                            const MexPoint2d*& pNext) const;

    const MexPoint2d& centre() const { return centre_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    float groundHeight() const { return groundHeight_; }
    float weight() const { return weight_; }
    const ctl_vector<MexPoint2d>& outline() const { return outline_; }
    void setExemption(const CtlCountedPtr<NavRaceFilter>& exemption) { exemption_ = exemption; }
    double expiryTime() const { return expiryTime_; }
    void setExpiryTime(double time) { expiryTime_ = time; }
    NavAvoidanceArea* handle() const { return pHandle_; }

private:
    MexAlignedBox2d box() const;

    MexPoint2d centre_;
    float radius_;
    float height_;
    float groundHeight_;
    float weight_;
    CtlCountedPtr<NavRaceFilter> exemption_;
    NavAvoidanceArea* pHandle_;
    ctl_vector<MexPoint2d> outline_;
    bool registered_ = true;
    double expiryTime_ = neverExpires;
};
