#include "render/matbody.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"
#include "render/texturestatemanager.hpp"
#include "platform/gfx/device.hpp"
#include "system/registry.hpp"

#include <bit>
#include <ostream>

namespace
{
platform::gfx::ColourValue valueOf(const RenColour& c)
{
    return {c.r(), c.g(), c.b(), c.alpha()};
}

RenColour colourOf(const platform::gfx::ColourValue& v)
{
    return RenColour(v.r, v.g, v.b, v.a);
}

bool sameValue(const platform::gfx::ColourValue& a, const platform::gfx::ColourValue& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// -1, 0 or 1 as a is smaller than, equal to or larger than b.
template <class T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}
} // namespace

RenIMatBody::RenIMatBody()
{
    colours_.diffuse = valueOf(RenColour::white());
    colours_.ambient = valueOf(RenColour::white());
    colours_.specular = valueOf(RenColour::black());
    colours_.emissive = valueOf(RenColour::black());
}

RenIMatBody::RenIMatBody(const RenIMatBody& other)
    : colours_(other.colours_),
      alphaBlendOp_(other.alphaBlendOp_),
      coplanarPriority_(other.coplanarPriority_),
      sortPriority_(other.sortPriority_),
      interMeshCoplanar_(other.interMeshCoplanar_),
      sharable_(other.sharable_),
      private_(other.private_),
      absoluteAlphaSort_(other.absoluteAlphaSort_),
      hasAlpha_(other.hasAlpha_),
      translucent_(other.translucent_),
      alphaOverrideSet_(other.alphaOverrideSet_),
      overrideHasAlpha_(other.overrideHasAlpha_),
      overrideTranslucent_(other.overrideTranslucent_),
      bilinear_(other.bilinear_),
      separateGlobalPass_(other.separateGlobalPass_)
{
}

RenIMatBody::~RenIMatBody() = default;

RenColour RenIMatBody::diffuse() const
{
    return colourOf(colours_.diffuse);
}

RenColour RenIMatBody::ambient() const
{
    return colourOf(colours_.ambient);
}

RenColour RenIMatBody::specular() const
{
    return colourOf(colours_.specular);
}

RenColour RenIMatBody::emissive() const
{
    return colourOf(colours_.emissive);
}

int RenIMatBody::passCount(bool withGlobalTexture) const noexcept
{
    return withGlobalTexture && separateGlobalPass_ ? 2 : 1;
}

bool RenIMatBody::needsSeparatePass(bool withGlobalTexture, bool forced) const noexcept
{
    return (translucent_ || forced) && passCount(withGlobalTexture) < 2;
}

std::uint32_t RenIMatBody::translucentAlphaRef()
{
    static const std::uint32_t value = [] {
        SysRegistry& registry = SysRegistry::instance();
        if (!registry.isRootSet())
            return std::uint32_t(128);
        const auto read = static_cast<std::int32_t>(
            registry.queryIntegerValue("display", "Translucent Alpha Ref", SysRegistry::CURRENT_USER));
        return read > 0 ? std::uint32_t(read) : std::uint32_t(128);
    }();
    return value;
}

void RenIMatBody::apply(RenIDevice* pDevice, bool withGlobalTexture)
{
    namespace gfx = platform::gfx;
    RenStateManager& renderStateManager = *pDevice->pStateManager();
    const float factor = renAlphaFactor();
    if (renderStateManager.lastMaterial() != this || renderStateManager.lastMaterialAlphaFactor() != factor)
    {
        renderStateManager.lastMaterial(this, factor);
        const float alpha = colours_.diffuse.a;
        colours_.diffuse.a = alpha * factor;
        colours_.ambient.a = alpha * factor;
        renD3DChecker().checkResult(pDevice->d3dDevice()->setMaterial(&colours_),
                                    "MatBody:193 d3dDev->SetMaterial(&colours_)");
        colours_.diffuse.a = alpha;
        colours_.ambient.a = alpha;

        std::uint32_t desiredAlphaRef = 0;
        if (hasAlpha_)
        {
            if (!translucent_ && !renAlphaFactorChanged())
                desiredAlphaRef = 160;
            else if (passCount(withGlobalTexture) > 1)
                desiredAlphaRef = translucentAlphaRef();
        }
        renD3DChecker().checkResult(renderStateManager.setAlphaRefState(desiredAlphaRef),
                                    "MatBody:233 renderStateManager.setAlphaRefState( desiredAlphaRef )");
        renD3DChecker().checkResult(renderStateManager.setDestBlendState(alphaBlendOp_),
                                    "MatBody:234 renderStateManager.setDestBlendState( alphaBlendOp_ )");
    }

    // Untextured: no stage does anything. The global texture's own stage joins with its owner.
    if (!withGlobalTexture)
    {
        RenTextureStateManager* pTexMgr = pDevice->pTextureStateManager();
        renD3DChecker().checkResult(pTexMgr->setState(0, gfx::StageState::colourOp, gfx::textureOp::disable),
                                    "MatBody:294 pTexMgr->setState(0, D3DTSS_COLOROP, D3DTOP_DISABLE)");
        renD3DChecker().checkResult(pTexMgr->setState(0, gfx::StageState::alphaOp, gfx::textureOp::disable),
                                    "MatBody:300 pTexMgr->setState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)");
    }
}

void RenIMatBody::applyGlobalTexturePass(RenIDevice*, bool, int) const
{
}

void RenIMatBody::setTextureAlphaOverride(int kind)
{
    alphaOverrideSet_ = true;
    overrideHasAlpha_ = kind == ONE_BIT_ALPHA || kind == MULTI_BIT_ALPHA;
    overrideTranslucent_ = kind == MULTI_BIT_ALPHA;
    updateAlphaFlags();
}

void RenIMatBody::setDiffuseColour(const RenColour& colour)
{
    colours_.diffuse = valueOf(colour);
    colours_.ambient = valueOf(colour);
    updateAlphaFlags();
}

void RenIMatBody::updateAlphaFlags()
{
    const bool partial = colours_.diffuse.a != 1.0f;
    hasAlpha_ = partial || (alphaOverrideSet_ && overrideHasAlpha_);
    translucent_ = partial || (alphaOverrideSet_ && overrideTranslucent_);
}

std::uint32_t RenIMatBody::hashValue() const noexcept
{
    constexpr std::uint32_t mask = 1024 - 1;
    const std::uint32_t r = std::bit_cast<std::uint32_t>(colours_.diffuse.r);
    const std::uint32_t g = std::bit_cast<std::uint32_t>(colours_.diffuse.g);
    const std::uint32_t b = std::bit_cast<std::uint32_t>(colours_.diffuse.b);
    return ((r >> 19) ^ (g >> 20) ^ (b >> 18)) & mask;
}

bool RenIMatBody::operator==(const RenIMatBody& other) const
{
    return sameValue(colours_.diffuse, other.colours_.diffuse) &&
           sameValue(colours_.emissive, other.colours_.emissive) && alphaOverrideSet_ == other.alphaOverrideSet_ &&
           overrideHasAlpha_ == other.overrideHasAlpha_ && overrideTranslucent_ == other.overrideTranslucent_ &&
           coplanarPriority_ == other.coplanarPriority_ && sortPriority_ == other.sortPriority_ &&
           interMeshCoplanar_ == other.interMeshCoplanar_ && alphaBlendOp_ == other.alphaBlendOp_ &&
           absoluteAlphaSort_ == other.absoluteAlphaSort_ && sameValue(colours_.specular, other.colours_.specular);
}

bool RenIMatBody::operator<(const RenIMatBody& other) const
{
    const auto& d = colours_.diffuse;
    const auto& od = other.colours_.diffuse;
    const auto& e = colours_.emissive;
    const auto& oe = other.colours_.emissive;
    const int steps[] = {
        order(d.r, od.r),
        order(d.a, od.a),
        order(d.g, od.g),
        order(d.b, od.b),
        order(e.r, oe.r),
        order(e.g, oe.g),
        order(e.b, oe.b),
        order(std::uint8_t(alphaOverrideSet_), std::uint8_t(other.alphaOverrideSet_)),
        order(std::uint8_t(overrideHasAlpha_), std::uint8_t(other.overrideHasAlpha_)),
        order(std::uint8_t(overrideTranslucent_), std::uint8_t(other.overrideTranslucent_)),
        order(alphaBlendOp_, other.alphaBlendOp_),
        order(coplanarPriority_, other.coplanarPriority_),
        order(sortPriority_, other.sortPriority_),
        order(std::uint8_t(interMeshCoplanar_), std::uint8_t(other.interMeshCoplanar_)),
        order(std::uint8_t(absoluteAlphaSort_), std::uint8_t(other.absoluteAlphaSort_)),
    };
    for (int step : steps)
        if (step != 0)
            return step < 0;
    return false;
}

std::ostream& operator<<(std::ostream& out, const RenIMatBody& body)
{
    return out << "material: no texture, " << body.diffuse();
}
