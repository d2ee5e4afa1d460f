// Simple environment files: the demo's file drawn headless, the reading defaults and errors, and
// the camera's far distance under fog.

#include "scenefixture.hpp"

#include "render/light.hpp"
#include "render/viewportstate.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "world/light.hpp"
#include "world/simpleenvironment.hpp"

#include <filesystem>
#include <string>

using namespace w4dtest;

namespace
{
// Holds the environment that a test reads and deletes it at the end. A test that deletes it
// earlier has to set the pointer back to null, or TearDown() would delete it a second time.
class EnvironmentTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // Files are to come from the disk and not from the packed archive, whatever an earlier
        // test has set.
        SysMetaFile::setUseMetaFile(false);
        SceneTest::SetUp();
    }
    void TearDown() override
    {
        // The environment goes before the scene, because its destructor still changes the
        // background colour.
        delete pEnvironment_;
        SceneTest::TearDown();
    }

    // Goes through a real file, as the reader takes a path. On failure the pointer keeps its
    // value, which ErrorsMakeNothing relies on.
    bool read(const std::string& text)
    {
        const std::filesystem::path path = testsupport::workDir() / "test.env";
        testsupport::writeFile(path, text);
        return readSimpleEnvironment(path.string(), &pEnvironment_, pScene_);
    }

    W4dSimpleEnvironment* pEnvironment_ = nullptr;
};

// Puts a light line in front of the given lines, since a file without one is rejected.
std::string block(const std::string& lines)
{
    return "w4dsimpleenvironment\n{\nlight ( 1 0 0 )\n" + lines + "}\n";
}

// Colours are read as numbers up to 255 and divided, so an exact comparison would be too strict.
bool same(const RenColour& a, const RenColour& b)
{
    return a.isNearlyEqual(b);
}
} // namespace

TEST_F(EnvironmentTest, TheDemoEnvironmentLightsAndFogsTheScene)
{
    ASSERT_TRUE(readSimpleEnvironment((testsupport::demoDir() / "data/environments/greenvale.env").string(),
                                      &pEnvironment_, pScene_));
    ASSERT_EQ(pRoot_->lights().size(), 1u);
    EXPECT_EQ(pEnvironment_->light()->scope(), W4dLight::GLOBAL);
    EXPECT_TRUE(pEnvironment_->fogOn());
    EXPECT_FLOAT_EQ(pEnvironment_->fogEnd(), 200.0f);
    EXPECT_FLOAT_EQ(pEnvironment_->fogDensity(), 0.5f);

    // A white cube straight ahead: its face towards the camera (normal -x) takes the ambient and
    // the light's colour by the cosine between that normal and the way to the sun, (-1, -0.5, 1)
    // normalised.
    W4dEntity* pCube = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(5, 0, 0)));
    pCube->physicalObject(cubeObject(2, RenMaterial(RenColour(1, 1, 1))));
    const rentest::Frame f = frame();
    // The way to the sun has length sqrt(1 + 0.25 + 1) = 1.5, and its product with the normal -x
    // is 1, which gives 1 / 1.5.
    const double cosine = 1.0 / 1.5;
    // The ambient 80 plus 128 * 0.667 comes to 165 after rounding.
    const int lit = int(std::lround(80.0 + 128.0 * cosine));
    EXPECT_TRUE(rentest::near(f.at(32, 24), lit, lit, lit)) << std::hex << f.at(32, 24);
    // The corner pixel misses the cube and shows the background.
    EXPECT_TRUE(rentest::near(f.at(1, 1), 90, 110, 140)) << std::hex << f.at(1, 1);
    // The fog's end limits the far clip distance to 300; the light is off after the scene.
    EXPECT_DOUBLE_EQ(pCamera_->yonClipDistance(), 300.0);
    EXPECT_FALSE(pEnvironment_->light()->renLight().isOn());
    EXPECT_TRUE(pScene_->viewportState().fog_);
    EXPECT_FLOAT_EQ(pScene_->viewportState().fogEnd_, 200.0f);
}

TEST_F(EnvironmentTest, TheDemoEnvironmentReadsThroughThePackedArchive)
{
    // The archive name and the environment path are both relative to the game's root folder, so
    // the current directory has to move there for the read.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(testsupport::gameRootDir());
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    const bool ok = readSimpleEnvironment("data/environments/greenvale.env", &pEnvironment_, pScene_);
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::current_path(previous);
    // The result is checked only after the directory and the archive switch are back. A failing
    // ASSERT leaves the function at once and would pass the changed state on to later tests.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(pEnvironment_->fogOn());
}

TEST_F(EnvironmentTest, FogDefaultsAndTheBackground)
{
    // Without "fog on" the fog values in the text have no effect and the background is black. With
    // it, gaps are filled by the reading defaults, and the fog colour serves as background unless
    // the file gives one.
    struct Case
    {
        const char* lines;
        bool fog;
        float start, end, density;
        RenColour fogColour, background;
    };
    const RenColour magenta(1, 0, 1, 1), black(0, 0, 0, 1);
    // In the second case 300 becomes 1, -5 becomes 0 and the density 7 becomes 1. The third shows
    // that a word merely beginning with "on" switches fog on too.
    const Case cases[] = {
        // Fog without a colour or a background: the reading defaults, and the fog colour behind.
        {"fog on\n", true, 0, 200, 1, magenta, magenta},
        // "ON" in capitals switches fog on; colours clamp; the density clamps to 1.
        {"fog ON\nfog colour ( 300 -5 255 )\nfog density 7\n", true, 0, 200, 1, RenColour(1, 0, 1, 1),
         RenColour(1, 0, 1, 1)},
        {"fog onwards\nfog range 10 20\nbackground_colour ( 0 255 0 )\n", true, 10, 20, 1, magenta,
         RenColour(0, 1, 0, 1)},
        // Fog values without fog on: the environment keeps its own.
        {"fog range 10 20\nfog color ( 0 0 255 )\n", false, 0, 300, 0.01f, black, black},
        {"fog\nfog off\n", false, 0, 300, 0.01f, black, black},
    };
    for (const Case& c : cases)
    {
        delete pEnvironment_;
        pEnvironment_ = nullptr;
        // Grey is none of the expected colours, so a read that left the background alone would be
        // noticed. It is set after the delete, which itself changes the background.
        pManager_->backgroundColour(RenColour(0.5f, 0.5f, 0.5f));
        ASSERT_TRUE(read(block(c.lines))) << c.lines;
        EXPECT_EQ(pEnvironment_->fogOn(), c.fog) << c.lines;
        EXPECT_FLOAT_EQ(pEnvironment_->fogStart(), c.start) << c.lines;
        EXPECT_FLOAT_EQ(pEnvironment_->fogEnd(), c.end) << c.lines;
        EXPECT_FLOAT_EQ(pEnvironment_->fogDensity(), c.density) << c.lines;
        EXPECT_TRUE(same(pEnvironment_->fogColour(), c.fogColour)) << c.lines;
        EXPECT_TRUE(same(pManager_->backgroundColour(), c.background)) << c.lines;
        // The light is removed by hand so that it does not pile up in the root from case to case.
        // It goes before its environment, whose destructor therefore must not touch it.
        delete pEnvironment_->light();
    }
    // Deleting the environment leaves a black background.
    pManager_->backgroundColour(RenColour(0.5f, 0.5f, 0.5f));
    delete pEnvironment_;
    pEnvironment_ = nullptr;
    EXPECT_TRUE(same(pManager_->backgroundColour(), black));
}

TEST_F(EnvironmentTest, ColoursAndTheFirstLightLine)
{
    // The opening keyword is accepted in any case and after a comment. Of the two light lines the
    // first one counts.
    ASSERT_TRUE(read("// before the keyword\nW4DSimpleEnvironment\n{\nlight ( 0 0 -1 )\nlight ( 1 0 0 )\n"
                     "colour ( 510 255 -1 )\nambient ( 51 102 153 )\n}\n"));
    ASSERT_EQ(pRoot_->lights().size(), 1u);
    // The line gives the direction of the light, (0, 0, -1), and the light is placed the opposite
    // way, at (0, 0, 1).
    EXPECT_TRUE(pEnvironment_->light()->localTransform().position() == MexPoint3d(0, 0, 1));
    // Components are divided by 255 and clamped: 510 gives 2 and then 1, 255 gives 1, and -1 gives
    // 0.
    EXPECT_TRUE(same(pEnvironment_->light()->renLight().colour(), RenColour(1, 1, 0, 1)));
    EXPECT_TRUE(same(pScene_->viewportState().ambient_, RenColour(0.2f, 0.4f, 0.6f, 1)));
    EXPECT_FLOAT_EQ(pEnvironment_->scalarQuery(), 0.5f);
    EXPECT_TRUE(same(pEnvironment_->colourQuery(), RenColour::white()));
}

TEST_F(EnvironmentTest, ErrorsMakeNothing)
{
    // Kept for comparison, since a rejected file must not leave its ambient behind in the scene.
    const RenColour ambient = pScene_->viewportState().ambient_;
    // In order: a keyword in capitals, too few numbers for a colour and for a range, a missing
    // density, an unknown keyword, no light, no brace, no opening keyword, and an empty file.
    // Unlike the opening word and the value "ON", the keyword "fog" has to be in lower case.
    const char* const bad[] = {
        "w4dsimpleenvironment\n{\nlight ( 1 0 0 )\nFOG on\n}\n",
        "w4dsimpleenvironment\n{\nlight ( 1 0 0 )\nambient ( 1 2 )\n}\n",
        "w4dsimpleenvironment\n{\nlight ( 1 0 0 )\nfog range 10\n}\n",
        "w4dsimpleenvironment\n{\nlight ( 1 0 0 )\nfog density\n}\n",
        "w4dsimpleenvironment\n{\nlight ( 1 0 0 )\nsun ( 1 1 1 )\n}\n",
        "w4dsimpleenvironment\n{\nambient ( 80 80 80 )\n}\n",
        "w4dsimpleenvironment\nlight ( 1 0 0 )\n",
        "light ( 1 0 0 )\n",
        "",
    };
    for (const char* text : bad)
    {
        EXPECT_FALSE(read(std::string(text) + "")) << text;
        // Several of the texts fail after a valid light line, so the reader must not leave that
        // light in the root.
        EXPECT_TRUE(pRoot_->lights().empty()) << text;
        EXPECT_EQ(pEnvironment_, nullptr) << text;
        EXPECT_EQ(pScene_->environment(), nullptr) << text;
        EXPECT_TRUE(same(pScene_->viewportState().ambient_, ambient)) << text;
    }
    EXPECT_FALSE(readSimpleEnvironment((testsupport::workDir() / "missing.env").string(), &pEnvironment_, pScene_));
}

TEST_F(EnvironmentTest, FogLimitsTheFarClipDistance)
{
    W4dSimpleEnvironment environment(nullptr);
    struct Case
    {
        bool fog;
        float end;
        double far;
        double expected;
    };
    // With fog on, the clip distance is the smaller of 1.5 times the fog's end and the camera's
    // own far distance. An end of 100 gives 150, 400 would give 600 and so stays at 500, and a far
    // distance of 120 is already below 150.
    const Case cases[] = {{true, 100, 500, 150}, {true, 400, 500, 500}, {false, 100, 500, 500}, {true, 100, 120, 120}};
    for (const Case& c : cases)
    {
        environment.fogOn(c.fog);
        environment.fogRange(0, c.end);
        pCamera_->yonClipDistance(c.far);
        pCamera_->applyEnvironment(&environment);
        EXPECT_DOUBLE_EQ(pCamera_->yonClipDistance(), c.expected) << c.end << " " << c.far;
        // The limit never overwrites the distance that was set, so it can be lifted again later.
        EXPECT_DOUBLE_EQ(pCamera_->farDistance(), c.far);
    }
    // Without an environment the limit is gone, and the 120 set by the last case applies.
    pCamera_->applyEnvironment(nullptr);
    EXPECT_DOUBLE_EQ(pCamera_->yonClipDistance(), 120.0);

    // The fog reaches the viewport only when it changed.
    RenViewportState state;
    state.fog_ = false;
    environment.fogOn(false);
    environment.applyFog(&state);
    environment.fogOn(true);
    environment.fogRange(5, 100);
    environment.applyFog(&state);
    EXPECT_TRUE(state.fog_);
    EXPECT_FLOAT_EQ(state.fogEnd_, 100.0f);
    // The state is altered behind the environment's back. As the fog has not changed since the
    // last call, applyFog() leaves it so, and code that resets a viewport state cannot count on
    // this call to restore the fog.
    state.fog_ = false;
    environment.applyFog(&state);
    EXPECT_FALSE(state.fog_);
}
