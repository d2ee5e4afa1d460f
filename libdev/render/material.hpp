#pragma once

// The material value: a handle on a counted, interned body. Copies share the body; every
// setter copies on write, so materials of equal content keep sharing one body and equality
// and order of sharable materials are pointer comparisons.

#include "containers/countedptr.hpp"
#include "render/colour.hpp"

#include <cstdint>
#include <iosfwd>

class PerOstream;
class PerIstream;
class RenIMatBody;
class RenMultiTexture;
class RenTexture;

class RenMaterial
{
public:
    struct Private
    {
    };

    // The manager's default body.
    RenMaterial();
    // A body of its own, never interned, changed in place.
    explicit RenMaterial(Private);
    // The interned body of that diffuse and ambient colour.
    explicit RenMaterial(const RenColour& colour);
    RenMaterial(const RenMaterial& other);
    RenMaterial& operator=(const RenMaterial& other);
    ~RenMaterial();

    void makeUnique();
    void makeUniqueUnshared();

    RenColour diffuse() const;
    RenColour emissive() const;
    RenColour specular() const;
    bool isDiffuseBlack() const;
    bool sameColours(const RenMaterial& other) const;
    bool hasAlpha() const;
    bool isTranslucent() const;
    // The effect's texture, else the null texture.
    const RenTexture& texture() const;
    CtlCountedPtr<RenMultiTexture> textureEffect() const;
    bool hasTextureEffect() const;
    void print(std::ostream& out) const;

    void setDiffuse(const RenColour& colour);
    void setSpecular(const RenColour& colour);
    void setEmissive(const RenColour& colour);
    // Kept negated.
    void setCoplanarPriority(int priority);
    void setSortPriority(std::int16_t priority);
    void setBilinear(bool on);
    void setInterMeshCoplanar(bool on);
    void setAbsoluteAlphaSort(bool on);
    // Additive blending (destination ONE) instead of INVSRCALPHA.
    void setAdditiveAlpha(bool on);
    // A single-texture effect is made for the texture or clamp value when there is no effect.
    void setTexture(const RenTexture& texture);
    // Non-zero: the main texture is clamped.
    void setTextureClamp(int clamp);
    void setMultiTexture(const CtlCountedPtr<RenMultiTexture>& effect);

    const RenIMatBody& body() const noexcept { return *pBody_; }
    RenIMatBody& privateBody() noexcept { return *pBody_; }

    bool operator==(const RenMaterial& other) const;
    bool operator!=(const RenMaterial& other) const { return !(*this == other); }
    bool operator<(const RenMaterial& other) const;

    friend std::ostream& operator<<(std::ostream& out, const RenMaterial& material);

    static const char* perClassName() { return "RenMaterial"; }
    friend void perWrite(PerOstream& out, const RenMaterial& material);
    friend void perRead(PerIstream& in, RenMaterial& material);

private:
    template <class Change>
    void change(Change&& apply);
    template <class Change>
    void changeBody(RenIMatBody* pBody, Change&& apply);
    void take(RenIMatBody* pBody);
    // The body a stream gave, interned.
    void takeRead(RenIMatBody* pRead);
    void drop();

    RenIMatBody* pBody_ = nullptr;
};
