#pragma once

// A change of the texture coordinates of the stages that draw one texture (the null texture:
// every texture): a scroll, a rotation, a mapping into a rectangle through the stage's texture
// transform, or spherical environment coordinates. Applied with each material by whatever
// draws it.

#include "containers/countedptr.hpp"
#include "platform/gfx/types.hpp"
#include "render/texture.hpp"

#include <cstdint>
#include <iosfwd>

class PerOstream;
class PerIstream;
class RenIDevice;
class RenMultiTexture;

class RenUVTransform
{
public:
    using Ptr = CtlCountedPtr<RenUVTransform>;

    RenUVTransform(const RenUVTransform&) = default;
    RenUVTransform& operator=(const RenUVTransform&) = delete;
    virtual ~RenUVTransform();

    virtual void apply(RenIDevice* pDevice, std::uint32_t stage) const = 0;
    virtual void print(std::ostream& out) const = 0;
    virtual Ptr clone() const = 0;
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const = 0;

    void setTexture(const RenTexture& texture) { texture_ = texture; }
    const RenTexture& texture() const noexcept { return texture_; }
    bool isIdentity() const noexcept { return identity_; }
    // The transform's texture is the null texture or this one.
    bool appliesTo(const RenTexture& texture) const;

    // Applies the transform to the stages of a technique that draw its texture, and switches
    // the texture transform off on the others.
    void applyToStage(RenIDevice* pDevice, const RenMultiTexture& technique) const;
    // The stage's texture transform off.
    static void disableStage(RenIDevice* pDevice, std::uint32_t stage);

    static const char* perClassName() { return "RenUVTransform"; }
    friend void perWrite(PerOstream& out, const RenUVTransform& transform);
    friend void perRead(PerIstream& in, RenUVTransform& transform);

    friend std::ostream& operator<<(std::ostream& out, const RenUVTransform& transform);

protected:
    explicit RenUVTransform(bool identity = false) : identity_(identity) {}
    // The texture transform of the stage set to a matrix that this kind rewrites at every apply.
    static void setStageMatrix(RenIDevice* pDevice, std::uint32_t stage, const platform::gfx::Matrix* pMatrix,
                               const char* callText);

private:
    RenTexture texture_;
    bool identity_;
};
