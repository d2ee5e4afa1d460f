/*
 * Sets up stage 0 to draw the main texture with coordinates arranged by the texture's own body,
 * and switches stage 1 off so that nothing further is blended in. The base class keeps the
 * texture, and every stage index reads and replaces that same one.
 */
#include "render/mtenvironmentmap.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texturestatemanager.hpp"

#include <ostream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

RenMTEnvironmentMap::RenMTEnvironmentMap(const RenTexture& texture) : RenMultiTexture(1)
{
    clearSerial();
    setTexture(texture);
}

RenMultiTexture::Ptr RenMTEnvironmentMap::clone() const
{
    return Ptr(new RenMTEnvironmentMap(*this));
}

void RenMTEnvironmentMap::print(std::ostream& out) const
{
    out << "plain single-texturing with environment map " << texture() << '\n';
}

void RenMTEnvironmentMap::setStageTexture(std::uint32_t, const RenTexture& texture)
{
    setTexture(texture);
    renewSerial();
}

void RenMTEnvironmentMap::applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    RenD3DChecker& checker = renD3DChecker();
    // Alpha is modulated only if the texture has it and the caller does not ask to leave it out.
    const bool modulateAlpha = !withoutAlpha && texture().hasAlpha();
    pMgr->setTexture(0, texture());
    pMgr->setAlphaOp(0, modulateAlpha);
    checker.checkResult(pMgr->setState(1, TSS::colourOp, gfx::textureOp::disable),
                        "MTEnvironmentMap:71 pMgr->setState(1, D3DTSS_COLOROP, D3DTOP_DISABLE)");
    // The filter is written in both cases, since stage states persist from one draw to the next.
    if (bilinear)
        checker.checkResult(pMgr->setState(0, TSS::magFilter, gfx::filter::linear),
                            "MTEnvironmentMap:74 pMgr->setState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)");
    else
        checker.checkResult(pMgr->setState(0, TSS::magFilter, gfx::filter::point),
                            "MTEnvironmentMap:76 pMgr->setState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT)");
    texture().body().applyEnvironmentMapCoords(pDevice, 0);
}
