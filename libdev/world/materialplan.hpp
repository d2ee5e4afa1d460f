#pragma once
// W4dMaterialPlan: override materials of a mesh instance for one render, as a function of local
// time and level of detail. The kinds come with the appearance plans.

#include "containers/countedptr.hpp"

#include <cstdint>

class RenMaterialVec;

class W4dMaterialPlan
{
public:
    W4dMaterialPlan(const double& duration, std::uint32_t maxLOD) : duration_(duration), maxLOD_(maxLOD) {}
    W4dMaterialPlan(const W4dMaterialPlan&) = delete;
    W4dMaterialPlan& operator=(const W4dMaterialPlan&) = delete;

    virtual ~W4dMaterialPlan() = default;
    virtual bool appliesToLOD(std::uint32_t lod) const = 0;
    // Element i replaces the mesh's material i.
    virtual const CtlCountedPtr<RenMaterialVec>& materials(const double& localTime, std::uint32_t lod) = 0;
    static const char* perClassName() { return "W4dMaterialPlan"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;

    const double& duration() const { return duration_; }
    std::uint32_t maxLOD() const { return maxLOD_; }

protected:
    double duration_;
    std::uint32_t maxLOD_;
};
