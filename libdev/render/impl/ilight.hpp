/*
 * Models a light as a small class tree: the base holds colour, switching and registration state,
 * one branch adds a direction, the other a position with range and attenuation. A manager gives a
 * light its index and itself as manager, after which setOn reports to it, and enable and apply
 * carry the light to the device. Three flags must be kept apart: on_ is what the scene wants,
 * enabledOnDevice_ is what the device was last told, and switched_ records that the latter changed
 * since it was last cleared.
 */
#pragma once

// The light records behind the public light handles: colour, on flag, the Direct3D index while
// registered, and what each kind sends to the device.

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/constructor.hpp"
#include "render/colour.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>

namespace platform::gfx
{
class Device;
}

class PerOstream;
class PerIstream;
class RenLightManager;

class RenILight
{
public:
    // Marks a light that has no device index; apply and enable pass the index on unchecked, so
    // neither should be called while it holds this.
    static constexpr std::uint32_t noIndex = 0xFFFF;

    RenILight() = default;
    RenILight(const RenILight&) = delete;
    RenILight& operator=(const RenILight&) = delete;
    virtual ~RenILight() = default;

    // Adds what the light gives a surface facing +z.
    virtual void addToFlatColour(RenColour& colour) const = 0;
    virtual void print(std::ostream& out) const = 0;
    // A hook for work needed ahead of apply; the empty default lets a kind without any leave it
    // out.
    virtual void beforeApply() {}
    virtual void apply(platform::gfx::Device* pDevice) = 0;
    static const char* perClassName() { return "RenILight"; }
    virtual const char* perMostDerivedClassName() const = 0;
    // Returned as void, so it must come from the final class, where `this` is the address of the
    // whole object.
    virtual const void* perMostDerivedAddress() const = 0;

    // LightEnable only when the device's state changes.
    void enable(platform::gfx::Device* pDevice, bool on);
    // The scene wants the light; the registering manager's light sets follow.
    void setOn(bool on);
    bool isOn() const noexcept { return on_; }
    bool switched() const noexcept { return switched_; }
    // enable only ever sets the flag, so whoever consumes the change has to clear it.
    void clearSwitched() noexcept { switched_ = false; }
    bool isEnabledOnDevice() const noexcept { return enabledOnDevice_; }

    const RenColour& colour() const noexcept { return colour_.value(); }
    void colour(const RenColour& colour) noexcept { colour_.value() = colour; }

    std::uint32_t index() const noexcept { return index_; }
    void index(std::uint32_t index) noexcept { index_ = index; }
    RenLightManager* manager() const noexcept { return pManager_; }
    // Only stores the pointer, without reporting the current on state; setOn reports later
    // changes. The light does not own the manager, which must outlive the link or be reset to
    // null.
    void manager(RenLightManager* pManager) noexcept { pManager_ = pManager; }

    friend std::ostream& operator<<(std::ostream& out, const RenILight& light)
    {
        light.print(out);
        return out;
    }

    // Colour and on flag; a light read back is unregistered.
    friend void perWrite(PerOstream& out, const RenILight& light);
    friend void perRead(PerIstream& in, RenILight& light);

private:
    UtlProperty<RenColour> colour_ = RenColour::white();
    bool switched_ = false;
    // A new light is wanted by the scene but not yet enabled on the device, so the first
    // enable(device, true) does reach it.
    bool on_ = true;
    std::uint32_t index_ = noIndex;
    RenLightManager* pManager_ = nullptr;
    bool enabledOnDevice_ = false;
};

class RenIDirectionalLight : public RenILight
{
public:
    using PerBase = RenILight;

    void addToFlatColour(RenColour& colour) const override;
    void print(std::ostream& out) const override;
    void apply(platform::gfx::Device* pDevice) override;

    const MexVec3& direction() const noexcept { return direction_.value(); }
    void direction(const MexVec3& direction) noexcept { direction_.value() = direction; }

    static const char* perClassName() { return "RenIDirectionalLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenIDirectionalLight& light);
    friend void perRead(PerIstream& in, RenIDirectionalLight& light);

private:
    // The default has no z part, so such a light adds nothing in addToFlatColour until it is
    // turned.
    UtlProperty<MexVec3> direction_ = MexVec3(1, 0, 0);
};

// Still abstract: print and apply are left to the concrete kind. Each setter that affects the
// integral marks it stale, and a new one must do the same.
class RenIAttenuatedLight : public RenILight
{
public:
    using PerBase = RenILight;

    // Position plays no part in the flat colour, so these lights leave the sum untouched.
    void addToFlatColour(RenColour&) const override {}

    const MexPoint3d& position() const noexcept { return position_.value(); }
    void position(const MexPoint3d& position) noexcept { position_.value() = position; }
    float range() const noexcept { return range_; }
    float reciprocalRange() const noexcept { return reciprocalRange_; }
    void setRange(float range);
    float constantAttenuation() const noexcept { return constant_; }
    float linearAttenuation() const noexcept { return linear_; }
    float quadraticAttenuation() const noexcept { return quadratic_; }
    void constantAttenuation(float value);
    void linearAttenuation(float value);
    void quadraticAttenuation(float value);

    // The light's output integrated over spheres from `from` to `to` (midpoint rule), scaled by
    // its mean colour. The integral is cached until an attenuation factor or the range changes.
    float totalIntensity(float from, float to, std::uint32_t steps);

    static const char* perClassName() { return "RenIAttenuatedLight"; }
    friend void perWrite(PerOstream& out, const RenIAttenuatedLight& light);
    friend void perRead(PerIstream& in, RenIAttenuatedLight& light);

private:
    UtlProperty<MexPoint3d> position_ = MexPoint3d(0, 0, 0);
    float range_ = 0;
    // Kept equal to 1 / range_ by setRange, for example 0.02 for a range of 50; range_ must not be
    // assigned without it. Both are 0 until a range is set or read.
    float reciprocalRange_ = 0;
    float constant_ = 0.1f;
    float linear_ = 0.1f;
    float quadratic_ = 0.1f;
    // Holds the integral before colour scaling, which is why the colour setter need not touch
    // stale_.
    double cachedIntensity_ = 0;
    bool stale_ = true;
};

class RenIPointLight : public RenIAttenuatedLight
{
public:
    using PerBase = RenIAttenuatedLight;

    // Goes through setRange, so the reciprocal is right from the start; the range must not be 0.
    explicit RenIPointLight(float range);
    // Range 0 until read.
    explicit RenIPointLight(PerConstructor) {}

    void print(std::ostream& out) const override;
    void apply(platform::gfx::Device* pDevice) override;

    static const char* perClassName() { return "RenIPointLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenIPointLight& light);
    friend void perRead(PerIstream& in, RenIPointLight& light);
};
