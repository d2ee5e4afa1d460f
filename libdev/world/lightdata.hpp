/*
 * Collects the settings of a light before it exists. The setters only store values and apply reads
 * them when it builds the light, so a later change touches only lights made afterwards. Left
 * alone, the settings describe a black local point light with range 10, purely quadratic
 * attenuation and no end.
 */
#pragma once
// W4dLightData: applying it makes a light under the entity, gives it a scope and the entities it
// lights, can hang it on a named link, and gives it a lifetime.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "world/animationdata.hpp"

class PhysScalarPlan;
class W4dLight;

class W4dLightData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    enum LightType : std::int32_t
    {
        POINT = 0,
        DIRECTIONAL = 1
    };
    // Numbered differently from W4dLight::Scope, where GLOBAL is 1, so apply translates by switch
    // and a cast would be wrong. The values go into streams raw, so renumbering them breaks saved
    // data.
    enum LightScope : std::int32_t
    {
        LOCAL = 0,
        DOMAIN = 1,
        DOMAIN_COMPOSITE = 2,
        GLOBAL = 3,
        DYNAMIC = 4
    };

    explicit W4dLightData(const string& linkName = string());
    explicit W4dLightData(PerConstructor);
    ~W4dLightData() override;

    void lightType(LightType type) { type_ = type; }
    void scope(LightScope scope) { scope_ = scope; }
    void colour(const RenColour& colour) { colour_ = colour; }
    void position(const MexPoint3d& position) { position_ = position; }
    void direction(const MexVec3& direction) { direction_ = direction; }
    void attenuations(float constant, float linear, float quadratic);
    void range(float range) { range_ = range; }
    void dummyMesh(const string& linkName) { linkName_ = linkName; }
    void dummyMeshOwner(W4dEntity* pOwner) { pLinkOwner_ = pOwner; }
    void intensityPlan(const CtlCountedPtr<PhysScalarPlan>& plan);
    void lifetime(const double& seconds) { lifetime_ = seconds; }

    // The light made at the last apply, or null.
    W4dLight* lastLight() const { return pLastLight_; }

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    // The set lifetime alone; the plan's duration that apply may fall back on is not reported
    // here.
    double duration() const override { return lifetime_; }
    bool usesLinks() const override { return !linkName_.empty(); }
    static const char* perClassName() { return "W4dLightData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dLightData&);
    friend void perRead(PerIstream&, W4dLightData&);

private:
    // Held as plain integers, so a raw read can bring in a value outside the enums; apply then
    // falls back to a point light or to the local scope.
    std::int32_t type_ = POINT;
    std::int32_t scope_ = LOCAL;
    RenColour colour_ = RenColour(0.0f, 0.0f, 0.0f, 1.0f);
    MexPoint3d position_ = MexPoint3d(0, 0, 0);
    MexVec3 direction_ = MexVec3(1, 0, 0);
    float constant_ = 0.0f;
    float linear_ = 0.0f;
    float quadratic_ = 1.0f;
    float range_ = 10.0f;
    W4dEntity* pLinkOwner_ = nullptr;
    string linkName_;
    CtlCountedPtr<PhysScalarPlan> intensityPlan_;
    // noEndLength() stands for no limit, and apply compares against it.
    double lifetime_ = noEndLength();
    // Not owned here; each apply replaces it.
    W4dLight* pLastLight_ = nullptr;
};
