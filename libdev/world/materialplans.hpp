#pragma once
// The material plan kinds that change colours: an alpha over time, a colour fade, and colour
// pulses of textured materials; and the mesh alpha plan.

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "world/materialplan.hpp"
#include "world/meshplan.hpp"

class PhysScalarPlan;
class PhysVector3dPlan;
class RenMaterialVec;
class W4dColourPulseData;

// One material, its alpha from a scalar plan clamped to [0, 1], replacing every material of the mesh.
class W4dSimpleAlphaPlan : public W4dMaterialPlan
{
public:
    W4dSimpleAlphaPlan(const RenMaterial& material, std::uint32_t nMaterials,
                       const CtlCountedPtr<PhysScalarPlan>& plan, std::uint32_t maxLOD);
    ~W4dSimpleAlphaPlan() override;

    bool appliesToLOD(std::uint32_t lod) const override { return lod <= maxLOD_; }
    const CtlCountedPtr<RenMaterialVec>& materials(const double& localTime, std::uint32_t lod) override;
    const char* perMostDerivedClassName() const override { return "W4dSimpleAlphaPlan"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    RenMaterial material_;
    CtlCountedPtr<PhysScalarPlan> plan_;
    CtlCountedPtr<RenMaterialVec> materials_;
};

// One material whose diffuse or emissive colour follows a vector plan of 0 to 255 values.
class W4dColourFadePlan : public W4dMaterialPlan
{
public:
    W4dColourFadePlan(const RenMaterial& material, std::uint32_t nMaterials,
                      const CtlCountedPtr<PhysVector3dPlan>& plan, std::uint32_t maxLOD, bool emissive);
    ~W4dColourFadePlan() override;

    bool appliesToLOD(std::uint32_t lod) const override { return lod <= maxLOD_; }
    const CtlCountedPtr<RenMaterialVec>& materials(const double& localTime, std::uint32_t lod) override;
    const char* perMostDerivedClassName() const override { return "W4dColourFadePlan"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    RenMaterial material_;
    CtlCountedPtr<PhysVector3dPlan> plan_;
    CtlCountedPtr<RenMaterialVec> materials_;
    bool emissive_;
};

// Materials whose texture a pulse names swing between the pulse's two colours.
class W4dColourPulsePlan : public W4dMaterialPlan
{
public:
    // One material list per level of detail, from level 0 up.
    W4dColourPulsePlan(const ctl_vector<const W4dColourPulseData*>& pulses,
                       const ctl_vector<CtlCountedPtr<RenMaterialVec>>& levels);
    ~W4dColourPulsePlan() override;

    bool appliesToLOD(std::uint32_t lod) const override { return lod <= maxLOD_ && lod < levels_.size(); }
    const CtlCountedPtr<RenMaterialVec>& materials(const double& localTime, std::uint32_t lod) override;
    const char* perMostDerivedClassName() const override { return "W4dColourPulsePlan"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    struct Driven
    {
        std::uint32_t material;
        std::uint32_t pulse;
        bool emissive;
    };
    struct Level
    {
        CtlCountedPtr<RenMaterialVec> materials;
        ctl_vector<Driven> driven;
    };
    struct Pulse
    {
        RenColour first;
        RenColour second;
        double period;
    };
    ctl_vector<Pulse> pulses_;
    ctl_vector<Level> levels_;
};

// The scalar plan's value, unclamped.
class W4dMeshAlphaPlan : public W4dMeshPlan
{
public:
    W4dMeshAlphaPlan(const double& duration, std::uint32_t maxLOD, const CtlCountedPtr<PhysScalarPlan>& plan);
    ~W4dMeshAlphaPlan() override;

    float alpha(const double& localTime) override;

private:
    CtlCountedPtr<PhysScalarPlan> plan_;
};
