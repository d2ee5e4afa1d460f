/*
 * Moves an object through keyframes, with a constant acceleration between them and angles that
 * change linearly. transform() finds the segment for a time, has setUpSegment cache that segment's
 * start velocity, start angles and angle change if it is not the current one, and evaluates the
 * motion from these. mend() makes the lists fit to be indexed, both on construction and after
 * reading. The cache is saved with the plan.
 */
#include "motion/acceleratetumbleplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

class PhysAccelerateTumblePlanImpl
{
public:
    PhysAccelerateTumblePlanImpl() = default;
    explicit PhysAccelerateTumblePlanImpl(PerConstructor) {}

    // times_ holds the end of each segment, so with times 2 and 5 segment 1 starts at 2 and lasts
    // 3.
    double segmentStart(std::uint32_t i) const { return i == 0 ? 0.0 : (*times_)[i - 1]; }
    double segmentTime(std::uint32_t i) const { return (*times_)[i] - segmentStart(i); }

    void setUpSegment(std::uint32_t i)
    {
        const PhysEulerTransform3d& from = (*keyframes_)[i];
        const PhysEulerTransform3d& to = (*keyframes_)[i + 1];
        const double d = segmentTime(i);
        // So that the acceleration carries the object from one keyframe's position to the next.
        const auto start = [&](float p, float q, float a) {
            // Solves q = p + v·d + a·d²/2 for v: from 0 to 10 with a = 2 and d = 2 gives (10 - 4)
            // / 2 = 3. A segment without duration gets 0, as there is nothing to divide by.
            return d == 0.0 ? 0.0f : static_cast<float>((q - p - 0.5 * a * d * d) / d);
        };
        startVelocity_.set(start(from.position().x(), to.position().x(), acceleration_.x()),
                           start(from.position().y(), to.position().y(), acceleration_.y()),
                           start(from.position().z(), to.position().z(), acceleration_.z()));
        startAngles_ = from.orientation();
        const MexEulerAngles& a = from.orientation();
        const MexEulerAngles& b = to.orientation();
        angleChange_ = MexEulerAngles(b.azimuth() - a.azimuth(), b.elevation() - a.elevation(), b.roll() - a.roll());
        currentSegment_ = i;
    }

    // A damaged or empty list holds the identity.
    bool mend()
    {
        if (keyframes_.isSet() && times_.isSet() && !times_->empty() && keyframes_->size() == times_->size() + 1)
        {
            // An index within range keeps the cached values that were read with it; one out of
            // range would index past the lists, so the first segment is set up instead.
            if (currentSegment_ >= times_->size())
                setUpSegment(0);
            return false;
        }
        // New lists are made instead of changing the old ones, which other counted pointers may
        // share.
        keyframes_ = PhysAccelerateTumblePlan::Keyframes(new ctl_vector<PhysEulerTransform3d>(2));
        times_ = PhysAccelerateTumblePlan::Times(new ctl_vector<float>(1, 0.0f));
        setUpSegment(0);
        return true;
    }

    static const char* perClassName() { return "PhysAccelerateTumblePlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysAccelerateTumblePlanImpl& impl)
    {
        out << impl.keyframes_ << impl.times_ << impl.acceleration_ << impl.currentSegment_ << impl.angleChange_
            << impl.startAngles_ << impl.startVelocity_;
    }
    friend void perRead(PerIstream& in, PhysAccelerateTumblePlanImpl& impl)
    {
        in >> impl.keyframes_ >> impl.times_ >> impl.acceleration_ >> impl.currentSegment_ >> impl.angleChange_ >>
            impl.startAngles_ >> impl.startVelocity_;
        if (impl.mend() && !in.failed())
            in.fail("a tumble plan needs one more keyframe than times");
    }

    PhysAccelerateTumblePlan::Keyframes keyframes_;
    PhysAccelerateTumblePlan::Times times_;
    MexVec3 acceleration_;
    // The segment that the three members below belong to; setUpSegment changes all four together.
    std::uint32_t currentSegment_ = 0;
    MexEulerAngles angleChange_;
    MexEulerAngles startAngles_;
    MexVec3 startVelocity_;
};

PhysAccelerateTumblePlan::PhysAccelerateTumblePlan(const Keyframes& keyframes, const Times& times,
                                                   const MexVec3& acceleration)
    : PhysMotionPlan(times.isSet() && !times->empty() ? times->back() : 0.0),
      pImpl_(new PhysAccelerateTumblePlanImpl)
{
    pImpl_->keyframes_ = keyframes;
    pImpl_->times_ = times;
    pImpl_->acceleration_ = acceleration;
    // On good lists mend() accepts the fresh index 0 and sets nothing up, so the first segment is
    // set up here; a true result means mend() has done it.
    if (!pImpl_->mend())
        pImpl_->setUpSegment(0);
}

PhysAccelerateTumblePlan::PhysAccelerateTumblePlan(PerConstructor)
    : PhysMotionPlan(PerConstructor{}), pImpl_(nullptr)
{
}

PhysAccelerateTumblePlan::~PhysAccelerateTumblePlan()
{
    delete pImpl_;
}

void PhysAccelerateTumblePlan::transform(const double& time, MexTransform3d* pResult) const
{
    // The method is const but updates the cached segment through pImpl_, so calls on one plan
    // share that state.
    PhysAccelerateTumblePlanImpl& impl = *pImpl_;
    // The end is answered from the last keyframe itself, free of rounding in the formula below.
    if (time >= duration())
    {
        impl.keyframes_->back().transform(pResult);
        return;
    }
    std::uint32_t i = impl.currentSegment_;
    // i goes in as the cached segment and comes back as the one for this time.
    physimpl::findInterval(*impl.times_, time, i);
    if (i != impl.currentSegment_)
        impl.setUpSegment(i);

    const double tau = time - impl.segmentStart(i);
    const double d = impl.segmentTime(i);
    const MexPoint3d& p = (*impl.keyframes_)[i].position();
    const MexVec3& v = impl.startVelocity_;
    const MexVec3& a = impl.acceleration_;
    const auto along = [tau](float p0, float v0, float a0) {
        return static_cast<float>(p0 + v0 * tau + 0.5 * a0 * tau * tau);
    };
    // A segment without duration counts as complete, which avoids dividing by zero.
    const float f = d == 0.0 ? 1.0f : static_cast<float>(tau / d);
    const MexEulerAngles& s = impl.startAngles_;
    const MexEulerAngles& c = impl.angleChange_;
    const MexEulerAngles angles(s.azimuth() + c.azimuth() * f, s.elevation() + c.elevation() * f,
                                s.roll() + c.roll() * f);
    *pResult = MexTransform3d(angles, MexPoint3d(along(p.x(), v.x(), a.x()), along(p.y(), v.y(), a.y()),
                                                 along(p.z(), v.z(), a.z())));
}

void perWrite(PerOstream& out, const PhysAccelerateTumblePlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan)
        << static_cast<const PhysAccelerateTumblePlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysAccelerateTumblePlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
    // Repeating mend() leaves good lists as they are; transform() relies on both being set and
    // non-empty.
    plan.pImpl_->mend();
}

std::ostream& operator<<(std::ostream& out, const PhysAccelerateTumblePlan& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  " << plan.pImpl_->keyframes_->size()
               << " keyframes, acceleration " << plan.pImpl_->acceleration_ << '\n';
}
