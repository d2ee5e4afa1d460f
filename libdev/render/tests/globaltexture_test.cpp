// The global texture: its definition file, its texture matrix, and the fog of war drawn over
// a ground quad in the same pass as its material and in a second pass.

#include "render/globaltexture.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/mtsingletex.hpp"
#include "render/statemanager.hpp"
#include "render/texturestage.hpp"
#include "render/trigroup.hpp"
#include "render/vertex.hpp"

#include "effectsfixture.hpp"

#include "maths/vec3.hpp"

#include <filesystem>
#include <sstream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
// The texture is kept even when messages were reported, so a test can look at what was taken from
// a faulty file.
struct ReadResult
{
    std::unique_ptr<RenGlobalTexture> pTexture;
    std::string messages;
};

// Goes through a real file, since the constructor takes a path. The file is overwritten by each
// call, and its name is the prefix of the expected messages.
ReadResult readDefinition(const std::string& text)
{
    testsupport::writeFile("test.gtd", text);
    // Capturing starts just before the constructor runs and ends right after it, so the messages
    // hold nothing but the reader's own.
    testing::internal::CaptureStderr();
    ReadResult result{std::make_unique<RenGlobalTexture>(SysPathName("test.gtd")), {}};
    result.messages = testing::internal::GetCapturedStderr();
    return result;
}

const char* const STAGE = "texturestage\n{\ntexture stone.tga\nbilinear false\n}\n";
const char* const VALIDATION = "validationtextures a.tga b.tga c.tga\n";

class RenGlobalTextureTest : public RenEffectsTest
{
protected:
    // A game device on the demo's definition file, under the name the game gives it.
    void makeGameDevice(std::uint32_t stages)
    {
        // The old device goes first, so the stage count changes while this fixture holds no device
        // and the new one is built under it.
        pDevice_.reset();
        overrideStages(stages);
        // copy without options fails on files that already exist. Emptying the folder lets a test
        // call this helper twice, as the validation test does with 4 stages and then 1.
        std::filesystem::remove_all("models");
        std::filesystem::create_directories("models");
        std::filesystem::copy(testsupport::demoDir() / "models" / "fow", "models/fow");
        // The path differs in case from the folder copied above, so on a case-sensitive file
        // system it is found only if the lookup ignores case.
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48, SysPathName("Models/FoW/FoW.gtd"));
    }
};
} // namespace

TEST_F(RenGlobalTextureTest, DefinitionErrors)
{
    struct Case
    {
        std::string text;
        std::string messages;
    };
    // Texts and the exact messages they give. A missing keyword is reported one past the last
    // line: five lines of stage give 6, the single validation line gives 2. Item counts include
    // the keyword, so three texture names make 4 items. A line with too few items still counts as
    // a definition, which is why the correct one after it is refused as a repeat. Keywords are
    // reported in lower case.
    const Case cases[] = {
        {std::string(STAGE) + VALIDATION + "allowmultipass true\n", ""},
        // At the end: the line count of the file read.
        {STAGE, "test.gtd(6): 'validationtextures' not defined\n"},
        {VALIDATION, "test.gtd(2): 'texturestage' not defined\n"},
        // The second block is not read: its lines are lines of the file.
        {std::string(STAGE) + STAGE + VALIDATION,
         "test.gtd(6): 'texturestage' already defined\ntest.gtd(7): Unknown keyword: '{'\n"
         "test.gtd(8): Unknown keyword: 'texture'\ntest.gtd(9): Unknown keyword: 'bilinear'\n"
         "test.gtd(10): Unknown keyword: '}'\n"},
        {std::string(STAGE) + "validationtextures a.tga\n" + VALIDATION,
         "test.gtd(6): 4 items expected\ntest.gtd(7): 'validationtextures' already defined\n"},
        {std::string(STAGE) + VALIDATION + "FogColour red\n", "test.gtd(7): Unknown keyword: 'fogcolour'\n"},
        {std::string(STAGE) + VALIDATION + "allowmultipass\n", "test.gtd(7): 2 items expected\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readDefinition(c.text).messages, c.messages) << c.text;

    // After a repeated block the first one stays in force, and reading goes on to the validation
    // line behind it.
    const ReadResult first = readDefinition(std::string(STAGE) + STAGE + VALIDATION);
    ASSERT_NE(first.pTexture->textureStage(), nullptr);
    EXPECT_FALSE(first.pTexture->textureStage()->bilinear());
    EXPECT_EQ(first.pTexture->validationTextureName(2), "c.tga");

    EXPECT_TRUE(readDefinition(std::string(STAGE) + VALIDATION + "allowmultipass true\n").pTexture->allowsMultipass());
    // Unlike the other two keywords, this one may be repeated, and the last value holds.
    EXPECT_FALSE(readDefinition(std::string(STAGE) + VALIDATION + "allowmultipass true\nallowmultipass false\n")
                     .pTexture->allowsMultipass());
    // A missing file is not read and reports nothing.
    testing::internal::CaptureStderr();
    // The object is still usable without its file; hasTexture is how a caller tells.
    const RenGlobalTexture none{SysPathName("absent.gtd")};
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(none.hasTexture());
}

// The second-pass material is derived from the texture stage: it takes the stage's texture and its
// filtering, here bilinear false.
TEST_F(RenGlobalTextureTest, TheMultipassMaterialTakesTheStageTexture)
{
    const ReadResult read = readDefinition(std::string(STAGE) + VALIDATION + "allowmultipass true\n");
    const RenMaterial* pMaterial = read.pTexture->multipassMaterial();
    ASSERT_NE(pMaterial, nullptr);
    // Asking the manager again for the same name has to give an equal texture, or this comparison
    // would fail.
    EXPECT_EQ(pMaterial->texture(), RenTexManager::instance().createTexture("stone.tga"));
    EXPECT_FALSE(pMaterial->body().isBilinear());
    EXPECT_TRUE(pMaterial->body().isPrivate());

    // A later change of texture has to reach both the stage and the material; otherwise drawing in
    // one pass and in two would show different pictures.
    read.pTexture->setTexture(RenTexManager::instance().createTexture("stone_b.tga"));
    EXPECT_EQ(pMaterial->texture(), RenTexManager::instance().createTexture("stone_b.tga"));
    EXPECT_EQ(read.pTexture->textureStage()->texture(), pMaterial->texture());
}

TEST_F(RenGlobalTextureTest, TheTextureMatrixMapsCameraSpaceIntoTheTexture)
{
    const ReadResult read = readDefinition(std::string(STAGE) + VALIDATION);
    // The const of the result does not pass through the unique_ptr, so the texture itself can be
    // changed.
    RenGlobalTexture& global = *read.pTexture;
    // The view: a camera at (10, 0, 0), so camera space is world space moved by -10 in x.
    gfx::Matrix view = gfx::Matrix::identity();
    // Points are row vectors, so the translation is in the fourth row.
    view.m[3][0] = -10.0f;
    RenScale scale;
    scale.x(2);
    scale.y(4);
    scale.z(1);
    scale.recomputeFlags();
    global.setScale(scale);
    global.setTransform(MexTransform3d(MexPoint3d(1, 1, 0)));
    // Called after the scale and the transform are set, so that the matrix read below is built
    // from both. It must also undo the view, because the coordinates it is given are in camera
    // space.
    global.apply(view);
    // The camera-space point (-6, 5, 0) is the world point (4, 5, 0): (3, 4) from the texture's
    // origin, divided by 2 and 4.
    const gfx::Matrix& m = global.textureMatrix();
    const float x = -6, y = 5, z = 0;
    // The point is multiplied from the left with w = 1. In x: -6 + 10 = 4, less 1 is 3, divided by
    // 2 is 1.5. In y: 5 less 1 is 4, divided by 4 is 1.
    EXPECT_NEAR(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0], 1.5f, 1e-5f);
    EXPECT_NEAR(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1], 1.0f, 1e-5f);
}

TEST_F(RenGlobalTextureTest, EveryViewportSendsTheMatrixAgain)
{
    const ReadResult read = readDefinition(std::string(STAGE) + VALIDATION);
    RenGlobalTexture& global = *read.pTexture;
    startTrace();
    global.apply(gfx::Matrix::identity());
    // The second call for the same stage must send nothing, hence a single setTransform below.
    global.applyAtStage(idevice(), 1);
    global.applyAtStage(idevice(), 1);
    EXPECT_EQ(traced("setTransform"), 1u);
    // The low bits carry the stage's own coordinate index and the high bits the generation mode,
    // so stage 1 gives the mode combined with 1.
    EXPECT_EQ(stageState(1, TSS::texCoordIndex), gfx::texCoordIndex::cameraSpacePosition | 1u);
    EXPECT_EQ(stageState(1, TSS::textureTransformFlags), gfx::transformFlags::count2);
    EXPECT_EQ(stageState(2, TSS::colourOp), gfx::textureOp::disable);
    // The next viewport's matrix has the same address: the stages are dirty again.
    global.apply(gfx::Matrix::identity());
    // The matrix holds the same values as before and is still sent. Comparing addresses or
    // contents alone would wrongly skip a new viewport's matrix.
    global.applyAtStage(idevice(), 1);
    EXPECT_EQ(traced("setTransform"), 2u);
}

// Without allowmultipass in the definition the second pass falls back on the texture stage itself,
// put at stage 0 with the stage behind it disabled.
TEST_F(RenGlobalTextureTest, ASecondPassWithoutItsMaterialDrawsTheStage)
{
    const ReadResult read = readDefinition(std::string(STAGE) + VALIDATION);
    ASSERT_FALSE(read.pTexture->allowsMultipass());
    read.pTexture->apply(gfx::Matrix::identity());
    read.pTexture->applySecondPass(idevice());
    EXPECT_EQ(idevice()->pTextureStateManager()->texture(0), &read.pTexture->textureStage()->texture().body());
    EXPECT_EQ(stageState(0, TSS::colourOp), gfx::textureOp::modulate);
    EXPECT_EQ(stageState(0, TSS::texCoordIndex), gfx::texCoordIndex::cameraSpacePosition);
    EXPECT_EQ(stageState(1, TSS::colourOp), gfx::textureOp::disable);
}

// Compatibility depends on the number of texture stages: with 4 there is room behind the
// material's stage, with 1 there is none and a textured material needs a second pass.
TEST_F(RenGlobalTextureTest, TheGameDeviceValidatesSingleTexturing)
{
    makeGameDevice(4);
    ASSERT_TRUE(pDevice_->hasGlobalTexture());
    EXPECT_TRUE(pDevice_->globalTexture()->hasTexture());
    EXPECT_TRUE(pDevice_->globalTexture()->allowsMultipass());
    EXPECT_TRUE(RenGlobalTexture::singleTextureCompatible());
    EXPECT_TRUE(RenMTSingleTex().isGlobalTextureCompatible());
    // One stage: single texturing leaves no stage for it.
    makeGameDevice(1);
    // The result is static, so it has to follow the device made last and not keep the answer found
    // with 4 stages.
    EXPECT_FALSE(RenGlobalTexture::singleTextureCompatible());
    RenMaterial material(RenColour(1, 1, 1));
    material.setTexture(RenTexManager::instance().createTexture("stone.tga"));
    // The argument says whether the global texture is wanted; without it the same material needs a
    // single pass.
    EXPECT_EQ(material.body().passCount(true), 2);
    EXPECT_EQ(material.body().passCount(false), 1);
}

namespace
{
// A ground quad under a camera looking straight down, fogged on the side of positive x.
class RenFogOfWarTest : public RenGlobalTextureTest
{
protected:
    // One pixel from each side of the fog's edge.
    struct Halves
    {
        std::uint32_t clear;
        std::uint32_t fogged;
    };

    // Needs makeGameDevice first, since it uses the device's global texture. The checks inside are
    // EXPECTs because an ASSERT cannot leave a function that returns a value.
    Halves drawGround(int expectedPasses)
    {
        RenGlobalTexture& global = *pDevice_->globalTexture();
        // The texture covers -40 to 40 in x and y. The sample points x = -20 and x = 20 thus fall
        // at 0.25 and 0.75 across it, away from the edge in the middle.
        global.setTransform(MexTransform3d(MexPoint3d(-40, -40, 0)));
        RenScale scale;
        scale.x(80);
        scale.y(80);
        scale.recomputeFlags();
        global.setScale(scale);

        RenPerspectiveCamera camera;
        MexTransform3d down;
        // The camera is 50 above the origin, so the ground lies well inside the far distance of
        // 200.
        down.setFromAxes(MexTransform3d::Axes(0), MexVec3(0, 0, -1), MexVec3(0, 1, 0), MexPoint3d(0, 0, 50));
        camera.transform(down);
        camera.setFar(200);
        RenViewportState state;
        state.fog_ = false;
        state.backFaceCulling_ = false;

        RenMaterial ground(RenColour(1, 1, 1));
        ground.setTexture(RenTexManager::instance().createTexture("models/fow/ground.tga"));
        EXPECT_EQ(ground.body().passCount(true), expectedPasses);

        EXPECT_TRUE(pDevice_->startFrame());
        pDevice_->startViewport(state, camera);
        RenIDevice& d = pDevice_->impl();
        // Set after startViewport, as in the base fixture. The expected colours are the plain
        // texels, which lighting would change.
        d.pStateManager()->setState(gfx::RenderState::lighting, 0);
        d.transformManager().setWorldTransform(MexTransform3d());
        const MexVec3 up(0, 0, 1);
        const RenIBasicVertex quad[4] = {
            RenIBasicVertex(MexPoint3d(-100, -100, 0), up, MexPoint2d(0, 0)),
            RenIBasicVertex(MexPoint3d(-100, 100, 0), up, MexPoint2d(0, 1)),
            RenIBasicVertex(MexPoint3d(100, -100, 0), up, MexPoint2d(1, 0)),
            RenIBasicVertex(MexPoint3d(100, 100, 0), up, MexPoint2d(1, 1)),
        };
        // The callback holds only the geometry, so that it can be repeated for another pass while
        // the states are set outside it.
        renMultiPassDraw(&d, ground.body(), true, [&] {
            d.setVertexShader(RenIBasicVertex::fvf);
            EXPECT_EQ(d.d3dDevice()->drawPrimitiveUP(gfx::PrimitiveType::triangleStrip, 2, quad, sizeof(RenIBasicVertex)),
                      gfx::ok);
        });
        // Read while the viewport and the frame are still open; the samples are taken from this
        // copy after both have ended.
        const rentest::Frame frame = rentest::readBack();
        pDevice_->endViewport(state, camera);
        pDevice_->endFrame();

        // World x = -20 (clear) and x = 20 (fogged) on the screen.
        const RenRect viewport{0, 0, 64, 48};
        // transformInverse takes the world point into camera space in place, which is what project
        // expects. The fraction of the screen position is cut off to get the pixel.
        auto pixelOf = [&](float worldX) {
            MexPoint3d p(worldX, 0, 0);
            camera.transform().transformInverse(p);
            const MexPoint2d screen = camera.project(p, viewport);
            return frame.at(std::uint32_t(screen.x()), std::uint32_t(screen.y()));
        };
        return {pixelOf(-20), pixelOf(20)};
    }
};

// The ground texture and the fog's texels, from the demo generator.
constexpr int groundR = 200, groundG = 160, groundB = 120;
constexpr int fogGrey = 64;
// About 0.749. It matters only when the fog is blended in a second pass; modulating in one pass
// uses the grey alone.
constexpr double fogAlpha = 191.0 / 255.0;
} // namespace

TEST_F(RenFogOfWarTest, DarkensHalfTheGroundInTheSamePass)
{
    makeGameDevice(4);
    const Halves halves = drawGround(1);
    EXPECT_TRUE(pixelNear(halves.clear, groundR, groundG, groundB));
    // The fog's stage modulates what the material's stage gave.
    auto modulated = [](int c) { return int(std::lround(c * fogGrey / 255.0)); };
    // 200, 160 and 120 times 64/255 give 50, 40 and 30.
    EXPECT_TRUE(pixelNear(halves.fogged, modulated(groundR), modulated(groundG), modulated(groundB)));
}

// With a single stage the fog is blended instead of modulated, so the fogged side comes out
// lighter than in one pass.
TEST_F(RenFogOfWarTest, DarkensHalfTheGroundInASecondPass)
{
    makeGameDevice(1);
    const Halves halves = drawGround(2);
    EXPECT_TRUE(pixelNear(halves.clear, groundR, groundG, groundB));
    // The fog blended over the ground by its alpha.
    auto blended = [](int c) { return int(std::lround(fogGrey * fogAlpha + c * (1.0 - fogAlpha))); };
    // The fog adds 64 x 0.749 = 47.9, and a quarter of the ground shows through: 98, 88 and 78.
    EXPECT_TRUE(pixelNear(halves.fogged, blended(groundR), blended(groundG), blended(groundB)));
}

TEST_F(RenGlobalTextureTest, ATranslucentMaterialDrawnInTwoPassesTakesTheTranslucentAlphaReference)
{
    makeGameDevice(1);
    RenMaterial glass(RenColour(1, 1, 1, 0.5f));
    glass.setTexture(RenTexManager::instance().createTexture("models/fow/ground.tga"));
    // body() gives a const reference while apply changes the body, hence the cast.
    RenIMatBody& body = const_cast<RenIMatBody&>(glass.body());
    RenStateManager& states = *idevice()->pStateManager();
    auto alphaRef = [] {
        // A start value that neither check expects, so a query that writes nothing shows up as a
        // failure.
        std::uint32_t value = 0xFFFF;
        d3d()->getRenderState(gfx::RenderState::alphaRef, &value);
        return value;
    };
    body.apply(idevice(), true);
    EXPECT_EQ(alphaRef(), 128u);
    // The same body is applied again, and the check below needs its states set afresh, so the
    // manager must first drop what it remembers of the material.
    states.forgetMaterial();
    body.apply(idevice(), false);
    EXPECT_EQ(alphaRef(), 0u);
    // Without a stage for it, the global texture is not added to the material's own pass.
    EXPECT_EQ(stageState(1, TSS::texCoordIndex) & gfx::texCoordIndex::cameraSpacePosition, 0u);
}
