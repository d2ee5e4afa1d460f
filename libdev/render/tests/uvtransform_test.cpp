// Texture-coordinate transforms and the cache of the stages' texture transforms.

#include "render/impl/uvtransformstatemanager.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/mtgeneric.hpp"
#include "render/mtsingletex.hpp"
#include "render/uvrectmapper.hpp"
#include "render/uvrotation.hpp"
#include "render/uvsphericalenvmap.hpp"
#include "render/uvtranslation.hpp"
#include "render/uvunitytransform.hpp"
#include "render/vertex.hpp"

#include "effectsfixture.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <numbers>
#include <sstream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
class RenUVTransformTest : public RenEffectsTest
{
protected:
    // Reads the matrix back from the device itself, so a test sees what really arrived there and
    // not what the cache remembers.
    static gfx::Matrix deviceMatrix(std::uint32_t stage)
    {
        gfx::Matrix m;
        d3d()->getTransform(gfx::textureMatrix(stage), &m);
        return m;
    }
    // (u, v) through a two-coordinate texture matrix: (u, v, 1, 0) times the matrix.
    static void map(const gfx::Matrix& m, float u, float v, float& ou, float& ov)
    {
        // The third input is 1, so row 2 of the matrix is the offset; the fourth is 0, so row 3
        // never counts. The tests below look for a translation in m[2][0] and m[2][1] for the same
        // reason.
        ou = u * m.m[0][0] + v * m.m[1][0] + m.m[2][0];
        ov = u * m.m[0][1] + v * m.m[1][1] + m.m[2][1];
    }
    static RenTexture texture(const char* name) { return RenTexManager::instance().createTexture(name); }
};
} // namespace

TEST_F(RenUVTransformTest, ValuesOfTheKinds)
{
    RenUVTranslation translation;
    // The stored translation loses whole hundreds and keeps its sign: 250.5 - 200 gives 50.5 and
    // -130 + 100 gives -30.
    translation.setTranslation(MexVec2(250.5f, -130.0f));
    EXPECT_FLOAT_EQ(translation.translation().x(), 50.5f);
    EXPECT_FLOAT_EQ(translation.translation().y(), -30.0f);

    RenUVRotation rotation;
    rotation.setAngle(MexRadians(float(std::numbers::pi / 2)));
    rotation.setCentre(MexPoint2d(0.5f, 0.5f));
    float u = 0, v = 0;
    // The point (1, 0.5) lies half a unit along u from the centre. A quarter turn carries that
    // half unit over to v, which gives (0.5, 1). The check has a tolerance because the cosine of a
    // float pi / 2 is not exactly zero.
    map(rotation.matrix(), 1.0f, 0.5f, u, v);
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_NEAR(v, 1.0f, 1e-6f);

    // The scale is the target's size over the source's: (0.5 - 0.25) / 1 = 0.25 for u and (1 -
    // 0.5) / 1 = 0.5 for v. As the source box starts at 0, the offset is simply the target's lower
    // corner.
    const RenUVRectMapper mapper(MexAlignedBox2d(0, 0, 1, 1), MexAlignedBox2d(0.25f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(mapper.uScale(), 0.25f);
    EXPECT_FLOAT_EQ(mapper.vScale(), 0.5f);
    EXPECT_FLOAT_EQ(mapper.uOffset(), 0.25f);
    EXPECT_FLOAT_EQ(mapper.vOffset(), 0.5f);

    std::ostringstream out;
    // The texts are compared whole, so a change of wording or number format in one of the four
    // kinds fails here. The angle was set in radians but prints in degrees.
    out << rotation << "|" << mapper << "|" << RenUVSphericalEnvMap(2.0) << "|" << RenUVUnityTransform();
    EXPECT_EQ(out.str(), "UV roation of 90 (degrees) upon centre (0.5,0.5)|UV rect mapping: scale (0.25,0.5), "
                         "translation (0.25,0.5)|spherical environment mapping|unity UV transform");
}

TEST_F(RenUVTransformTest, AppliedToTheStagesOfItsTexture)
{
    const RenMTSingleTex onB(texture("stone_b.tga"));
    RenUVTranslation translation(MexVec2(0.25f, 0.5f));

    // Any texture: the matrix and two coordinates on stage 0.
    translation.applyToStage(idevice(), onB);
    EXPECT_EQ(stageState(0, TSS::textureTransformFlags), gfx::transformFlags::count2);
    EXPECT_EQ(deviceMatrix(0).m[2][0], 0.25f);
    EXPECT_EQ(deviceMatrix(0).m[2][1], 0.5f);

    // Bound to another texture: the stage's transform is switched off.
    translation.setTexture(texture("stone.tga"));
    // The technique shows stone_b.tga and the translation now wants stone.tga, so no stage
    // matches.
    translation.applyToStage(idevice(), onB);
    EXPECT_EQ(stageState(0, TSS::textureTransformFlags), gfx::transformFlags::disable);
    // Only the flag goes off; the cache still holds a matrix for the stage.
    EXPECT_NE(idevice()->uvTransformStateManager().current(0), nullptr);

    // The unity transform disables; the spherical mapping changes only the coordinate index.
    translation.setTexture(RenTexture());
    // An empty texture handle lifts the binding. The translation switches the stage on again, so
    // that the unity transform has something to switch off.
    translation.applyToStage(idevice(), onB);
    RenUVUnityTransform().applyToStage(idevice(), onB);
    EXPECT_EQ(stageState(0, TSS::textureTransformFlags), gfx::transformFlags::disable);
    // The flag is set to count2 again first. Finding it unchanged after the spherical mapping
    // shows that the mapping left it alone.
    translation.applyToStage(idevice(), onB);
    RenUVSphericalEnvMap().applyToStage(idevice(), onB);
    EXPECT_EQ(stageState(0, TSS::textureTransformFlags), gfx::transformFlags::count2);
    EXPECT_EQ(stageState(0, TSS::texCoordIndex), gfx::texCoordIndex::cameraSpaceNormal);
}

TEST_F(RenUVTransformTest, StagesOfAGenericTechniqueByTheirAnimationTexture)
{
    // Stage 0 draws stone.tga. Stage 1 draws detail.tga but names stone_b.tga as its animation
    // filter, and it is that name a bound transform is matched against.
    testsupport::writeFile("two.mtd", "multitexture\n{\nstage\n{\ntexture stone.tga\n}\n"
                                      "stage\n{\ntexture detail.tga\nanimationfiltertexture stone_b.tga\n}\n}\n");
    const RenMultiTexture::Ptr two = RenMultiTexture::fromFile(SysPathName("two.mtd"), pDevice_.get());
    ASSERT_TRUE(two.isSet());
    RenUVTranslation translation(MexVec2(0.5f, 0));
    translation.setTexture(texture("stone_b.tga"));
    translation.applyToStage(idevice(), *two);
    // Both stages are visited: the one that does not match is actively disabled, not skipped, and
    // stage 1 matches although the texture it draws is another one.
    EXPECT_EQ(stageState(0, TSS::textureTransformFlags), gfx::transformFlags::disable);
    EXPECT_EQ(stageState(1, TSS::textureTransformFlags), gfx::transformFlags::count2);
}

TEST_F(RenUVTransformTest, TheCacheSendsOnlyOtherOrForcedMatrices)
{
    RenUVTransformStateManager& cache = idevice()->uvTransformStateManager();
    const gfx::Matrix a = gfx::Matrix::identity();
    startTrace();
    // The first call goes to the device because the cache holds no equal matrix for stage 1; the
    // second is equal and is dropped.
    cache.setTransform(1, &a, false);
    cache.setTransform(1, &a, false);
    EXPECT_EQ(traced("setTransform"), 1u);
    // The last argument forces the matrix out even though it equals the cached one.
    cache.setTransform(1, &a, true);
    EXPECT_EQ(traced("setTransform"), 2u);
    // Resetting makes the cache forget the stage, so an equal, unforced matrix is sent once more.
    cache.resetStage(1);
    cache.setTransform(1, &a, false);
    EXPECT_EQ(traced("setTransform"), 3u);
}

TEST_F(RenUVTransformTest, PersistentKindsReadBackThroughTheBase)
{
    // The pointers are read through the base type, so the concrete classes are registered before
    // the stream has to create them.
    Persistence::instance().registerClass<RenUVTranslation>();
    Persistence::instance().registerClass<RenUVUnityTransform>();
    RenUVTranslation* pTranslation = new RenUVTranslation(MexVec2(0.5f, 0.25f));
    pTranslation->setTexture(texture("stone.tga"));
    // The counted pointers take over the raw objects. pTranslation stays usable below only because
    // written[0] keeps its object alive.
    const RenUVTransform::Ptr written[2] = {RenUVTransform::Ptr(pTranslation),
                                            RenUVTransform::Ptr(new RenUVUnityTransform)};
    std::stringstream bytes;
    {
        PerOstream out(bytes);
        out << written[0] << written[1];
    }
    RenUVTransform::Ptr read[2];
    {
        PerIstream in(bytes);
        in >> read[0] >> read[1];
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    const auto* pBack = dynamic_cast<const RenUVTranslation*>(read[0].operator->());
    ASSERT_NE(pBack, nullptr);
    // Exact comparison is fine, since 0.5 and 0.25 have exact float values.
    EXPECT_EQ(pBack->translation().x(), 0.5f);
    EXPECT_EQ(pBack->translation().y(), 0.25f);
    EXPECT_EQ(pBack->texture(), pTranslation->texture());
    EXPECT_FALSE(pBack->isIdentity());
    ASSERT_NE(dynamic_cast<const RenUVUnityTransform*>(read[1].operator->()), nullptr);
    EXPECT_TRUE(read[1]->isIdentity());
}

TEST_F(RenUVTransformTest, ATranslationShiftsTheDrawnTexture)
{
    // A quad drawing u 0..1 of a texture black on its left half and white on its right; a
    // translation of half the texture swaps the halves.
    RenMaterial material(RenColour(1, 1, 1));
    material.setTexture(RenTexManager::instance().createTexture(demoModels() + "/fow/fow_a.tga"));
    const RenIMatBody& body = material.body();
    // Draws one frame with the given transform and returns two pixels of row 24, at columns 8 and
    // 56. It captures by reference, so the material and its body must outlive it.
    auto draw = [&](const RenUVTransform& transform) {
        EXPECT_TRUE(pDevice_->startFrame());
        // With all three matrices at identity the quad's corners at -1 and 1 are already clip
        // coordinates, so it fills the whole viewport.
        const gfx::Matrix identity = gfx::Matrix::identity();
        d3d()->setTransform(gfx::TransformState::world, &identity);
        d3d()->setTransform(gfx::TransformState::view, &identity);
        d3d()->setTransform(gfx::TransformState::projection, &identity);
        // Depth test, culling, lighting and alpha test are switched off so that state left by
        // earlier drawing cannot hide or tint the quad.
        d3d()->setRenderState(gfx::RenderState::zEnable, 0);
        d3d()->setRenderState(gfx::RenderState::cullMode, gfx::cull::none);
        d3d()->setRenderState(gfx::RenderState::lighting, 0);
        d3d()->setRenderState(gfx::RenderState::alphaTestEnable, 0);
        const_cast<RenIMatBody&>(body).apply(idevice(), false);
        // The transform follows the body's apply, which sets up the material's own state; the
        // other way round that set-up could undo the transform.
        transform.applyToStage(idevice(), *material.textureEffect());
        const RenIBasicVertex quad[4] = {
            RenIBasicVertex(MexPoint3d(-1, -1, 0.5f), MexVec3(0, 0, -1), MexPoint2d(0, 1)),
            RenIBasicVertex(MexPoint3d(-1, 1, 0.5f), MexVec3(0, 0, -1), MexPoint2d(0, 0)),
            RenIBasicVertex(MexPoint3d(1, -1, 0.5f), MexVec3(0, 0, -1), MexPoint2d(1, 1)),
            RenIBasicVertex(MexPoint3d(1, 1, 0.5f), MexVec3(0, 0, -1), MexPoint2d(1, 0)),
        };
        d3d()->setVertexShader(RenIBasicVertex::fvf);
        EXPECT_EQ(d3d()->drawPrimitiveUP(gfx::PrimitiveType::triangleStrip, 2, quad, sizeof(RenIBasicVertex)), gfx::ok);
        std::uint32_t width = 0;
        // The pixels are fetched before the frame is ended.
        const auto pixels = readBack(&width);
        pDevice_->endFrame();
        return std::make_pair(pixels[24 * width + 8], pixels[24 * width + 56]);
    };
    const auto plain = draw(RenUVUnityTransform());
    EXPECT_TRUE(pixelNear(plain.first, 255, 255, 255));
    EXPECT_TRUE(pixelNear(plain.second, 64, 64, 64));
    // Adding 0.5 to u makes the left column show what the right one showed. On the right u passes
    // 1 and wraps round into the first half, so the two values change places.
    const auto shifted = draw(RenUVTranslation(MexVec2(0.5f, 0)));
    EXPECT_TRUE(pixelNear(shifted.first, 64, 64, 64));
    EXPECT_TRUE(pixelNear(shifted.second, 255, 255, 255));
}
