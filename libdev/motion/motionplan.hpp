#pragma once

// PhysMotionPlan: a transform as a function of time over a duration. Plans are shared through
// CtlIntrusiveCountedPtr: the count lives in the plan, and the holder that brings it back to 0
// deletes the plan through its virtual destructor. A plan answers for any time, also below 0 and
// beyond its duration; what it answers there is each plan's own rule.

#include "containers/intrusivecountedptr.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class MexTransform3d;
class PerIstream;
class PerOstream;

class PhysMotionPlan
{
public:
    using PlanPtr = CtlIntrusiveCountedPtr<PhysMotionPlan>;

    PhysMotionPlan(const PhysMotionPlan&) = delete;
    PhysMotionPlan& operator=(const PhysMotionPlan&) = delete;
    virtual ~PhysMotionPlan();

    // The transform at time (seconds since the plan's start). Plans that cache the segment used
    // last update that cache: one plan is evaluated from one thread at a time.
    virtual void transform(const double& time, MexTransform3d* pResult) const = 0;

    const double& duration() const { return duration_; }

    // The count of CtlIntrusiveCountedPtr.
    void addReference() { ++referenceCount_; }
    std::uint32_t removeReference() { return static_cast<std::uint32_t>(--referenceCount_); }
    std::int32_t referenceCount() const { return referenceCount_; }

    static const char* perClassName() { return "PhysMotionPlan"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    // The base part: the duration. The count is not written.
    friend void perWrite(PerOstream& out, const PhysMotionPlan& plan);
    friend void perRead(PerIstream& in, PhysMotionPlan& plan);
    // A plan whose class does not name itself cannot be read back: the save is failed.
    friend PerOstream& operator<<(PerOstream& out, const PhysMotionPlan* pPlan);

    friend std::ostream& operator<<(std::ostream& out, const PhysMotionPlan& plan);

protected:
    explicit PhysMotionPlan(const double& duration);
    explicit PhysMotionPlan(PerConstructor);

    void duration(const double& duration) { duration_ = duration; }

private:
    std::int32_t referenceCount_ = 0;
    double duration_;
};
