/*
 * Turns a route into timed legs and evaluates them. The constructor gives each leg a speed ramp, a
 * running end time and a flag that tells a turn on the spot from a move. transform() finds the leg
 * by its end time, converts the time within it to a fraction of the way done, and applies that
 * share of the leg's relative transform to its start point. The leg used last stays cached in the
 * implementation, so the const transform() changes state and calls on one plan must not overlap.
 */
#include "motion/lineartravelplan.hpp"

#include "motion/impl/planpersistence.hpp"
#include "motion/rampacceleration.hpp"

#include "base/usererror.hpp"
#include "maths/point3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <algorithm>
#include <ostream>

namespace
{
using Ramps = CtlCountedPtr<ctl_vector<PhysRampAcceleration>>;
using EndTimes = CtlCountedPtr<ctl_vector<float>>;

// The fraction of a moving leg's distance done at tau.
double rampFraction(double tau, double vs, double a1, double a2, double T, double t1, double t2)
{
    // T is the whole leg time; the leg runs at a1 for the first t1, at constant speed in the
    // middle, and at a2 for the last t2. Slowing down needs a negative a2.
    if (tau >= T)
        return 1.0;
    if (tau <= 0.0)
        return 0.0;
    // vc is the middle speed, ve the end speed and S the full distance. With vs = 0, a1 = 2, a2 =
    // -2, t1 = t2 = 2 and T = 6: vc = 4, ve = 0 and S = (-8 - 8) / 2 + 24 = 16.
    const double vc = static_cast<float>(vs + a1 * t1);
    const double ve = static_cast<float>(vc + a2 * t2);
    const double S = static_cast<float>(((vs - vc) * t1 + (ve - vc) * t2) / 2.0 + vc * T);
    double covered;
    if (tau <= t1)
        covered = (vs + a1 * tau / 2.0) * tau;
    else if (tau <= T - t2)
        covered = vc * tau + (vs - vc) * t1 / 2.0;
    else
    {
        // Works back from the end of the leg. In the example above, tau = 5 leaves r = 1, so
        // covered = 16 - 1 * (0 + 1) = 15.
        const double r = T - tau;
        covered = S - r * (ve - a2 * r / 2.0);
    }
    // A leg without length counts as done, which also avoids dividing by zero; the cap holds back
    // rounding above 1.
    return S == 0.0 ? 1.0 : std::min(covered / S, 1.0);
}

// The fraction of a turn that speeds up and slows down over equal times.
double symmetricFraction(double tau, double T, double t1)
{
    if (tau >= T)
        return 1.0;
    if (tau <= 0.0)
        return 0.0;
    // m is when slowing begins, and twice scales the area under the speed curve to 1. With T = 6
    // and t1 = 2, m = 4 and twice = 16: tau = 1 gives 1 / 16, tau = 3 gives (3 - 1) / 4 = 0.5, and
    // tau = 5 gives 1 - 1 / 16.
    const double m = static_cast<float>(T - t1);
    const double twice = 2.0 * t1 * m;
    // Without a ramp time, or with t1 equal to T, the divisions below have no meaning, so the turn
    // counts as done.
    if (twice == 0.0)
        return 1.0;
    double f;
    if (tau <= t1)
        f = tau * tau / twice;
    else if (tau <= m)
        f = (tau - t1 / 2.0) / m;
    else
        f = 1.0 - (T - tau) * (T - tau) / twice;
    return std::min(f, 1.0);
}
} // namespace

class PhysLinearTravelPlanImpl
{
public:
    PhysLinearTravelPlanImpl()
        : route_(new ctl_vector<MexTransform3d>), ramps_(new ctl_vector<PhysRampAcceleration>),
          endTimes_(new ctl_vector<float>)
    {
    }
    explicit PhysLinearTravelPlanImpl(PerConstructor) : PhysLinearTravelPlanImpl() {}

    // Counts ramps, not route points: a refused or mended plan can keep its route and still have
    // no legs.
    std::uint32_t legCount() const { return static_cast<std::uint32_t>(ramps_->size()); }
    double endTime(std::uint32_t i) const { return (*endTimes_)[i]; }
    double startTime(std::uint32_t i) const { return i == 0 ? 0.0 : endTime(i - 1); }

    // Needs i below legCount() and a route point at i + 1. It fills the fields that transform()
    // reads while cached_ is true.
    void setUpLeg(std::uint32_t i)
    {
        const ctl_vector<MexTransform3d>& route = *route_;
        MexTransform3d relative;
        route[i].transformInverse(route[i + 1], relative);
        relative.position(delta_);
        MexQuaternion rotation;
        relative.rotation(rotation);
        angle_ = physimpl::angleAndAxis(rotation, axis_);

        const PhysRampAcceleration& ramp = (*ramps_)[i];
        // Taken from the stored end times rather than from the ramp, so that it agrees with the
        // leg start from which transform() measures.
        legTime_ = endTime(i) - startTime(i);
        firstTime_ = ramp.firstTime();
        secondTime_ = ramp.secondTime();
        startSpeed_ = ramp.startSpeed();
        turnOnly_ = turnFlags_[i];
        const float length = MexVec3(delta_.x(), delta_.y(), delta_.z()).length();
        // The fraction of the leg after which the orientation begins to turn. A leg of length 10
        // with a turn distance of 2 gives 8 / 10 = 0.8; a shorter leg than the turn distance turns
        // from its start.
        turnStart_ = length >= turnDistance_ ? (length - turnDistance_) / length : 0.0f;
        cached_ = true;
    }

    static const char* perClassName() { return "PhysLinearTravelPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysLinearTravelPlanImpl& impl)
    {
        // perRead() takes the fields in this same order; the two must change together.
        out << impl.route_ << impl.ramps_ << impl.endTimes_ << impl.turnFlags_ << impl.turnDistance_ << impl.cached_
            << impl.currentLeg_ << impl.delta_ << impl.axis_ << impl.angle_ << impl.legTime_ << impl.firstTime_
            << impl.secondTime_ << impl.startSpeed_ << impl.turnOnly_ << impl.turnStart_;
    }
    friend void perRead(PerIstream& in, PhysLinearTravelPlanImpl& impl)
    {
        in >> impl.route_ >> impl.ramps_ >> impl.endTimes_ >> impl.turnFlags_ >> impl.turnDistance_ >>
            impl.cached_ >> impl.currentLeg_ >> impl.delta_ >> impl.axis_ >> impl.angle_ >> impl.legTime_ >>
            impl.firstTime_ >> impl.secondTime_ >> impl.startSpeed_ >> impl.turnOnly_ >> impl.turnStart_;
        impl.mendAfterRead(in);
    }

    // A damaged file leaves a plan that still evaluates: one ramp, end time and flag per leg,
    // and the current leg among them.
    void mendAfterRead(PerIstream& in)
    {
        // Null pointers are replaced first, because the size checks below dereference them.
        if (!route_.isSet())
            route_ = PhysLinearTravelPlan::Route(new ctl_vector<MexTransform3d>);
        if (!ramps_.isSet())
            ramps_ = Ramps(new ctl_vector<PhysRampAcceleration>);
        if (!endTimes_.isSet())
            endTimes_ = EndTimes(new ctl_vector<float>);
        // The test for fewer than two points also keeps the unsigned subtraction from wrapping on
        // an empty route.
        const std::size_t legs = route_->size() < 2 ? 0 : route_->size() - 1;
        if (ramps_->size() != legs || endTimes_->size() != legs || turnFlags_.size() != legs ||
            (legs != 0 && currentLeg_ >= legs))
        {
            // The leg data goes but the route stays, so transform() then rests at the first route
            // point.
            ramps_ = Ramps(new ctl_vector<PhysRampAcceleration>);
            endTimes_ = EndTimes(new ctl_vector<float>);
            turnFlags_.clear();
            currentLeg_ = 0;
            cached_ = false;
            if (!in.failed())
                in.fail("a linear travel plan needs one ramp, end time and turn flag per leg");
        }
    }

    PhysLinearTravelPlan::Route route_;
    Ramps ramps_;
    EndTimes endTimes_;
    ctl_vector<bool> turnFlags_;
    float turnDistance_ = 2.0f;
    // While true, the fields from delta_ to turnStart_ belong to currentLeg_.
    bool cached_ = false;
    std::uint32_t currentLeg_ = 0;
    MexPoint3d delta_;
    MexVec3 axis_;
    float angle_ = 0.0f;
    double legTime_ = 0.0;
    double firstTime_ = 0.0;
    double secondTime_ = 0.0;
    float startSpeed_ = 0.0f;
    bool turnOnly_ = false;
    float turnStart_ = 0.0f;
};

PhysLinearTravelPlan::PhysLinearTravelPlan(const Route& route, float startSpeed, float linearSpeed,
                                           float linearAcceleration, float linearDeceleration, float turnSpeed,
                                           float turnAcceleration, float turnDeceleration, bool stopAtEachPoint)
    : PhysMotionPlan(0.0), pImpl_(new PhysLinearTravelPlanImpl)
{
    PhysLinearTravelPlanImpl& impl = *pImpl_;
    // An unset route leaves the empty vector made by the implementation, which the size test below
    // then refuses.
    if (route.isSet())
        impl.route_ = route;
    const ctl_vector<MexTransform3d>& points = *impl.route_;
    if (points.size() < 2)
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << "A travel plan needs a route of two points or more, not " << points.size() << '\n';
        return;
    }

    // The speed at which the next moving leg begins, carried from leg to leg.
    double v = startSpeed;
    double total = 0.0;
    const std::size_t legs = points.size() - 1;
    impl.ramps_->reserve(legs);
    impl.endTimes_->reserve(legs);
    impl.turnFlags_.reserve(legs);
    for (std::size_t i = 0; i < legs; ++i)
    {
        const MexPoint3d p = points[i].position();
        const MexPoint3d q = points[i + 1].position();
        const float d = p.euclideanDistance(q);
        const bool turn = d < 0.0001f;
        if (turn)
        {
            // The ramp over the angle between the two x axes sets only the timing of a turn;
            // transform() turns through the full relative rotation. The speed takes the sign of
            // the angle.
            MexVec3 from, to;
            points[i].xBasis(from);
            points[i + 1].xBasis(to);
            const float a = from.signedAngleBetween(to);
            const float s = a < 0.0f ? -turnSpeed : turnSpeed;
            impl.ramps_->push_back(PhysRampAcceleration(a, 0.0f, s, 0.0f, turnAcceleration, turnDeceleration));
            // A turn ends at rest, so a move after it starts from 0.
            v = 0.0;
        }
        else
        {
            // Without stops a leg ends at linearSpeed, and the next move starts there.
            const float e = stopAtEachPoint ? 0.0f : linearSpeed;
            impl.ramps_->push_back(PhysRampAcceleration(d, static_cast<float>(v), linearSpeed, e,
                                                        linearAcceleration, linearDeceleration));
            v = e;
        }
        // Legs of 2, 3 and 1.5 s give the end times 2, 5 and 6.5. The sum stays a double, so
        // rounding to float does not build up.
        total += impl.ramps_->back().totalTime();
        impl.endTimes_->push_back(static_cast<float>(total));
        impl.turnFlags_.push_back(turn);
    }
    // The base was built with 0, as the length is known only after the last leg.
    duration(total);
}

PhysLinearTravelPlan::PhysLinearTravelPlan(PerConstructor) : PhysMotionPlan(PerConstructor{}), pImpl_(nullptr) {}

PhysLinearTravelPlan::~PhysLinearTravelPlan()
{
    delete pImpl_;
}

void PhysLinearTravelPlan::transform(const double& time, MexTransform3d* pResult) const
{
    PhysLinearTravelPlanImpl& impl = *pImpl_;
    const ctl_vector<MexTransform3d>& route = *impl.route_;
    const std::uint32_t legs = impl.legCount();
    if (legs == 0)
    {
        *pResult = route.empty() ? MexTransform3d() : route.front();
        return;
    }
    if (time >= duration())
    {
        *pResult = route.back();
        return;
    }

    std::uint32_t i = 0;
    if (impl.cached_)
    {
        i = impl.currentLeg_;
        if (impl.endTime(i) < time)
        {
            impl.cached_ = false;
            // The last leg stays current, since its end time, rounded to float, can lie just below
            // the duration.
            i = std::min(i + 1, legs - 1);
        }
        else if (i > 0 && impl.endTime(i - 1) > time)
        {
            impl.cached_ = false;
            i = 0;
        }
    }
    if (!impl.cached_)
    {
        // Goes on from the next leg after a step forward, or from the first after a step back or
        // with no cache.
        while (i + 1 < legs && impl.endTime(i) < time)
            ++i;
        impl.currentLeg_ = i;
        impl.setUpLeg(i);
    }

    const double tau = time - impl.startTime(i);
    float f;
    if (impl.turnOnly_)
        f = static_cast<float>(symmetricFraction(tau, impl.legTime_, impl.firstTime_));
    else
    {
        const PhysRampAcceleration& ramp = (*impl.ramps_)[i];
        f = static_cast<float>(rampFraction(tau, impl.startSpeed_, ramp.firstAcceleration(),
                                            ramp.secondAcceleration(), impl.legTime_, impl.firstTime_,
                                            impl.secondTime_));
    }
    // Position follows f, but orientation follows g, which stays 0 until turnStart_ and then runs
    // to 1. With turnStart_ = 0.8, f = 0.9 gives g = 0.5.
    const float g = f >= impl.turnStart_ ? (f - impl.turnStart_) / (1.0f - impl.turnStart_) : 0.0f;
    const MexPoint3d position(f * impl.delta_.x(), f * impl.delta_.y(), f * impl.delta_.z());
    const MexTransform3d local(MexQuaternion(impl.axis_, g * impl.angle_), position);
    route[i].transform(local, *pResult);
}

void perWrite(PerOstream& out, const PhysLinearTravelPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    out << static_cast<const PhysLinearTravelPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysLinearTravelPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    delete plan.pImpl_;
    plan.pImpl_ = nullptr;
    perReadOwnedPointer(in, plan.pImpl_);
    if (!plan.pImpl_)
    {
        // The fresh implementation has an empty route and no legs, so transform() gives a default
        // transform.
        plan.pImpl_ = new PhysLinearTravelPlanImpl;
        plan.pImpl_->mendAfterRead(in);
    }
}

std::ostream& operator<<(std::ostream& out, const PhysLinearTravelPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    // Bounded by legCount(), so a plan without legs prints only its base part.
    for (std::uint32_t i = 0; i < plan.pImpl_->legCount(); ++i)
        out << "  leg " << i << (plan.pImpl_->turnFlags_[i] ? " turn " : " move ") << (*plan.pImpl_->ramps_)[i];
    return out;
}
