/*
 * Makes the pipeline generate a stage's texture coordinates from camera-space normals instead of
 * taking them from the vertices. The choice is a texture stage state, set through the texture
 * state manager.
 */
#include "render/uvsphericalenvmap.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/texturestatemanager.hpp"

#include <ostream>

namespace gfx = platform::gfx;

void RenUVSphericalEnvMap::apply(RenIDevice* pDevice, std::uint32_t stage) const
{
    // Unlike the matrix kinds, this touches neither the stage's transform flags nor its matrix.
    renD3DChecker().checkResult(pDevice->pTextureStateManager()->setState(stage, gfx::StageState::texCoordIndex,
                                                                          gfx::texCoordIndex::cameraSpaceNormal),
                                "UVSphericalEnvMap:29 pMgr->setState(stage, D3DTSS_TEXCOORDINDEX, "
                                "D3DTSS_TCI_CAMERASPACENORMAL)");
}

void RenUVSphericalEnvMap::print(std::ostream& out) const
{
    out << "spherical environment mapping";
}

RenUVTransform::Ptr RenUVSphericalEnvMap::clone() const
{
    return Ptr(new RenUVSphericalEnvMap(*this));
}
