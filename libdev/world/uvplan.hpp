#pragma once
// W4dUVPlan: the texture coordinate transform of a mesh instance as a function of local time,
// applied to the levels of detail up to its highest index. The kinds come with the appearance plans.

#include "containers/countedptr.hpp"

#include <cstdint>
#include <iosfwd>

class RenUVTransform;

class W4dUVPlan
{
public:
    W4dUVPlan(const double& duration, std::uint32_t maxLOD) : duration_(duration), maxLOD_(maxLOD) {}
    W4dUVPlan(const W4dUVPlan&) = delete;
    W4dUVPlan& operator=(const W4dUVPlan&) = delete;

    // The plan's transform updated for the local time.
    virtual const CtlCountedPtr<RenUVTransform>& transform(const double& localTime) = 0;
    virtual void print(std::ostream& out) const = 0;
    virtual ~W4dUVPlan() = default;
    static const char* perClassName() { return "W4dUVPlan"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;

    const double& duration() const { return duration_; }
    std::uint32_t maxLOD() const { return maxLOD_; }
    bool isDone(const double& localTime) const { return duration_ <= localTime; }

protected:
    double duration_;
    std::uint32_t maxLOD_;
};
