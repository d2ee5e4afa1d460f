/*
 * Holds a material's content, puts it on the device and compares, hashes and stores it. Setters
 * that can affect transparency end by recomputing the two alpha flags, which apply() and the pass
 * questions then simply read. A change of texture effect also settles whether the global texture
 * needs a pass of its own. apply() asks the state manager which body and alpha factor it saw last
 * and skips the material states when both match. Saving and loading must keep the same field order
 * and flag bits.
 */
#include "render/matbody.hpp"

#include "render/d3dchecker.hpp"
#include "render/device.hpp"
#include "render/globaltexture.hpp"
#include "render/impl/devicei.hpp"
#include "render/mtsingletex.hpp"
#include "render/texbody.hpp"
#include "render/multitexture.hpp"
#include "render/statemanager.hpp"
#include "render/texturestatemanager.hpp"
#include "platform/gfx/device.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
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

// Exact comparison without tolerance: 0.5 and 0.5001 are different colours, and so make different
// materials.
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

// The effect is cloned because setTexture() and setTextureClamp() change it in place; a shared one
// would carry the change into the other body.
RenIMatBody::RenIMatBody(const RenIMatBody& other)
    : textureEffect_(other.textureEffect_.isSet() ? other.textureEffect_->clone() : CtlCountedPtr<RenMultiTexture>()),
      colours_(other.colours_),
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

// A body that already takes two passes never needs another. A translucent one with
// separateGlobalPass_ set gives false when drawn with the global texture, but true without it, as
// passCount() is then 1.
bool RenIMatBody::needsSeparatePass(bool withGlobalTexture, bool forced) const noexcept
{
    return (translucent_ || forced) && passCount(withGlobalTexture) < 2;
}

// The first call fixes the value for the rest of the run, even the 128 used when the registry root
// is not yet set. The signed cast makes a stored 0xFFFFFFFF read as -1, which also gives 128; a
// stored 200 is used as it is.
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
    // Compares the body's address and the factor, not the colours themselves.
    if (renderStateManager.lastMaterial() != this || renderStateManager.lastMaterialAlphaFactor() != factor)
    {
        renderStateManager.lastMaterial(this, factor);
        // The scaled alpha is only for the device. With alpha 0.8 and factor 0.5, 0.4 is sent and
        // 0.8 is put back, because equality, order and the alpha flags work on the stored value.
        const float alpha = colours_.diffuse.a;
        colours_.diffuse.a = alpha * factor;
        colours_.ambient.a = alpha * factor;
        renD3DChecker().checkResult(pDevice->d3dDevice()->setMaterial(&colours_),
                                    "MatBody:193 d3dDev->SetMaterial(&colours_)");
        colours_.diffuse.a = alpha;
        colours_.ambient.a = alpha;

        // One-bit alpha gets 160 while the alpha factor is unchanged. Failing that, a body with
        // alpha drawn in two passes gets the registry value. The rest, opaque bodies included,
        // keep 0.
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

    RenGlobalTexture* pGlobal = withGlobalTexture ? pDevice->globalTexture() : nullptr;
    if (textureEffect_.isSet())
    {
        // The effect takes the first stages and a compatible global texture the next one: after an
        // effect with two stages, 0 and 1, it goes to stage 2. An incompatible one is left to
        // applyGlobalTexturePass().
        textureEffect_->applyStates(pDevice, bilinear_, !hasAlpha_);
        if (pGlobal && textureEffect_->isGlobalTextureCompatible())
            pGlobal->applyAtStage(pDevice, textureEffect_->stageCount());
    }
    else if (pGlobal)
        pGlobal->applyAtStage(pDevice, 0);
    else
    {
        // Untextured: no stage does anything.
        RenTextureStateManager* pTexMgr = pDevice->pTextureStateManager();
        // In Direct3D a disabled colour operation ends the stage cascade, so stage 0 is enough and
        // later stages can keep their old states.
        renD3DChecker().checkResult(pTexMgr->setState(0, gfx::StageState::colourOp, gfx::textureOp::disable),
                                    "MatBody:294 pTexMgr->setState(0, D3DTSS_COLOROP, D3DTOP_DISABLE)");
        renD3DChecker().checkResult(pTexMgr->setState(0, gfx::StageState::alphaOp, gfx::textureOp::disable),
                                    "MatBody:300 pTexMgr->setState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)");
    }
}

void RenIMatBody::applyGlobalTexturePass(RenIDevice* pDevice, bool, int) const
{
    if (RenGlobalTexture* pGlobal = pDevice->globalTexture())
        pGlobal->applySecondPass(pDevice);
}

// NO_ALPHA is an override too: it makes the body opaque even if its texture has alpha. A diffuse
// alpha other than 1 still wins over each kind.
void RenIMatBody::setTextureAlphaOverride(int kind)
{
    alphaOverrideSet_ = true;
    overrideHasAlpha_ = kind == ONE_BIT_ALPHA || kind == MULTI_BIT_ALPHA;
    overrideTranslucent_ = kind == MULTI_BIT_ALPHA;
    updateAlphaFlags();
}

// Ambient follows diffuse, alpha included; equality relies on this and compares only diffuse.
void RenIMatBody::setDiffuseColour(const RenColour& colour)
{
    colours_.diffuse = valueOf(colour);
    colours_.ambient = valueOf(colour);
    updateAlphaFlags();
}

// The first source that applies decides: diffuse alpha, then the override, then the texture
// effect. Diffuse alpha 0.5 with a NO_ALPHA override therefore sets both flags.
void RenIMatBody::updateAlphaFlags()
{
    if (colours_.diffuse.a != 1.0f)
        hasAlpha_ = translucent_ = true;
    else if (alphaOverrideSet_)
    {
        hasAlpha_ = overrideHasAlpha_;
        translucent_ = overrideTranslucent_;
    }
    else if (textureEffect_.isSet())
    {
        hasAlpha_ = textureEffect_->hasAlpha();
        translucent_ = textureEffect_->isTranslucent();
    }
    else
        hasAlpha_ = translucent_ = false;
}

// Setting only a clamp on an untextured body also creates an effect, so a set effect does not
// prove that there is a texture.
RenMultiTexture& RenIMatBody::ensureTextureEffect()
{
    if (!textureEffect_.isSet())
    {
        textureEffect_ = CtlCountedPtr<RenMultiTexture>(new RenMTSingleTex);
        separateGlobalPass_ = !textureEffect_->isGlobalTextureCompatible();
    }
    return *textureEffect_;
}

void RenIMatBody::setTexture(const RenTexture& texture)
{
    ensureTextureEffect().setTexture(texture);
    // Asked again after the texture is set, as the effect's answer may depend on it.
    separateGlobalPass_ = !textureEffect_->isGlobalTextureCompatible();
    bilinear_ = texture.isBilinear();
    updateAlphaFlags();
}

void RenIMatBody::setTextureClamp(int clamp)
{
    ensureTextureEffect().setClamp(clamp);
}

void RenIMatBody::setTextureEffect(const CtlCountedPtr<RenMultiTexture>& effect)
{
    textureEffect_ = effect;
    // A null effect makes the body untextured, with no separate pass.
    separateGlobalPass_ = effect.isSet() && !effect->isGlobalTextureCompatible();
    updateAlphaFlags();
}

// Texture id 1,030 falls in bucket 1,030 - 1,024 = 6. Without a texture id the top bits of the
// diffuse floats are mixed: 1, 1, 1 gives (2,032 ^ 1,016 ^ 4,064) & 1,023 = 1,000. Changing the
// texture or the diffuse colour can therefore move a body to another bucket.
std::uint32_t RenIMatBody::hashValue() const noexcept
{
    constexpr std::uint32_t mask = 1024 - 1;
    if (textureEffect_.isSet() && textureEffect_->texture().id() != 0)
        return textureEffect_->texture().id() & mask;
    const std::uint32_t r = std::bit_cast<std::uint32_t>(colours_.diffuse.r);
    const std::uint32_t g = std::bit_cast<std::uint32_t>(colours_.diffuse.g);
    const std::uint32_t b = std::bit_cast<std::uint32_t>(colours_.diffuse.b);
    return ((r >> 19) ^ (g >> 20) ^ (b >> 18)) & mask;
}

namespace
{
// Two missing effects are equal, one missing is not; two present ones are compared by content, not
// address.
bool sameEffect(const CtlCountedPtr<RenMultiTexture>& a, const CtlCountedPtr<RenMultiTexture>& b)
{
    if (a.isSet() != b.isSet())
        return false;
    return !a.isSet() || a->sameContent(*b);
}
} // namespace

// hasAlpha_ and translucent_ are left out because they derive from fields compared here. The
// sharable_, private_ and bilinear_ flags take no part either.
bool RenIMatBody::operator==(const RenIMatBody& other) const
{
    return sameValue(colours_.diffuse, other.colours_.diffuse) &&
           sameValue(colours_.emissive, other.colours_.emissive) &&
           sameEffect(textureEffect_, other.textureEffect_) && alphaOverrideSet_ == other.alphaOverrideSet_ &&
           overrideHasAlpha_ == other.overrideHasAlpha_ && overrideTranslucent_ == other.overrideTranslucent_ &&
           coplanarPriority_ == other.coplanarPriority_ && sortPriority_ == other.sortPriority_ &&
           interMeshCoplanar_ == other.interMeshCoplanar_ && alphaBlendOp_ == other.alphaBlendOp_ &&
           absoluteAlphaSort_ == other.absoluteAlphaSort_ && sameValue(colours_.specular, other.colours_.specular);
}

// Bodies without an effect sort before those with one, and two effects are ordered by content
// first. Only a tie there reaches the fields below.
bool RenIMatBody::operator<(const RenIMatBody& other) const
{
    const CtlCountedPtr<RenMultiTexture>& effect = textureEffect_;
    const CtlCountedPtr<RenMultiTexture>& otherEffect = other.textureEffect_;
    if (effect.isSet() && otherEffect.isSet())
    {
        if (effect->contentLess(*otherEffect))
            return true;
        if (!effect->sameContent(*otherEffect))
            return false;
    }
    else if (effect.isSet() != otherEffect.isSet())
        return !effect.isSet();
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
    // The first difference decides: red 0.2 sorts before red 0.5 whatever the later fields hold.
    for (int step : steps)
        if (step != 0)
            return step < 0;
    return false;
}

std::ostream& operator<<(std::ostream& out, const RenIMatBody& body)
{
    // Both tests are needed, since an effect can exist while its texture is null.
    const bool textured = body.textureEffect_.isSet() && !body.textureEffect_->texture().isNull();
    if (!textured)
        return out << "material: no texture, " << body.diffuse();
    return out << "material: " << body.textureEffect_->texture().body().name() << ", " << body.diffuse();
}

// Index, handle count and filed state belong to the running program and are not written; nor is
// separateGlobalPass_, which loading sets anew.
void perWrite(PerOstream& out, const RenIMatBody& body)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    persistence.writeRaw(out, &body.colours_, sizeof body.colours_);
    perWriteRaw(out, body.coplanarPriority_);
    perWriteRaw(out, body.sortPriority_);
    perWriteRaw(out, body.alphaBlendOp_);
    // A sharable, translucent body with alpha and nothing else set gives 0x002 + 0x020 + 0x040 =
    // 0x062. A new flag needs an unused bit here and the same one in perRead().
    const std::uint16_t flags = std::uint16_t(
        (body.interMeshCoplanar_ ? 0x001 : 0) | (body.sharable_ ? 0x002 : 0) | (body.private_ ? 0x004 : 0) |
        (body.absoluteAlphaSort_ ? 0x008 : 0) | (body.bilinear_ ? 0x010 : 0) | (body.translucent_ ? 0x020 : 0) |
        (body.hasAlpha_ ? 0x040 : 0) | (body.alphaOverrideSet_ ? 0x080 : 0) | (body.overrideHasAlpha_ ? 0x100 : 0) |
        (body.overrideTranslucent_ ? 0x200 : 0));
    perWriteRaw(out, flags);
    // Raw mode ends before the effect, which goes through the normal object stream; perRead()
    // switches at the same point.
    persistence.setRawMode(out, false);
    out << body.textureEffect_;
}

void perRead(PerIstream& in, RenIMatBody& body)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    persistence.readRaw(in, &body.colours_, sizeof body.colours_);
    perReadRaw(in, body.coplanarPriority_);
    perReadRaw(in, body.sortPriority_);
    perReadRaw(in, body.alphaBlendOp_);
    std::uint16_t flags = 0;
    perReadRaw(in, flags);
    persistence.setRawMode(in, false);
    body.interMeshCoplanar_ = (flags & 0x001) != 0;
    body.sharable_ = (flags & 0x002) != 0;
    body.private_ = (flags & 0x004) != 0;
    body.absoluteAlphaSort_ = (flags & 0x008) != 0;
    body.bilinear_ = (flags & 0x010) != 0;
    // The alpha flags are taken from the stream as saved, not recomputed.
    body.translucent_ = (flags & 0x020) != 0;
    body.hasAlpha_ = (flags & 0x040) != 0;
    body.alphaOverrideSet_ = (flags & 0x080) != 0;
    body.overrideHasAlpha_ = (flags & 0x100) != 0;
    body.overrideTranslucent_ = (flags & 0x200) != 0;
    in >> body.textureEffect_;

    body.separateGlobalPass_ = false;
    // The effect is exchanged only if the stream has not failed and a device is current, because
    // afterPersistentLoad() takes that device.
    if (body.textureEffect_.isSet() && !in.failed() && RenDevice::current())
    {
        CtlCountedPtr<RenMultiTexture> replacement = body.textureEffect_->afterPersistentLoad(RenDevice::current());
        if (replacement.isSet())
        {
            body.textureEffect_ = replacement;
            body.separateGlobalPass_ = !replacement->isGlobalTextureCompatible();
        }
    }
}
