#pragma once
// W4dLight: a light entity owning one renderer light. Its scope decides where it shines: a
// global light everywhere; a local light only in the subtrees whose local light lists carry it; a
// dynamic light within its range, by a range test per entity or through the lists of the domains
// that its sphere overlaps. The renderer light is on exactly while the light is enabled, switched
// on for the frame and not culled.

#include "containers/countedptr.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "world/entity.hpp"

#include <cstdint>

class MexSphere3d;
class PhysScalarPlan;
class RenDirectionalLight;
class RenLight;
class RenPointLight;
class W4dLightImpl;
class W4dRoot;

class W4dLight : public W4dEntity
{
public:
    using ScalarPlanPtr = CtlCountedPtr<PhysScalarPlan>;

    enum Scope : std::int32_t
    {
        LOCAL = 0,
        GLOBAL = 1,
        DYNAMIC = 2
    };

    using PerBase = W4dEntity;

    ~W4dLight() override;

    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "W4dLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void debugPrint(std::ostream& out) const override;
    virtual double importance() const = 0;
    // Follows the global transform.
    virtual void update() = 0;
    virtual void updateBoundingVolume() = 0;

    Scope scope() const { return scope_; }
    // A light in a root's tree moves between the root's lists with its scope.
    void scope(Scope scope);

    void colour(const RenColour& colour);
    void enable();
    void disable();
    bool isEnabled() const;
    void switchOn();
    void switchOff();
    bool isSwitchedOn() const;
    void setCulled(bool culled);
    bool isCulled() const;
    // Enabled and switched on.
    bool isEffective() const;
    // Once per render pass number: follow the transform and apply the intensity plan.
    void refresh();
    // The colour scaled by the plan's value, repeating repetitions more periods after the first.
    void intensityPlan(const ScalarPlanPtr& plan, double startTime, std::uint32_t repetitions);
    // Recomputed at every call; point lights only.
    const MexSphere3d& boundingVolume();
    bool isBounded() const;

    void addLitEntity(W4dEntity* pEntity);
    void removeLitEntity(W4dEntity* pEntity);
    void clearLitEntities();
    const Entities& litEntities() const;
    // The light and every ancestor visible.
    bool isVisibleInTree() const;

    RenLight& renLight() const;
    W4dLightImpl& lightImpl() const { return *pLightImpl_; }
    // The root at the top of the light's tree, or null.
    W4dRoot* findRoot() const;

    friend void perWrite(PerOstream&, const W4dLight&);
    friend void perRead(PerIstream&, W4dLight&);

protected:
    explicit W4dLight(PerConstructor);
    // After reading: the derived kinds take their renderer light again.
    virtual void cacheRenLight() = 0;
    // Takes the renderer light, switched off; a light in a root's tree registers with the root.
    W4dLight(W4dEntity* pParent, const MexTransform3d& localTransform, RenLight* pRenLight, bool bounded);
    MexSphere3d& sphere();

private:
    Scope scope_ = GLOBAL;
    W4dLightImpl* pLightImpl_ = nullptr;
};

class W4dDirectionalLight : public W4dLight
{
public:
    using PerBase = W4dLight;

    // Placed at minus the direction, so it shines from there towards the world's origin.
    W4dDirectionalLight(W4dEntity* pParent, const MexVec3& direction);
    explicit W4dDirectionalLight(PerConstructor);

    static const char* perClassName() { return "W4dDirectionalLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    // The mean of red, green and blue (their sum times 0.3333), capped at 1, times 1e10.
    double importance() const override;
    void update() override;
    void updateBoundingVolume() override;

    RenDirectionalLight& renDirectionalLight() const { return *pDirectional_; }
    friend void perWrite(PerOstream&, const W4dDirectionalLight&);
    friend void perRead(PerIstream&, W4dDirectionalLight&);

protected:
    void cacheRenLight() override;

private:
    W4dDirectionalLight(W4dEntity* pParent, const MexVec3& direction, RenDirectionalLight* pLight);
    RenDirectionalLight* pDirectional_ = nullptr;
};

class W4dPointLight : public W4dLight
{
public:
    using PerBase = W4dLight;

    W4dPointLight(W4dEntity* pParent, const MexPoint3d& position, const RenColour& colour, float range);
    explicit W4dPointLight(PerConstructor);

    static const char* perClassName() { return "W4dPointLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    // The renderer light's power.
    double importance() const override;
    void update() override;
    void updateBoundingVolume() override;

    void constantAttenuation(float value);
    void linearAttenuation(float value);
    void quadraticAttenuation(float value);
    RenPointLight& renPointLight() const { return *pPoint_; }
    friend void perWrite(PerOstream&, const W4dPointLight&);
    friend void perRead(PerIstream&, W4dPointLight&);

protected:
    void cacheRenLight() override;

private:
    W4dPointLight(W4dEntity* pParent, const MexPoint3d& position, const RenColour& colour, RenPointLight* pLight);
    RenPointLight* pPoint_ = nullptr;
};
