#pragma once
// W4dMeshPlan: the alpha of a mesh instance for one render, as a function of local time, applied
// to the levels of detail up to its highest index. The kind comes with the appearance plans.

#include <cstdint>

class W4dMeshPlan
{
public:
    W4dMeshPlan(const double& duration, std::uint32_t maxLOD) : duration_(duration), maxLOD_(maxLOD) {}
    W4dMeshPlan(const W4dMeshPlan&) = delete;
    W4dMeshPlan& operator=(const W4dMeshPlan&) = delete;

    virtual ~W4dMeshPlan() = default;
    virtual float alpha(const double& localTime) = 0;

    const double& duration() const { return duration_; }
    std::uint32_t maxLOD() const { return maxLOD_; }

protected:
    double duration_;
    std::uint32_t maxLOD_;
};
