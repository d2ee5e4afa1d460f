#pragma once
// The UV plan kinds: a scrolling translation, a rotation about a centre, and a spherical
// environment map. Each owns its transform, made once and updated in place.

#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "maths/vec2.hpp"
#include "render/texture.hpp"
#include "world/uvplan.hpp"

class RenUVTranslation;
class RenUVRotation;

class W4dUVTranslation : public W4dUVPlan
{
public:
    W4dUVTranslation(const double& duration, std::uint32_t maxLOD, const MexVec2& speed, const MexVec2& offset);
    ~W4dUVTranslation() override;

    const CtlCountedPtr<RenUVTransform>& transform(const double& localTime) override;
    void print(std::ostream& out) const override;
    const char* perMostDerivedClassName() const override { return "W4dUVTranslation"; }
    const void* perMostDerivedAddress() const override { return this; }
    // The transform applies only to that texture's stage.
    void setTexture(const RenTexture& texture);

private:
    MexVec2 speed_;
    MexVec2 offset_;
    CtlCountedPtr<RenUVTransform> transform_;
    RenUVTranslation* pTranslation_;
};

class W4dUVRotation : public W4dUVPlan
{
public:
    W4dUVRotation(const double& duration, std::uint32_t maxLOD, const MexPoint2d& centre, MexRadians startAngle,
                  MexRadians speed);
    ~W4dUVRotation() override;

    const CtlCountedPtr<RenUVTransform>& transform(const double& localTime) override;
    void print(std::ostream& out) const override;
    const char* perMostDerivedClassName() const override { return "W4dUVRotation"; }
    const void* perMostDerivedAddress() const override { return this; }
    void setTexture(const RenTexture& texture);

private:
    MexPoint2d centre_;
    MexRadians startAngle_;
    MexRadians speed_;
    CtlCountedPtr<RenUVTransform> transform_;
    RenUVRotation* pRotation_;
};

class W4dUVSphericalEnvMap : public W4dUVPlan
{
public:
    // Runs for the no-end length.
    W4dUVSphericalEnvMap(std::uint32_t maxLOD, float parameter);
    ~W4dUVSphericalEnvMap() override;

    const CtlCountedPtr<RenUVTransform>& transform(const double& localTime) override;
    void print(std::ostream& out) const override;
    const char* perMostDerivedClassName() const override { return "W4dUVSphericalEnvMap"; }
    const void* perMostDerivedAddress() const override { return this; }
    void setTexture(const RenTexture& texture);

private:
    CtlCountedPtr<RenUVTransform> transform_;
};

class W4dEntity;

// Queues a plan moving the texture coordinates from one region of an atlas texture to another on
// the entity, or on any composite link below it that draws the texture; true when one was queued.
bool addTextureWelderUVPlan(W4dEntity* pEntity, const RenTexture& atlas, std::size_t fromEntry, std::size_t toEntry,
                            const double& startTime, std::uint32_t repetitions, std::uint32_t animationId,
                            const double& duration, std::uint32_t maxLOD);
bool addTextureWelderUVPlanByName(W4dEntity* pEntity, std::string_view atlasName, std::string_view fromEntry,
                                  std::string_view toEntry, const double& startTime, std::uint32_t repetitions,
                                  std::uint32_t animationId, const double& duration, std::uint32_t maxLOD);

// Whether a material of the object's levels 0 to maxLOD draws the texture in a texture effect.
class W4dPhysicalObject;
bool w4dUsesTextureInEffect(const W4dPhysicalObject& object, const RenTexture& texture, std::uint32_t maxLOD);
