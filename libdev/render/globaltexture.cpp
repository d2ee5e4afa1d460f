/*
 * Builds a projected texture from its definition file and sets the device up to draw it, as an
 * extra stage or as a pass of its own. The constructor parses the file into a stage, three
 * validation names and an optional second-pass material, and setTexture later keeps stage and
 * material on the same texture. A new transform or scale takes effect only at the next apply,
 * which computes the texture matrix and marks it stale for every stage. applyAtStage and
 * applySecondPass then send that matrix, so apply has to run before them for each new view.
 */
#include "render/globaltexture.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/materialmanager.hpp"
#include "render/mtsingletex.hpp"
#include "render/statemanager.hpp"
#include "render/texmanager.hpp"
#include "render/texturestage.hpp"
#include "render/texturestatemanager.hpp"

#include "maths/vec3.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"

#include <cstring>
#include <ostream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
// Shared by all global textures: the last loadValidationTextures call decides it, and it stays
// false until one has run.
bool singleTextureGlobalCompatibility = false;

MexTransform3d transformOf(const gfx::Matrix& m)
{
    MexTransform3d t;
    t.setFromMatrix4x4(&m.m[0][0]);
    return t;
}
} // namespace

RenGlobalTexture::RenGlobalTexture(const SysPathName& definitionFile)
{
    // One flag per texture stage, all set, so the first matrix sent to a stage counts as new.
    // Without a device the size falls back to a fixed count.
    const RenIDevice* pDevice = RenIDevice::pRenIDev();
    const std::uint32_t stages = pDevice ? pDevice->pTextureStateManager()->nStages() : gfx::maxStages + 1;
    for (std::uint32_t i = 0; i < stages; ++i)
        dirty_.push_back(1);

    // A definition that does not exist on disk leaves the stream null: nothing is read, no error
    // is reported, and the object has neither stage nor material. The other methods therefore test
    // both pointers.
    std::unique_ptr<std::istream> pIn;
    if (SysMetaFile::useMetaFile())
        pIn = sysOpenDataFile(definitionFile);
    else if (definitionFile.existsAsFile())
        pIn = sysOpenDiskFile(definitionFile);
    if (pIn && *pIn)
    {
        UtlLineTokeniser tokeniser(*pIn, definitionFile, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        read(tokeniser);
    }

    // Done after the whole file is read, because allowmultipass may stand before the texturestage
    // block that supplies the texture and filter.
    if (pMultipassMaterial_ && pStage_)
    {
        pMultipassMaterial_->setTexture(pStage_->texture());
        pMultipassMaterial_->setDiffuse(RenColour::white());
        pMultipassMaterial_->setBilinear(pStage_->bilinear());
    }
}

// Defined here, where the material and stage types are complete; the header only forward-declares
// them, and unique_ptr needs the full type to delete.
RenGlobalTexture::~RenGlobalTexture() = default;

void RenGlobalTexture::reportNow(UtlLineTokeniser& tokeniser)
{
    reportError(tokeniser);
}

void RenGlobalTexture::read(UtlLineTokeniser& tokeniser)
{
    bool validationGiven = false;
    while (!tokeniser.finished())
    {
        const string keyword = tokeniser.tokens()[0];
        if (keyword == "texturestage")
        {
            // The first stage wins; a second definition is reported and does not replace it.
            if (pStage_)
            {
                errorStream() << "'" << "texturestage" << "' already defined";
                reportNow(tokeniser);
            }
            else
                pStage_ = std::make_unique<RenITextureStage>(tokeniser);
        }
        else if (keyword == "validationtextures")
        {
            if (validationGiven)
            {
                errorStream() << "'" << "validationtextures" << "' already defined";
                reportNow(tokeniser);
            }
            else
            {
                // Set before the count is checked, so a line with the wrong number of names gives
                // its own error but not the "not defined" one as well. The count of 4 is the
                // keyword plus three names.
                validationGiven = true;
                if (checkItemCount(tokeniser, 4, 4))
                    for (std::size_t i = 0; i < 3; ++i)
                        validationNames_[i] = tokeniser.tokens()[i + 1];
            }
        }
        else if (keyword == "allowmultipass")
        {
            if (checkItemCount(tokeniser, 2, 2))
            {
                // The last valid line wins: a repeated "true" keeps the material already made, and
                // any other word drops it.
                if (tokeniser.tokens()[1] == "true")
                {
                    if (!pMultipassMaterial_)
                        pMultipassMaterial_ = std::make_unique<RenMaterial>(RenMaterial::Private{});
                }
                else
                    pMultipassMaterial_.reset();
            }
        }
        else
        {
            errorStream() << "Unknown keyword: '" << keyword << "'";
            reportNow(tokeniser);
        }
        tokeniser.parseNextLine();
    }
    // Only one omission is reported: a missing stage hides missing validation textures.
    if (!pStage_)
    {
        errorStream() << "'" << "texturestage" << "' not defined";
        reportNow(tokeniser);
    }
    else if (!validationGiven)
    {
        errorStream() << "'" << "validationtextures" << "' not defined";
        reportNow(tokeniser);
    }
}

void RenGlobalTexture::loadValidationTextures(RenDevice* pDevice)
{
    RenTexManager& manager = RenTexManager::instance();
    bool all = true;
    for (const string& name : validationNames_)
    {
        RenMTSingleTex technique(manager.createTexture(name.view(), false));
        // canRender stands left of the && so that every texture is tried, even after one has
        // failed.
        all = technique.canRender(pDevice, true) && all;
    }
    singleTextureGlobalCompatibility = all;
}

bool RenGlobalTexture::singleTextureCompatible()
{
    return singleTextureGlobalCompatibility;
}

void RenGlobalTexture::setTexture(const RenTexture& texture)
{
    if (pStage_)
        pStage_->setTexture(texture);
    if (pMultipassMaterial_)
    {
        // The material holds its own texture setting, so it has to be updated along with the stage
        // or the second pass would draw the old one. Without a stage to copy from, filtering is
        // bilinear.
        pMultipassMaterial_->setTexture(texture);
        pMultipassMaterial_->setBilinear(pStage_ ? pStage_->bilinear() : true);
    }
}

bool RenGlobalTexture::hasTexture() const
{
    return pStage_ && !pStage_->texture().isNull();
}

void RenGlobalTexture::apply(const gfx::Matrix& view)
{
    // The view matrix takes world to camera, so its inverse brings a camera-space position back to
    // the world; the inverse of the game's transform then takes it into the texture's space.
    MexTransform3d cameraToWorld;
    transformOf(view).invert(cameraToWorld);
    MexTransform3d worldToTexture;
    transform_.invert(worldToTexture);

    // The scale is read off by applying it to a unit vector, then inverted. If (1, 1) becomes
    // (512, 256), the factors are 1/512 and 1/256, and a position of 128 along x gives the
    // coordinate 0.25. Neither component may come out as zero.
    MexVec3 s(1, 1, 0);
    scale_.applyTo(s);
    gfx::Matrix scaling = gfx::Matrix::identity();
    scaling.m[0][0] = 1.0f / s.x();
    scaling.m[1][1] = 1.0f / s.y();

    // Vectors are rows here, so the product works from left to right: camera to world, world to
    // texture, then scaling. Another order would scale or move in the wrong space.
    textureMatrix_ = renMatrixOf(cameraToWorld) * renMatrixOf(worldToTexture) * scaling;
    for (std::uint8_t& flag : dirty_)
        flag = 1;
}

void RenGlobalTexture::applyTextureMatrix(RenIDevice* pDevice, std::uint32_t stage)
{
    // The same address is passed every time, so the pointer cannot show that the contents have
    // changed; the flag does. It is cleared once sent, and each stage has its own because stages
    // are sent separately.
    const bool dirty = stage < dirty_.size() && dirty_[stage] != 0;
    pDevice->uvTransformStateManager().setTransform(stage, &textureMatrix_, dirty);
    if (stage < dirty_.size())
        dirty_[stage] = 0;
}

void RenGlobalTexture::applyAtStage(RenIDevice* pDevice, std::uint32_t nStages)
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    RenD3DChecker& checker = renD3DChecker();
    // Room is needed for this stage and for the one after it, which gets disabled. With 8 stages,
    // stage 6 is accepted (7 < 8) and stage 7 leaves the device untouched.
    if (nStages + 1 >= pMgr->nStages())
        return;
    if (pStage_)
        pStage_->apply(pDevice, nStages);
    checker.checkResult(pMgr->setState(nStages + 1, TSS::colourOp, gfx::textureOp::disable),
                        "GlobalTexture:166 pMgr->setState(nStages, D3DTSS_COLOROP, D3DTOP_DISABLE)");
    // Set after the stage's own apply, so that these values stand. Coordinates are generated from
    // the camera-space position instead of the mesh; the low bits carry the stage's index beside
    // the flag. Two components are kept after the matrix.
    checker.checkResult(pMgr->setState(nStages, TSS::texCoordIndex, gfx::texCoordIndex::cameraSpacePosition | nStages),
                        "GlobalTexture:169 pMgr->setState(nStages, D3DTSS_TEXCOORDINDEX, "
                        "D3DTSS_TCI_CAMERASPACEPOSITION | nStages)");
    checker.checkResult(pMgr->setState(nStages, TSS::textureTransformFlags, gfx::transformFlags::count2),
                        "GlobalTexture:170 pMgr->setState(nStages, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
    applyTextureMatrix(pDevice, nStages);
}

void RenGlobalTexture::applySecondPass(RenIDevice* pDevice)
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    RenD3DChecker& checker = renD3DChecker();
    // Diffuse colour comes from the material, not from vertex colours, so the lit colours of the
    // mesh do not tint this pass.
    checker.checkResult(
        pDevice->pStateManager()->setState(gfx::RenderState::diffuseMaterialSource, gfx::materialSource::material),
        "GlobalTexture:135 pStateManager->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL)");
    if (pMultipassMaterial_)
        pMultipassMaterial_->privateBody().apply(pDevice, false);
    else
    {
        // Without a material of its own the pass draws the stage alone over a plain material.
        RenMaterialManager::instance().defaultBody()->apply(pDevice, false);
        if (pStage_)
        {
            pStage_->apply(pDevice, 0);
            checker.checkResult(pMgr->setState(1, TSS::colourOp, gfx::textureOp::disable),
                                "GlobalTexture:146 pMgr->setState(1, D3DTSS_COLOROP, D3DTOP_DISABLE)");
        }
    }
    // Common to both branches and placed after them, so that whatever the material or stage set
    // for coordinates on stage 0 is replaced by the projection.
    checker.checkResult(pMgr->setState(0, TSS::texCoordIndex, gfx::texCoordIndex::cameraSpacePosition),
                        "GlobalTexture:148 pMgr->setState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION)");
    checker.checkResult(pMgr->setState(0, TSS::textureTransformFlags, gfx::transformFlags::count2),
                        "GlobalTexture:149 pMgr->setState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
    applyTextureMatrix(pDevice, 0);
}

std::ostream& operator<<(std::ostream& out, const RenGlobalTexture& texture)
{
    out << "global texture";
    if (texture.pStage_)
        out << ":\n" << *texture.pStage_;
    else
        out << " without a stage\n";
    out << "validation textures " << texture.validationNames_[0] << ", " << texture.validationNames_[1] << ", "
        << texture.validationNames_[2] << (texture.allowsMultipass() ? "; multipass allowed\n" : "\n");
    return out;
}
