/*
 * Draws with one texture: applyStates binds it to stage 0, sets alpha, coordinates, filter and
 * address mode there, and turns stage 1 off. The constructors defined here all lead to the one
 * that takes a texture, so each starts with one stage and a cleared serial. perWrite and perRead
 * handle just the base class part, as this class adds no data.
 */
#include "render/mtsingletex.hpp"

#include "render/d3dchecker.hpp"
#include "render/globaltexture.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texturestatemanager.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

RenMTSingleTex::RenMTSingleTex() : RenMTSingleTex(RenTexture()) {}

RenMTSingleTex::RenMTSingleTex(const RenTexture& texture) : RenMultiTexture(1)
{
    clearSerial();
    setTexture(texture);
    // Taken from the global setting as it stands when the technique is built.
    setGlobalTextureCompatible(RenGlobalTexture::singleTextureCompatible());
}

RenMTSingleTex::RenMTSingleTex(PerConstructor) : RenMTSingleTex() {}

RenMultiTexture::Ptr RenMTSingleTex::clone() const
{
    return Ptr(new RenMTSingleTex(*this));
}

void RenMTSingleTex::print(std::ostream& out) const
{
    out << "plain single-texturing with " << texture() << '\n';
}

void RenMTSingleTex::applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    RenD3DChecker& checker = renD3DChecker();
    const bool modulateAlpha = !withoutAlpha && texture().hasAlpha();
    pMgr->setTexture(0, texture());
    pMgr->setAlphaOp(0, modulateAlpha);
    // Coordinate set 0 is written explicitly, because an environment map drawn earlier may have
    // left stage 0 with other coordinates.
    checker.checkResult(pMgr->setState(0, TSS::texCoordIndex, 0),
                        "MTSingleTex:70 pMgr->setState(0, D3DTSS_TEXCOORDINDEX, 0)");
    checker.checkResult(pMgr->setState(1, TSS::colourOp, gfx::textureOp::disable),
                        "MTSingleTex:71 pMgr->setState(1, D3DTSS_COLOROP, D3DTOP_DISABLE)");
    const std::uint32_t filterValue = bilinear ? gfx::filter::linear : gfx::filter::point;
    checker.checkResult(pMgr->setState(0, TSS::magFilter, filterValue),
                        "MTSingleTex:78 pMgr->setState(0, D3DTSS_MAGFILTER, filterValue)");
    // Both directions get the same mode. Wrap is written too, or a clamp left by an earlier draw
    // would stay; a clamp value of 2 gives wrap.
    const std::uint32_t addressMode = clamp() == 1 ? gfx::address::clamp : gfx::address::wrap;
    checker.checkResult(pMgr->setState(0, TSS::addressU, addressMode),
                        "MTSingleTex:82 pMgr->setState(0, D3DTSS_ADDRESSU, addressMode)");
    checker.checkResult(pMgr->setState(0, TSS::addressV, addressMode),
                        "MTSingleTex:83 pMgr->setState(0, D3DTSS_ADDRESSV, addressMode)");
}

void perWrite(PerOstream& out, const RenMTSingleTex& technique)
{
    out << static_cast<const RenMultiTexture&>(technique);
}

void perRead(PerIstream& in, RenMTSingleTex& technique)
{
    in >> static_cast<RenMultiTexture&>(technique);
    // One stage whatever the file says.
    technique.setStageCount(1);
}
