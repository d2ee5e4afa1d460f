#pragma once

// A persistent vector of materials: the materials of a mesh in drawing order, and the override
// materials of a mesh instance that replace them one for one.

#include "render/material.hpp"

#include "containers/min_memory_vector.hpp"
#include "persistence/constructor.hpp"

#include <cstddef>
#include <iosfwd>

class PerIstream;
class PerOstream;

class RenMaterialVec : public ctl_min_memory_vector<RenMaterial>
{
public:
    explicit RenMaterialVec(std::size_t nReserved);
    explicit RenMaterialVec(PerConstructor) {}
    RenMaterialVec(const RenMaterialVec&) = default;
    ~RenMaterialVec() override;

    static const char* perClassName() { return "RenMaterialVec"; }
    const char* perMostDerivedClassName() const noexcept override { return perClassName(); }
    const void* perMostDerivedAddress() const noexcept override { return this; }
    friend void perWrite(PerOstream& out, const RenMaterialVec& materials);
    friend void perRead(PerIstream& in, RenMaterialVec& materials);

    friend std::ostream& operator<<(std::ostream& out, const RenMaterialVec& materials);
};
