// Texture stage blocks read, printed, applied and persisted.

#include "render/texturestage.hpp"

#include "effectsfixture.hpp"

#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"

#include <sstream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
// The tests take their stages from read() or from the default constructor, then compare the
// accessors, the printed text or the state left on the device. Both helpers are static and keep
// nothing between calls.
class RenTextureStageTest : public RenEffectsTest
{
protected:
    // The stage of a block of lines (its keyword line first), tokens lower-cased as the files read them.
    static RenITextureStage read(const std::string& lines)
    {
        // The text passed in must end with a line break, or the closing brace would join its last
        // line.
        std::istringstream in("stage\n{\n" + lines + "}\n");
        // Lower-casing is what lets CURRENT and DotProduct3 in the cases below match the same
        // entries as current and dotproduct3.
        UtlLineTokeniser tokeniser(in, SysPathName("stage.mtd"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        return RenITextureStage(tokeniser);
    }
    static std::string printed(const RenITextureStage& stage)
    {
        std::ostringstream out;
        out << stage;
        return out.str();
    }
};
} // namespace

TEST_F(RenTextureStageTest, BlocksReadByTheNameTables)
{
    struct Case
    {
        const char* lines;
        std::uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2, address;
        bool bilinear, hasAlt;
        std::uint32_t alt;
    };
    // The alternative alpha operation selects the argument that is not the texture. By default
    // argument 1 is the texture (2), so the alternative is 3, selectarg2; with the arguments
    // swapped it is 2, selectarg1. An alpha operation of selectarg1 has no alternative, which
    // reads as false and 0. Names that are not accepted leave the default in place: nonsense gives
    // 4 and 2 again, and border gives address mode 1 like a block without that line.
    const Case cases[] = {
        // Only a texture: the defaults, and the alternative for a texture without alpha.
        {"texture stone.tga\n", 4, 2, 0, 4, 2, 0, 1, true, true, 3},
        {"colourop modulate2x\ncolourarg2 CURRENT\n", 5, 2, 1, 4, 2, 0, 1, true, true, 3},
        {"alphaop selectarg1\n", 4, 2, 0, 2, 2, 0, 1, true, false, 0},
        {"alphaarg1 diffuse\nalphaarg2 texture\n", 4, 2, 0, 4, 0, 2, 1, true, true, 2},
        {"colourop nonsense\ncolourarg1 nonsense\naddressmode mirror\n", 4, 2, 0, 4, 2, 0, 2, true, true, 3},
        {"addressmode border\nbilinear false\n", 4, 2, 0, 4, 2, 0, 1, false, true, 3},
        {"addressmode clamp\ncoordinateindex 3\ncolourop DotProduct3\n", 24, 2, 0, 4, 2, 0, 3, true, true, 3},
    };
    for (const Case& c : cases)
    {
        const RenITextureStage stage = read(c.lines);
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(stage.colourOp(), c.colourOp);
        EXPECT_EQ(stage.colourArg1(), c.colourArg1);
        EXPECT_EQ(stage.colourArg2(), c.colourArg2);
        EXPECT_EQ(stage.alphaOp(), c.alphaOp);
        EXPECT_EQ(stage.alphaArg1(), c.alphaArg1);
        EXPECT_EQ(stage.alphaArg2(), c.alphaArg2);
        EXPECT_EQ(stage.addressMode(), c.address);
        EXPECT_EQ(stage.bilinear(), c.bilinear);
        EXPECT_EQ(stage.hasAlternativeAlphaOp(), c.hasAlt);
        EXPECT_EQ(stage.alternativeAlphaOp(), c.alt);
    }
    // Every operation name reads back as its value and prints as its name.
    for (std::uint32_t op = 1; op <= 24; ++op)
        EXPECT_EQ(RenITextureStage::operationOf(RenITextureStage::operationName(op)), op);
    // One past the last named value yields a fixed text, not a null pointer, so the result can
    // still be printed.
    EXPECT_STREQ(RenITextureStage::operationName(25), "unrecognised texture operation");
}

TEST_F(RenTextureStageTest, TexturesLoadedAndNone)
{
    const RenITextureStage textured = read("texture stone.tga\nanimationfiltertexture stone_b.tga\n");
    EXPECT_FALSE(textured.texture().isNull());
    EXPECT_FALSE(textured.filterTexture().isNull());
    EXPECT_TRUE(textured.isLoaded());

    // A null texture has two meanings, and isLoaded() tells them apart: "none" asks for no texture
    // and counts as loaded, while a named file that is absent does not.
    const RenITextureStage none = read("texture none\n");
    EXPECT_TRUE(none.texture().isNull());
    EXPECT_TRUE(none.isLoaded());

    const RenITextureStage missing = read("texture absent.tga\n");
    EXPECT_TRUE(missing.texture().isNull());
    EXPECT_FALSE(missing.isLoaded());
    // The stage keeps the file name from the block even though no texture came of it, so the print
    // can say what is missing.
    EXPECT_NE(printed(missing).find("  Texture:    absent.tga (not loaded)\n"), std::string::npos);

    // The environment-map flag goes to the shared texture body; never to the "no texture" one.
    const RenITextureStage mapped = read("texture stone_bc.tga\nenvmap true\n");
    EXPECT_TRUE(mapped.texture().isEnvironmentMap());
    // Asking the manager by name reaches the same body, so a flag set through one stage shows to
    // later users of that file.
    EXPECT_TRUE(RenTexManager::instance().createTexture("stone_bc.tga").isEnvironmentMap());
    // The stage itself is thrown away; the check is that a default RenTexture still has its flag
    // clear afterwards.
    read("texture none\nenvmap true\n");
    EXPECT_FALSE(RenTexture().isEnvironmentMap());
}

TEST_F(RenTextureStageTest, PrintShowsTheArgumentsInUse)
{
    RenITextureStage stage;
    stage.setColourOp(gfx::textureOp::selectArg1);
    stage.setColourArg1(gfx::textureArg::texture | gfx::textureArg::complement);
    stage.setAlphaOp(gfx::textureOp::disable);
    stage.setBilinear(false);
    // Arguments are printed as the operation uses them: selectArg1 shows one, disable none, and
    // modulate below shows two. Modifier bits follow their argument after a bar. The default stage
    // has no file name, which leaves one extra space before "(not loaded)".
    EXPECT_EQ(printed(stage), "  Texture:     (not loaded)\n"
                              "  Colour:     SELECTARG1 (TEXTURE|D3DTA_COMPLEMENT)\n"
                              "  Alpha:      DISABLE\n"
                              "  Bilinear:   off\n"
                              "  AltAlphaOp: <none>\n");
    stage.setColourOp(gfx::textureOp::modulate);
    stage.setColourArg2(gfx::textureArg::factor | gfx::textureArg::alphaReplicate);
    stage.setAlphaOp(gfx::textureOp::modulate);
    EXPECT_NE(printed(stage).find("  Colour:     MODULATE (TEXTURE|D3DTA_COMPLEMENT, TFACTOR|D3DTA_ALPHAREPLICATE)\n"),
              std::string::npos);
    EXPECT_NE(printed(stage).find("  AltAlphaOp: SELECTARG2\n"), std::string::npos);
}

TEST_F(RenTextureStageTest, ApplyReplacesTheAlphaModulationForTexturesWithoutAlpha)
{
    const RenITextureStage stage = read("texture stone.tga\ncolourop modulate2x\naddressmode clamp\nbilinear false\n");
    // Stage 1 is used so that the coordinate index of 0 checked below cannot be mistaken for the
    // stage's own number.
    stage.apply(idevice(), 1);
    EXPECT_EQ(stageState(1, TSS::colourOp), gfx::textureOp::modulate2x);
    // The texture has no alpha, so the alternative goes to the device in place of modulate. The
    // colour operation above is passed on as read.
    EXPECT_EQ(stageState(1, TSS::alphaOp), gfx::textureOp::selectArg2);
    EXPECT_EQ(stageState(1, TSS::addressU), gfx::address::clamp);
    EXPECT_EQ(stageState(1, TSS::addressV), gfx::address::clamp);
    EXPECT_EQ(stageState(1, TSS::magFilter), gfx::filter::point);
    EXPECT_EQ(stageState(1, TSS::texCoordIndex), 0u);
    // Addresses are compared, so the state manager must hold this texture's own body and not a
    // copy.
    EXPECT_EQ(idevice()->pTextureStateManager()->texture(1), &stage.texture().body());

    // With a texture that has alpha, and another address mode, in its place.
    const RenTexture alpha = RenTexManager::instance().createTexture("stone_a.tga");
    // The next checks depend on this: a texture without alpha would take the selectArg2 path
    // again.
    ASSERT_TRUE(alpha.hasAlpha());
    // The texture and address mode given here count for this call; the const stage keeps its own.
    stage.apply(idevice(), 1, alpha, gfx::address::wrap);
    EXPECT_EQ(stageState(1, TSS::alphaOp), gfx::textureOp::modulate);
    EXPECT_EQ(stageState(1, TSS::addressU), gfx::address::wrap);

    // An environment map takes reflection coordinates through a texture transform.
    RenITextureStage mapped = read("texture stone_bt.tga\nenvmap true\n");
    mapped.apply(idevice(), 0);
    EXPECT_EQ(stageState(0, TSS::texCoordIndex), gfx::texCoordIndex::cameraSpaceReflection);
    EXPECT_EQ(stageState(0, TSS::textureTransformFlags), gfx::transformFlags::count2);
    gfx::Matrix m;
    d3d()->getTransform(gfx::textureMatrix(0), &m);
    // Reflection components run from -1 to 1 and texture coordinates from 0 to 1, hence the
    // halves. The negative scale turns v over, as camera y points up and texture v down. Row 3
    // holds the offset added to the result.
    EXPECT_EQ(m.m[1][1], -0.5f);
    EXPECT_EQ(m.m[3][0], 0.5f);
}

TEST_F(RenTextureStageTest, PersistsItsFieldsAndReloadsItsTextures)
{
    // The values differ from the defaults, so a field lost on the way would come back changed.
    RenITextureStage stage = read("texture stone.tga\nanimationfiltertexture stone_b.tga\ncolourop add\n"
                                  "alphaarg1 current\naddressmode clamp\nbilinear false\n");
    std::stringstream bytes;
    {
        // The writer is destroyed at the end of this block, before the reader opens the same
        // bytes.
        PerOstream out(bytes);
        out << stage;
    }
    RenITextureStage back;
    {
        PerIstream in(bytes);
        in >> back;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // The text covers operations, arguments, filtering and names but has no line for the address
    // mode, which is therefore checked separately below.
    EXPECT_EQ(printed(back), printed(stage));
    EXPECT_EQ(back.texture(), stage.texture());
    EXPECT_EQ(back.filterTexture(), stage.filterTexture());
    EXPECT_EQ(back.addressMode(), gfx::address::clamp);
    EXPECT_EQ(back.alphaArg1(), gfx::textureArg::current);
    // Alpha is still modulate, but its arguments are current and diffuse. With no texture argument
    // to leave out, there is no alternative.
    EXPECT_FALSE(back.hasAlternativeAlphaOp());
}
