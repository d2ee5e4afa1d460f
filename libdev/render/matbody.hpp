#pragma once

// The shared, counted body of a material: its Direct3D colours, blending and sorting settings
// and the alpha kind derived from them. Bodies are owned by the material manager, which
// interns the sharable ones so that materials of equal content share one body.

#include "containers/countedptr.hpp"
#include "platform/gfx/types.hpp"
#include "render/colour.hpp"

#include <cstdint>
#include <iosfwd>

class PerOstream;
class PerIstream;
class RenMaterialManager;
class RenMaterial;
class RenMultiTexture;
class RenIDevice;
class RenTexture;

class RenIMatBody
{
public:
    // The alpha kinds a material may impose instead of its texture's.
    enum AlphaOverride : int
    {
        NO_ALPHA = 0,
        ONE_BIT_ALPHA = 1,
        MULTI_BIT_ALPHA = 2
    };

    RenIMatBody();
    // Index -1, not filed, no handles; everything else copied.
    RenIMatBody(const RenIMatBody& other);
    RenIMatBody& operator=(const RenIMatBody&) = delete;
    virtual ~RenIMatBody();

    static const char* perClassName() { return "RenIMatBody"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }

    RenColour diffuse() const;
    RenColour ambient() const;
    RenColour specular() const;
    RenColour emissive() const;
    const platform::gfx::Material& colours() const noexcept { return colours_; }
    // Null: an untextured material.
    const CtlCountedPtr<RenMultiTexture>& textureEffect() const noexcept { return textureEffect_; }

    std::int32_t index() const noexcept { return index_; }
    std::uint32_t alphaBlendOp() const noexcept { return alphaBlendOp_; }
    std::int16_t coplanarPriority() const noexcept { return coplanarPriority_; }
    std::int16_t sortPriority() const noexcept { return sortPriority_; }
    std::uint16_t handleCount() const noexcept { return handleCount_; }
    bool interMeshCoplanar() const noexcept { return interMeshCoplanar_; }
    bool isSharable() const noexcept { return sharable_; }
    bool isPrivate() const noexcept { return private_; }
    bool absoluteAlphaSort() const noexcept { return absoluteAlphaSort_; }
    bool isFiled() const noexcept { return filed_; }
    bool hasAlpha() const noexcept { return hasAlpha_; }
    bool isTranslucent() const noexcept { return translucent_; }
    bool isBilinear() const noexcept { return bilinear_; }
    bool separateGlobalPass() const noexcept { return separateGlobalPass_; }

    // 2 when drawn with the global texture in a pass of its own, else 1.
    int passCount(bool withGlobalTexture) const noexcept;
    bool needsSeparatePass(bool withGlobalTexture, bool forced) const noexcept;

    // Puts the material on the device: the Direct3D material, alpha reference and destination
    // blend only when this body or the device alpha factor changed since the last apply; the
    // texture stages every time.
    void apply(RenIDevice* pDevice, bool withGlobalTexture);
    // The set-up of a pass after the first: the global texture's second pass.
    void applyGlobalTexturePass(RenIDevice* pDevice, bool withGlobalTexture, int pass) const;
    // "Translucent Alpha Ref" of "display", read once; 128 when absent or not above 0.
    static std::uint32_t translucentAlphaRef();

    // Imposes an alpha kind (called on private bodies by the mesh reader).
    void setTextureAlphaOverride(int kind);

    // The bucket of the material hash: the texture's id when textured, else from the diffuse
    // colour's bits; 0 to 1,023.
    std::uint32_t hashValue() const noexcept;

    // Content equality and order (interning and material-keyed maps).
    bool operator==(const RenIMatBody& other) const;
    bool operator<(const RenIMatBody& other) const;

    friend std::ostream& operator<<(std::ostream& out, const RenIMatBody& body);

    friend void perWrite(PerOstream& out, const RenIMatBody& body);
    friend void perRead(PerIstream& in, RenIMatBody& body);

private:
    friend class RenMaterialManager;
    friend class RenMaterialHashTable;
    friend class RenMaterial;

    void setDiffuseColour(const RenColour& colour);
    void updateAlphaFlags();
    // A single-texture effect when there is none yet.
    RenMultiTexture& ensureTextureEffect();
    void setTextureEffect(const CtlCountedPtr<RenMultiTexture>& effect);
    void setTexture(const RenTexture& texture);
    void setTextureClamp(int clamp);

    std::int32_t index_ = -1;
    CtlCountedPtr<RenMultiTexture> textureEffect_;
    platform::gfx::Material colours_;
    std::uint32_t alphaBlendOp_ = 6;
    std::int16_t coplanarPriority_ = 0;
    std::int16_t sortPriority_ = 0;
    std::uint16_t handleCount_ = 0;
    bool interMeshCoplanar_ = false;
    bool sharable_ = true;
    bool private_ = false;
    bool absoluteAlphaSort_ = false;
    bool filed_ = false;
    bool hasAlpha_ = false;
    bool translucent_ = false;
    bool alphaOverrideSet_ = false;
    bool overrideHasAlpha_ = false;
    bool overrideTranslucent_ = false;
    bool bilinear_ = false;
    bool separateGlobalPass_ = false;
};
