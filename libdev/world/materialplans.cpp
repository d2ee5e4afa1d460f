/*
 * Computes the materials and alpha values that change a mesh's look over time. The material plans
 * prepare their lists in the constructor, and each call of materials() recolours them in place and
 * returns the same list, so a result shows the latest time asked for and not a snapshot. The alpha
 * and fade plans drive one material repeated through the list, whereas the pulse plan keeps a list
 * per level of detail and recolours only the entries that its constructor matched by texture.
 */
#include "world/materialplans.hpp"

#include "maths/vec3.hpp"
#include "motion/scalarplan.hpp"
#include "motion/vector3dplan.hpp"
#include "render/materialvec.hpp"
#include "render/texture.hpp"
#include "world/colourpulsedata.hpp"

#include <algorithm>
#include <cmath>

namespace
{
CtlCountedPtr<RenMaterialVec> copiesOf(const RenMaterial& material, std::uint32_t n)
{
    CtlCountedPtr<RenMaterialVec> materials(new RenMaterialVec(n));
    for (std::uint32_t i = 0; i < n; ++i)
        materials->push_back(material);
    return materials;
}

// Detaches the copy from the caller's material, so that later colour changes do not reach it.
RenMaterial privateCopy(const RenMaterial& material)
{
    RenMaterial copy(material);
    copy.makeUnique();
    return copy;
}
} // namespace

// The plan must be set, as its duration is read first. materials_ is built from material_ and so
// relies on being declared after it. materials() later changes material_ alone, counting on the
// copies in the list to share its state.
W4dSimpleAlphaPlan::W4dSimpleAlphaPlan(const RenMaterial& material, std::uint32_t nMaterials,
                                       const CtlCountedPtr<PhysScalarPlan>& plan, std::uint32_t maxLOD)
    : W4dMaterialPlan(plan->duration(), maxLOD), material_(privateCopy(material)), plan_(plan),
      materials_(copiesOf(material_, nMaterials))
{
}

W4dSimpleAlphaPlan::~W4dSimpleAlphaPlan() = default;

const CtlCountedPtr<RenMaterialVec>& W4dSimpleAlphaPlan::materials(const double& localTime, std::uint32_t)
{
    const float alpha = std::clamp(plan_->value(localTime), 0.0f, 1.0f);
    RenColour diffuse = material_.diffuse();
    diffuse.alpha(alpha);
    material_.setDiffuse(diffuse);
    return materials_;
}

W4dColourFadePlan::W4dColourFadePlan(const RenMaterial& material, std::uint32_t nMaterials,
                                     const CtlCountedPtr<PhysVector3dPlan>& plan, std::uint32_t maxLOD,
                                     bool emissive)
    : W4dMaterialPlan(plan->duration(), maxLOD), material_(privateCopy(material)), plan_(plan),
      materials_(copiesOf(material_, nMaterials)), emissive_(emissive)
{
}

W4dColourFadePlan::~W4dColourFadePlan() = default;

const CtlCountedPtr<RenMaterialVec>& W4dColourFadePlan::materials(const double& localTime, std::uint32_t)
{
    MexVec3 value;
    plan_->value(localTime, value);
    // Limits before scaling: 51 becomes 0.2, while 300 is cut to 255 and becomes 1. The alpha is
    // fixed at 1, so the material's former alpha is not kept.
    const auto channel = [](float v) { return std::clamp(v, 0.0f, 255.0f) / 255.0f; };
    const RenColour colour(channel(value.x()), channel(value.y()), channel(value.z()), 1.0f);
    if (emissive_)
        material_.setEmissive(colour);
    else
        material_.setDiffuse(colour);
    return materials_;
}

W4dColourPulsePlan::W4dColourPulsePlan(const ctl_vector<const W4dColourPulseData*>& pulses,
                                       const ctl_vector<CtlCountedPtr<RenMaterialVec>>& levels)
    : W4dMaterialPlan(0.0, levels.empty() ? 0 : static_cast<std::uint32_t>(levels.size() - 1))
{
    // Copies the values out of the pulses, so the pulse data need not outlive the constructor. The
    // duration ends as the longest period: periods of 2 and 3 give 3.
    pulses_.reserve(pulses.size());
    for (const W4dColourPulseData* pPulse : pulses)
    {
        pulses_.push_back(Pulse{pPulse->firstColour(), pPulse->secondColour(), pPulse->period()});
        duration_ = std::max(duration_, pPulse->period());
    }
    const RenColour opaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);
    levels_.reserve(levels.size());
    for (const CtlCountedPtr<RenMaterialVec>& source : levels)
    {
        // An unset source still yields an empty list, which keeps the position in levels_ equal to
        // the level of detail.
        Level level;
        level.materials = CtlCountedPtr<RenMaterialVec>(
            source.isSet() ? new RenMaterialVec(*source) : new RenMaterialVec(std::size_t(0)));
        RenMaterialVec& materials = *level.materials;
        for (std::uint32_t i = 0; i < materials.size(); ++i)
        {
            // The first pulse with the material's texture wins, so a material is driven by one
            // pulse at most.
            for (std::uint32_t p = 0; p < pulses.size(); ++p)
            {
                if (!(pulses[p]->texture() == materials[i].texture()))
                    continue;
                materials[i].makeUnique();
                // Decided once, from the starting colours: a material that glows pulses in its
                // emissive colour, any other in its diffuse colour.
                const bool emissive = !materials[i].emissive().isNearlyEqual(opaqueBlack);
                level.driven.push_back(Driven{i, p, emissive});
                break;
            }
        }
        levels_.push_back(std::move(level));
    }
}

W4dColourPulsePlan::~W4dColourPulsePlan() = default;

const CtlCountedPtr<RenMaterialVec>& W4dColourPulsePlan::materials(const double& localTime, std::uint32_t lod)
{
    // Needs at least one level; with none, appliesToLOD answers false for every level. A level
    // past the end uses the last.
    Level& level = levels_[std::min<std::size_t>(lod, levels_.size() - 1)];
    RenMaterialVec& materials = *level.materials;
    for (const Driven& driven : level.driven)
    {
        const Pulse& pulse = pulses_[driven.pulse];
        RenMaterial& material = materials[driven.material];
        const RenColour current = driven.emissive ? material.emissive() : material.diffuse();
        RenColour colour = current;
        // A period of zero or less leaves the colour as it is and avoids dividing by zero.
        if (pulse.period > 0.0)
        {
            // r is the time into the cycle, and floor keeps it from going negative at negative
            // times. With period 2, r = 0 gives f = 1 and the second colour, r = 1 gives f = 0 and
            // the first, and r = 1.5 gives the midpoint. The current alpha is kept.
            const double r = localTime - pulse.period * std::floor(localTime / pulse.period);
            const float f = static_cast<float>(std::fabs(r - pulse.period / 2.0) / (pulse.period / 2.0));
            colour = RenColour(pulse.first.r() + f * (pulse.second.r() - pulse.first.r()),
                               pulse.first.g() + f * (pulse.second.g() - pulse.first.g()),
                               pulse.first.b() + f * (pulse.second.b() - pulse.first.b()), current.alpha());
        }
        if (driven.emissive)
            material.setEmissive(colour);
        else
            material.setDiffuse(colour);
    }
    return level.materials;
}

W4dMeshAlphaPlan::W4dMeshAlphaPlan(const double& duration, std::uint32_t maxLOD,
                                   const CtlCountedPtr<PhysScalarPlan>& plan)
    : W4dMeshPlan(duration, maxLOD), plan_(plan)
{
}

W4dMeshAlphaPlan::~W4dMeshAlphaPlan() = default;

float W4dMeshAlphaPlan::alpha(const double& localTime)
{
    return plan_->value(localTime);
}
