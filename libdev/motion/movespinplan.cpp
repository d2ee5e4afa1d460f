/*
 * Computes a steadily moving and spinning transform directly from the start and the time, so calls
 * do not depend on each other and may come in any time order. The motion values live in an impl
 * object owned by the plan.
 */
#include "motion/movespinplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "maths/quaternion.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

class PhysMoveSpinPlanImpl
{
public:
    PhysMoveSpinPlanImpl() = default;
    explicit PhysMoveSpinPlanImpl(PerConstructor) {}

    static const char* perClassName() { return "PhysMoveSpinPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysMoveSpinPlanImpl& impl)
    {
        // The read below takes the fields in this same order, unused_ included.
        out << impl.start_ << impl.velocity_ << impl.axis_ << impl.angularSpeed_ << impl.unused_;
    }
    friend void perRead(PerIstream& in, PhysMoveSpinPlanImpl& impl)
    {
        in >> impl.start_ >> impl.velocity_ >> impl.axis_ >> impl.angularSpeed_ >> impl.unused_;
    }

    MexTransform3d start_;
    MexVec3 velocity_;
    // A default impl does not spin, but its axis still has a direction for transform to normalise.
    MexVec3 axis_{0.0f, 0.0f, 1.0f};
    float angularSpeed_ = 0.0f;
    // Kept in saved files; nothing reads it.
    double unused_ = 0.0;
};

PhysMoveSpinPlan::PhysMoveSpinPlan(const MexTransform3d& start, const MexVec3& velocity, const MexVec3& axis,
                                   float angularSpeed, const double& duration)
    : PhysMotionPlan(duration), pImpl_(new PhysMoveSpinPlanImpl)
{
    pImpl_->start_ = start;
    pImpl_->velocity_ = velocity;
    pImpl_->axis_ = axis;
    pImpl_->angularSpeed_ = angularSpeed;
}

// transform and the printing use pImpl_ untested, so perRead must run first.
PhysMoveSpinPlan::PhysMoveSpinPlan(PerConstructor) : PhysMotionPlan(PerConstructor{}), pImpl_(nullptr) {}

PhysMoveSpinPlan::~PhysMoveSpinPlan()
{
    delete pImpl_;
}

void PhysMoveSpinPlan::transform(const double& time, MexTransform3d* pResult) const
{
    const PhysMoveSpinPlanImpl& impl = *pImpl_;
    const float t = static_cast<float>(time);
    *pResult = impl.start_;
    // Moving before turning keeps the path along the start's axes. Velocity (2, 0, 0) at time 3
    // moves 6 units along x; a negative time moves the other way.
    pResult->translate(impl.velocity_ * t);
    // normalise changes the vector in place, so it works on a copy; the stored axis may have
    // another length than 1.
    MexVec3 axis = impl.axis_;
    axis.normalise();
    pResult->rotate(MexQuaternion(axis, impl.angularSpeed_ * t));
}

void perWrite(PerOstream& out, const PhysMoveSpinPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan) << static_cast<const PhysMoveSpinPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysMoveSpinPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
}

std::ostream& operator<<(std::ostream& out, const PhysMoveSpinPlan& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  velocity " << plan.pImpl_->velocity_ << " spin "
               << plan.pImpl_->angularSpeed_ << " about " << plan.pImpl_->axis_ << '\n';
}
