/*
 * Programs two texture stages so that the drawn colour is the second texture's colour times the
 * diffuse colour, while the drawn alpha is the main texture's alpha times the diffuse alpha. Stage
 * 0 lets the diffuse colour through and works out the alpha; stage 1 multiplies the second
 * texture's colour in and passes the alpha on. isSupportedBy tells whether a device has enough
 * stages; applyStates does not call it, so that question belongs before drawing.
 */
#include "render/mtreplacecolour.hpp"

#include "render/capabilities.hpp"
#include "render/d3dchecker.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texturestatemanager.hpp"

#include <ostream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

RenMTReplaceColour::RenMTReplaceColour(const RenTexture& texture, const RenTexture& colourTexture)
    : RenMultiTexture(2), colourTexture_(colourTexture)
{
    setTexture(texture);
}

RenMultiTexture::Ptr RenMTReplaceColour::clone() const
{
    return Ptr(new RenMTReplaceColour(*this));
}

void RenMTReplaceColour::print(std::ostream& out) const
{
    out << "multi-texturing replacing texture colour with " << colourTexture_ << '\n';
}

void RenMTReplaceColour::setStageTexture(std::uint32_t, const RenTexture& texture)
{
    // The index is ignored and the main texture is replaced; canReplaceStageTexture answers true
    // for stage 0 alone, and no method here changes colourTexture_.
    setTexture(texture);
    renewSerial();
}

const RenTexture& RenMTReplaceColour::stageTexture(std::uint32_t stage) const
{
    return stage != 0 ? colourTexture_ : texture();
}

bool RenMTReplaceColour::isSupportedBy(const RenDevice* pDevice) const
{
    // The null test comes first, so that a missing device gives false before the pointer is
    // followed. The technique needs two stages, so a device with maxTextureStages of 1 gives false
    // too.
    return pDevice != nullptr && stageCount() <= pDevice->capabilities().maxTextureStages();
}

bool RenMTReplaceColour::hasAlpha() const
{
    return texture().hasAlpha() || colourTexture_.hasAlpha();
}

bool RenMTReplaceColour::isTranslucent() const
{
    return texture().isTranslucent() || colourTexture_.isTranslucent();
}

void RenMTReplaceColour::applyStates(RenIDevice* pDevice, bool bilinear, bool) const
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    RenD3DChecker& checker = renD3DChecker();
    pMgr->setTexture(0, texture());
    pMgr->setTexture(1, colourTexture_);
    // selectArg2 passes the second argument on and ignores the first, so no first colour argument
    // is set for stage 0.
    checker.checkResult(pMgr->setState(0, TSS::colourOp, gfx::textureOp::selectArg2),
                        "MTReplaceColour:74 pMgr->setState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2)");
    checker.checkResult(pMgr->setState(0, TSS::colourArg2, gfx::textureArg::diffuse),
                        "MTReplaceColour:75 pMgr->setState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE)");
    // A texture alpha of 0.5 and a diffuse alpha of 0.6 give 0.3, which stage 1 passes on
    // unchanged.
    checker.checkResult(pMgr->setState(0, TSS::alphaOp, gfx::textureOp::modulate),
                        "MTReplaceColour:78 pMgr->setState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)");
    checker.checkResult(pMgr->setState(0, TSS::alphaArg1, gfx::textureArg::texture),
                        "MTReplaceColour:79 pMgr->setState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)");
    checker.checkResult(pMgr->setState(0, TSS::alphaArg2, gfx::textureArg::diffuse),
                        "MTReplaceColour:80 pMgr->setState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)");
    checker.checkResult(pMgr->setState(1, TSS::colourOp, gfx::textureOp::modulate),
                        "MTReplaceColour:84 pMgr->setState(1, D3DTSS_COLOROP, D3DTOP_MODULATE)");
    checker.checkResult(pMgr->setState(1, TSS::colourArg1, gfx::textureArg::texture),
                        "MTReplaceColour:85 pMgr->setState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE)");
    // The current argument is the result of stage 0, here the diffuse colour: a diffuse red of 0.5
    // and a texture red of 0.8 give 0.4.
    checker.checkResult(pMgr->setState(1, TSS::colourArg2, gfx::textureArg::current),
                        "MTReplaceColour:86 pMgr->setState(1, D3DTSS_COLORARG2, D3DTA_CURRENT)");
    checker.checkResult(pMgr->setState(1, TSS::alphaOp, gfx::textureOp::selectArg2),
                        "MTReplaceColour:89 pMgr->setState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2)");
    checker.checkResult(pMgr->setState(1, TSS::alphaArg2, gfx::textureArg::current),
                        "MTReplaceColour:90 pMgr->setState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT)");
    if (bilinear)
    {
        checker.checkResult(pMgr->setState(0, TSS::magFilter, gfx::filter::linear),
                            "MTReplaceColour:96 pMgr->setState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)");
        checker.checkResult(pMgr->setState(1, TSS::magFilter, gfx::filter::linear),
                            "MTReplaceColour:97 pMgr->setState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)");
    }
    else
    {
        checker.checkResult(pMgr->setState(0, TSS::magFilter, gfx::filter::point),
                            "MTReplaceColour:101 pMgr->setState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT)");
        checker.checkResult(pMgr->setState(1, TSS::magFilter, gfx::filter::point),
                            "MTReplaceColour:102 pMgr->setState(1, D3DTSS_MAGFILTER, D3DTEXF_POINT)");
    }
    // An environment map has its coordinates arranged by the texture body; any other colour
    // texture uses coordinate set 0, the same as the main texture, so one set in the mesh serves
    // both stages.
    if (colourTexture_.isEnvironmentMap())
        colourTexture_.body().applyEnvironmentMapCoords(pDevice, 1);
    else
        checker.checkResult(pMgr->setState(1, TSS::texCoordIndex, 0),
                            "MTReplaceColour:118 pMgr->setState(1, D3DTSS_TEXCOORDINDEX, 0)");
    // Written on each call, since stage states persist and a technique such as RenMTEnvironmentMap
    // may have left stage 0 with other coordinates.
    checker.checkResult(pMgr->setState(0, TSS::texCoordIndex, 0),
                        "MTReplaceColour:121 pMgr->setState(0, D3DTSS_TEXCOORDINDEX, 0)");
    // A device of one stage has no stage 2 to disable.
    if (2 < pMgr->nStages())
        checker.checkResult(pMgr->setState(2, TSS::colourOp, gfx::textureOp::disable),
                            "MTReplaceColour:123 pMgr->setState(2, D3DTSS_COLOROP, D3DTOP_DISABLE)");
}
