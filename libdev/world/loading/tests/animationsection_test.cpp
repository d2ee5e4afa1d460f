// Animation sections of model description files: the header and its options, mesh groups, the
// options of every line, the plan blocks, the visibility, scale, mesh alpha, sound, light and
// imported lines; the material, texture-coordinate and emitter lines; and each one's messages.
#include "world/loading/animationsectionreader.hpp"

#include "world/loading/tests/goblinfixture.hpp"

#include "motion/scalarplan.hpp"
#include "motion/vector3dplan.hpp"
#include "render/colour.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/colourpulsedata.hpp"
#include "world/compositemotiondata.hpp"
#include "world/emitterdata.hpp"
#include "world/entity.hpp"
#include "world/lightdata.hpp"
#include "world/loading/modelfilereader.hpp"
#include "world/manager.hpp"
#include "world/texturecycle.hpp"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace
{
// Reads the text, written as "test.edf" in the work folder, from its first line; the reported
// text lands in `error`.
class AnimationSectionTest : public ::testing::Test
{
protected:
    // The archive switch is a static setting that outlives a test, so it is turned off before each
    // one; otherwise the files written to the work folder might be looked for in an archive.
    void SetUp() override { SysMetaFile::setUseMetaFile(false); }

    // Leaves pTokeniser on the first line of the text, ready for a reader. The line is taken
    // twice: the standard tokens are set only once the tokeniser exists, so repeatCurrentLine and
    // parseNextLine make it split the first line again, now by those tokens. Without that pair the
    // first line could be split differently from the rest.
    void open(const std::string& text)
    {
        // The file has to be complete before the tokeniser opens it. It is opened by its bare
        // name, so relative names must resolve in the work folder.
        testsupport::writeFile(testsupport::workDir() / "test.edf", text);
        pTokeniser = std::make_unique<UtlLineTokeniser>(SysPathName("test.edf"));
        reader.setStandardTokens(*pTokeniser);
        pTokeniser->repeatCurrentLine();
        pTokeniser->parseNextLine();
    }

    // Runs one whole section through a new section reader and leaves the outcome in three members:
    // pAnimation for the result, error for the reported text and pTokeniser for where reading
    // stopped. Without an entity the section is read for `plain`. Each call replaces what the call
    // before left.
    bool read(const std::string& text, W4dEntity* pEntity = nullptr)
    {
        open(text);
        W4dAnimationSectionReader sectionReader(pEntity ? pEntity : &plain);
        // Starts null so that a read that fails without giving an animation leaves pAnimation
        // empty, which the header test checks.
        W4dEntityAnimation* pRead = nullptr;
        ::testing::internal::CaptureStderr();
        const bool ok = sectionReader.readAnimation(*pTokeniser, &pRead);
        error = ::testing::internal::GetCapturedStderr();
        // Takes ownership of the new animation and deletes the one from the read before. It runs
        // after a failure too, so a test can't mistake an older animation for the result of the
        // failed read.
        pAnimation.reset(pRead);
        return ok;
    }

    // The section of one line or block, read for the entity.
    bool readBody(const std::string& body, W4dEntity* pEntity = nullptr)
    {
        // The closing brace is added straight after the body, so a body has to end with a newline;
        // otherwise the brace would join its last line. An empty body gives an empty section.
        return read("animation test\n{\n" + body + "}\n", pEntity);
    }

    // Refers into pAnimation, so it needs a successful read with more than i entries, and the
    // reference dies with the next read. A pointer taken from it by dynamic_cast has the same
    // lifetime.
    const W4dAnimationData& entry(std::size_t i = 0) const { return pAnimation->entry(i); }

    // The plan of a block that starts on the first line of the text.
    CtlCountedPtr<PhysScalarPlan> scalarPlan(const std::string& text)
    {
        // Reads a plan block by itself, without a section around it. Counted from 0, token 1 of a
        // first line such as "values linear" is the word that gives the kind of plan.
        open(text);
        // Success shows only in whether the plan is set: the caller tests isSet() and finds the
        // reason for a refusal in error.
        CtlCountedPtr<PhysScalarPlan> plan;
        ::testing::internal::CaptureStderr();
        reader.readScalarPlan(*pTokeniser, 1, &plan);
        error = ::testing::internal::GetCapturedStderr();
        return plan;
    }

    // True only when the section is refused and the message occurs somewhere in the reported text.
    // A section that is accepted and one refused for another reason both give false, so callers
    // print error to tell them apart. The match is a substring, so a case can leave out whatever
    // the report puts around the message.
    bool fails(const std::string& body, const std::string& message, W4dEntity* pEntity = nullptr)
    {
        const bool ok = readBody(body, pEntity);
        return !ok && error.find(message) != std::string::npos;
    }

    // Declared before `reader`, which is initialised with its address: members are built in this
    // order and destroyed in reverse, so the entity outlives the reader that points to it.
    W4dEntity plain;
    W4dAnimationSectionReader reader{&plain};
    std::unique_ptr<UtlLineTokeniser> pTokeniser;
    std::unique_ptr<W4dEntityAnimation> pAnimation;
    std::string error;
};
} // namespace

// Checks the header options in both directions: what is given is stored, and auto play is off when
// the word is absent. Then each malformed header or body must give its own message and no
// animation.
TEST_F(AnimationSectionTest, TheHeaderGivesTheNameAndOptions)
{
    ASSERT_TRUE(read("animation walk repeat 3 auto\n{\n}\n")) << error;
    EXPECT_EQ(std::string(pAnimation->name()), "walk");
    EXPECT_TRUE(pAnimation->autoPlay());
    EXPECT_EQ(pAnimation->repetitions(), 3u);
    EXPECT_TRUE(pTokeniser->finished()) << "the tokeniser stands after the closing line";
    // A line follows the section here, and the tokeniser must stand on it afterwards. The section
    // reader thus moves past its own closing brace, and a caller can go on with the current line
    // without stepping first.
    ASSERT_TRUE(read("animation wave USE_COPY_CHILD repeat 1\n{\n}\nname after\n")) << error;
    EXPECT_FALSE(pAnimation->autoPlay());
    EXPECT_EQ(std::string(pTokeniser->tokens()[0]), "name");

    struct Case
    {
        const char* text;
        const char* message;
    };
    // The last case closes the visibility block but not the section: its single closing brace
    // belongs to the inner block, so the reader runs into the end of the file while still looking
    // for more lines.
    for (const Case& c : {Case{"animation\n{\n}\n", "Animation name expected"},
                          Case{"animation walk repeat\n{\n}\n", "Repeat count expected"},
                          Case{"animation walk repeat 0\n{\n}\n", "Repeat count must be greater than 1"},
                          Case{"animation walk loud\n{\n}\n", "Unrecognised keyword 'loud'"},
                          Case{"animation walk\n{ x\n}\n", "Line containing only '{' expected"},
                          Case{"animation walk\n{\nwobble\n}\n", "Unrecognised animation type 'wobble'"},
                          Case{"animation walk\n{\nvisibility\n{\nstart on\n}\n", "End of file"}})
    {
        EXPECT_FALSE(read(c.text)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
        EXPECT_FALSE(pAnimation) << "the unfinished animation is deleted";
    }
}

// Plans are checked by their values at chosen times, which shows how lines are joined. The time on
// a line is the moment it ends, counted from the start of the plan, and not the length of that
// line.
TEST_F(AnimationSectionTest, LinearPlansJumpWhereALineStartsElsewhere)
{
    // The first line runs from time 0 to 2 and the second from 2 to 3, so the duration is 3 and
    // not 5. At 2.5 the second line is half done, on its way from 1 to 0, which gives 0.5.
    CtlCountedPtr<PhysScalarPlan> plan = scalarPlan("values linear\n{\n0 to 1 time 2\n1 to 0 time 3\n}\n");
    ASSERT_TRUE(plan.isSet()) << error;
    EXPECT_DOUBLE_EQ(plan->duration(), 3.0);
    EXPECT_FLOAT_EQ(plan->value(1.0), 0.5f);
    EXPECT_FLOAT_EQ(plan->value(2.0), 1.0f);
    EXPECT_FLOAT_EQ(plan->value(2.5), 0.5f);
    EXPECT_EQ(std::string(pTokeniser->tokens()[0]), "}") << "the block's closing line is the caller's";

    // The second line starts at 0.5 although the first ended at 1. Half way through it, at 2.5,
    // the value is 0.25; had the start value been ignored and the plan gone on from 1, it would be
    // 0.5.
    plan = scalarPlan("values linear\n{\n0 to 1 time 2\n0.5 to 0 time 3\n}\n");
    ASSERT_TRUE(plan.isSet()) << error;
    EXPECT_FLOAT_EQ(plan->value(1.0), 0.5f);
    EXPECT_FLOAT_EQ(plan->value(2.5), 0.25f) << "the jump point (2, 0.5) lies between";
    EXPECT_FLOAT_EQ(plan->value(3.0), 0.0f);

    // A repeated time is taken by a linear plan and refused by an accelerated one.
    EXPECT_TRUE(scalarPlan("values linear\n{\n0 to 1 time 2\n1 to 3 time 2\n}\n").isSet()) << error;
    EXPECT_FALSE(scalarPlan("values accelerated\n{\n0 to 1 time 2\n1 to 3 time 2\n}\n").isSet());
    EXPECT_NE(error.find("Times must be in ascending order from zero"), std::string::npos) << error;

    // From rest, a distance of 10 in time 2 needs 10 = a * 2 * 2 / 2, so a = 5. At time 1 that
    // gives 5 * 1 * 1 / 2 = 2.5, where a linear plan would already be at 5.
    plan = scalarPlan("values accelerated\n{\n0 to 10 time 2 pace 1\n}\n");
    ASSERT_TRUE(plan.isSet()) << error;
    EXPECT_FLOAT_EQ(plan->value(1.0), 2.5f) << "acceleration 5 from rest";
    EXPECT_FLOAT_EQ(plan->value(2.0), 10.0f);

    struct Case
    {
        const char* text;
        const char* message;
    };
    // Item counts are counts of tokens on the line: "0 to 1 time" has four where a linear line
    // needs five, and "0 to 1 time 2 rate" has six where an accelerated line takes five or seven.
    // The keyword cases have the right count, so it is the word itself that is refused.
    for (const Case& c : {Case{"values cubic\n{\n}\n", "Unrecognised keyword 'cubic'"},
                          Case{"values linear\n{\n0 to 1 time\n}\n", "5 items expected"},
                          Case{"values linear\n{\n0 by 1 time 2\n}\n", "2nd item should be 'to'"},
                          Case{"values linear\n{\n0 to 1 at 2\n}\n", "4th item should be 'time'"},
                          Case{"values accelerated\n{\n0 to 1 time 2 rate\n}\n", "5 or 7 items expected"},
                          Case{"values accelerated\n{\n0 to 1 time 2 speed 3\n}\n", "6th item should be 'rate'"}})
    {
        EXPECT_FALSE(scalarPlan(c.text).isSet()) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
    }
}

TEST_F(AnimationSectionTest, LinesTakeTheirOptionsAndTheBlocksTheirChecks)
{
    // Five blocks in one section must give five entries. Only the visibility line carries options,
    // so the entries after it show whether its delay and repeat count leak into later lines.
    ASSERT_TRUE(readBody("visibility delay 1.5 override_repeat 2\n{\nstart off\ntoggle times 1 2 3\n}\n"
                         "scale uniform\n{\nvalues linear\n{\n1 to 2 time 4\n}\n}\n"
                         "mesh_alpha\n{\nmax lod 2\nvalues linear\n{\n1 to 0 time 2\n}\n}\n"
                         "sound\n{\nid footstep\n}\n"
                         "light\n{\ntype point\nscope global\ncolour (255, 128, 0)\nposition (0, 0, 2)\n"
                         "attenuation 0.5 0.3 0.2\nintensity linear\n{\n0 to 1 time 5\n}\n}\n"))
        << error;
    // Has to be a fatal check, as the loop below goes through five entries by index.
    ASSERT_EQ(pAnimation->nEntries(), 5u);
    // The entries are told apart by their class and not by position, so the test doesn't depend on
    // their order. The flag makes sure that the branch with the delay and repeat checks was really
    // entered; without it a missing visibility entry could go unnoticed.
    bool sawVisibility = false;
    for (std::size_t i = 0; i < 5; ++i)
    {
        const W4dAnimationData& data = entry(i);
        if (dynamic_cast<const W4dVisibilityAnimationData*>(&data))
        {
            sawVisibility = true;
            EXPECT_DOUBLE_EQ(data.startOffset(), 1.5);
            EXPECT_EQ(data.repetitions(), 2u);
        }
        else
        {
            EXPECT_DOUBLE_EQ(data.startOffset(), 0.0) << "each options list starts afresh";
            EXPECT_EQ(data.repetitions(), 0u);
        }
        // The light block has no time line, so its duration must come from the intensity plan,
        // which ends at 5.
        if (auto* pLight = dynamic_cast<const W4dLightData*>(&data))
        {
            EXPECT_DOUBLE_EQ(pLight->duration(), 5.0) << "a light without time lives as long as its intensity";
        }
        if (dynamic_cast<const W4dMeshAlphaAnimationData*>(&data))
        {
            EXPECT_DOUBLE_EQ(data.duration(), 2.0);
        }
    }
    EXPECT_TRUE(sawVisibility);

    // Start off, toggled at 1, 2 and 3: shown from 1 to 2 and from 3 on.
    ASSERT_TRUE(readBody("visibility\n{\nstart off\ntoggle times 1 2 3\n}\n")) << error;
    W4dEntity shown;
    // The world manager is one shared object whose clock may stand anywhere after earlier tests.
    // It is set to 0 before the animation is played, so that the toggle times count from there.
    W4dManager& world = W4dManager::instance();
    world.setTime(0.0);
    pAnimation->play(&shown, 0.0, 1, 1);
    // Each probe lies half way between two toggle times, clear of the moments of change. Only the
    // first pair names its type; the element type of the whole list is deduced from it.
    for (const auto& [time, visible] : {std::pair{0.5, false}, {1.5, true}, {2.5, false}, {3.5, true}})
    {
        world.setTime(time);
        world.render();
        EXPECT_EQ(shown.visible(), visible) << "at " << time;
    }

    struct Case
    {
        const char* body;
        const char* message;
    };
    // Most of these break one rule and keep the others. Attenuation 0.5 0.3 0.3 adds up to 1.1 and
    // is refused, while the 0.5 0.3 0.2 read above adds up to exactly 1 and passes. With -0.3 the
    // total is only 0.5, so the sign check alone refuses it. A toggle time of 0 fails because the
    // first time must already lie above zero.
    for (const Case& c : {
             Case{"visibility\n{\ntoggle times 1\n}\n", "'start' clause missing"},
             Case{"visibility\n{\nstart maybe\n}\n", "'off' or 'on' expected"},
             Case{"visibility\n{\nstart on\ntoggle times 0\n}\n", "Times must be in ascending order from 0.0"},
             Case{"visibility soon\n{\nstart on\n}\n", "Unrecognised keyword: 'soon'"},
             Case{"visibility delay\n{\nstart on\n}\n", "Delay time expected"},
             Case{"visibility override_repeat many\n{\nstart on\n}\n", "is not a valid representation of an unsigned"},
             Case{"scale\n", "scale type keyword expected (eg 'uniform')"},
             Case{"scale bulging\n{\n}\n", "Unrecognised scale animation subtype 'bulging'"},
             Case{"scale uniform\n{\nsizes linear\n{\n}\n}\n", "'values' keyword expected"},
             Case{"mesh_alpha\n{\nmax lod 0\nvalues linear\n{\n}\n}\n", "lod value > 0 expected"},
             Case{"mesh_alpha\n{\nmax lod\n}\n", "lod value expected"},
             Case{"mesh_alpha\n{\nmax level 2\n}\n", "'lod' expected"},
             Case{"sound\n{\nid step\nloops 3\ntime 2\n}\n", "'loops' and 'time' cannot appear together"},
             Case{"sound\n{\nloops -1\n}\n", "Loop count must not be negative or zero!"},
             Case{"sound\n{\ntime 0\n}\n", "Duration must be graeter than zero"},
             Case{"sound\n{\nid 9lives\n}\n", "Sound name is either not specifed or not a valid identifier!"},
             Case{"light\n{\nattenuation 0.5 0.3 0.3\n}\n", "Total of attenuation values must not exceed 1.0"},
             Case{"light\n{\nattenuation 0.5 -0.3 0.3\n}\n", "Attenuation values cannot be negative"},
             Case{"light\n{\ntype spot\n}\n", "Unrecognised light type: 'spot'"},
             Case{"light\n{\nscope world\n}\n", "Unrecognised light scope: 'world'"},
             Case{"light\n{\nrange 0\n}\n", "Range must be positive"},
             Case{"light\n{\ncolour (256, 0, 0)\n}\n", "Colour values must be in the range 0 through 255"},
             Case{"light\n{\ncolour (255 0, 0)\n}\n", "Expecting form eg (0, 255, 128)"},
             Case{"imported\n{\nname Walk\n}\n", "Animation filename expected"},
             Case{"imported\n{\nfile nothere.xan\n}\n", " not found"}})
    {
        EXPECT_TRUE(fails(c.body, c.message)) << c.body << " gave " << error;
    }
    // A sound block with only its id plays once.
    EXPECT_TRUE(readBody("sound\n{\nid step\nloops 0\n}\n")) << error;
}

// A mesh group applies the lines inside it to named links of the entity, so the names can be
// checked only against an entity that has links. The goblin supplies them.
TEST_F(AnimationSectionTest, MeshGroupsNameLinksOfTheComposite)
{
    Goblin goblin;
    ASSERT_TRUE(readBody("mesh head\n{\nvisibility\n{\nstart off\n}\n}\nmeshes leg_left leg_right\n{\n"
                         "scale uniform\n{\nvalues linear\n{\n1 to 2 time 1\n}\n}\n}\n",
                         goblin.pModel))
        << error;
    // Link names must match in case: "head" was accepted above and "Head" is not found.
    EXPECT_TRUE(fails("mesh Head\n{\n}\n", "Mesh 'Head' not found (possibly case is wrong?)", goblin.pModel));
    EXPECT_TRUE(fails("mesh\n{\n}\n", "Mesh names expected", goblin.pModel));
    EXPECT_TRUE(fails("mesh head\n{\nimported\n{\n}\n}\n", "'imported' animation not allowed in mesh group",
                      goblin.pModel));
    // An entity without links takes any names.
    EXPECT_TRUE(readBody("mesh anything\n{\n}\n")) << error;
}

TEST_F(AnimationSectionTest, ImportedLinesReadTheKeyframeFileBesideTheDescription)
{
    Goblin goblin;
    // The section names the keyframe file by its bare name, so a copy is put beside test.edf in
    // the work folder. Overwriting is asked for because copy_file throws if a copy from an earlier
    // run is still there.
    std::filesystem::copy_file(testsupport::demoDir() / "models/goblin_walk.xan",
                               testsupport::workDir() / "goblin_walk.xan",
                               std::filesystem::copy_options::overwrite_existing);
    // Both the imported line and the exclude line carry a delay. They end up in the same motion
    // data, so the order in which the two option lists are read decides which delay is kept.
    ASSERT_TRUE(readBody("imported delay 1\n{\nfile goblin_walk.xan\nname Walk\nfps 30\n"
                         "exclude delay 2\n{\nhead\n}\n}\n",
                         goblin.pModel))
        << error;
    const auto* pMotion = dynamic_cast<const W4dCompositeMotionData*>(&entry());
    ASSERT_NE(pMotion, nullptr);
    // The goblin has six links; leaving out the head leaves five entries. At 30 frames a second
    // the duration of 1.5 checked next spans 45 frame steps, so a change to the fps line changes
    // it as well.
    EXPECT_EQ(pMotion->entries().size(), 5u) << "every link but the excluded head";
    EXPECT_DOUBLE_EQ(pMotion->duration(), 1.5);
    EXPECT_DOUBLE_EQ(pMotion->startOffset(), 2.0) << "the exclude line's options came last";

    EXPECT_TRUE(fails("imported\n{\nfile goblin_walk.xan\n}\n", "File internal animation name expected",
                      goblin.pModel));
    EXPECT_TRUE(fails("imported\n{\nfps 0\n}\n", "fps value must be graeter than zero", goblin.pModel));
    EXPECT_TRUE(fails("imported\n{\ninclude\n{\ntail\n}\n}\n", "Link name tail not found for included links",
                      goblin.pModel));
    // A set the file does not hold fails the section without a message of its own.
    ::testing::internal::CaptureStdout();
    // Set names within a keyframe file depend on case: "Walk" was found above, "walk" is not.
    // Standard output is captured round the read and its text dropped, as only the refusal matters
    // here.
    EXPECT_FALSE(readBody("imported\n{\nfile goblin_walk.xan\nname walk\n}\n", goblin.pModel));
    ::testing::internal::GetCapturedStdout();
}

// Reads one good block for each kind of material animation and checks the data class or values it
// produces, then goes through the refusals. Every read replaces pAnimation, so a pointer such as
// pPulses must not be used after the next readBody.
TEST_F(AnimationSectionTest, MaterialLines)
{
    ASSERT_TRUE(readBody("material colour pulse\n{\ntexture fire from (255, 0, 0) to (0, 0, 255) time 2\n"
                         "texture none from (0, 0, 0) to (255, 255, 255) time 1\nmax lod 2\n}\n"))
        << error;
    const auto* pPulses = dynamic_cast<const W4dMultiColourPulseData*>(&entry());
    ASSERT_NE(pPulses, nullptr);
    ASSERT_EQ(pPulses->entries().size(), 2u);
    // The line fades from red (255, 0, 0) to blue (0, 0, 255). The first colour of the data is the
    // blue one and the second the red one, and a channel of 255 becomes 1.0.
    EXPECT_FLOAT_EQ(pPulses->entries()[0]->firstColour().b(), 1.0f) << "the 'to' colour comes first";
    EXPECT_FLOAT_EQ(pPulses->entries()[0]->secondColour().r(), 1.0f);
    // The word "none" in place of a texture name is taken as no texture, so the entry is still
    // made but its texture is null.
    EXPECT_TRUE(pPulses->entries()[1]->texture().isNull());
    EXPECT_DOUBLE_EQ(pPulses->entries()[0]->period(), 2.0);

    // One root has a loop time of 2 and the other a rate in Hz. They cycle with different periods,
    // and the entry as a whole lasts as long as the longer, here 2.
    ASSERT_TRUE(readBody("material texture cycle\n{\nroot flame_b from 1 to 4 loop_time 2\n"
                         "root flame_b from 1 to 4 Hz 4\n}\n"))
        << error;
    EXPECT_DOUBLE_EQ(entry().duration(), 2.0) << "the longest period without a time line";
    ASSERT_TRUE(readBody("material texture cycle\n{\nroot flame_b from 1 to 4 frames 2\n}\n")) << error;
    EXPECT_NE(dynamic_cast<const W4dCycleMultiTextureData*>(&entry()), nullptr);
    ASSERT_TRUE(readBody("material colour fade delay 0.5\n{\nemissive linear\n{\n(0, 0, 0) to (1, 1, 1) time 2\n}\n"
                         "texture glow\nadditive_alpha TRUE\n}\n"))
        << error;
    const auto* pFade = dynamic_cast<const W4dColourFadeData*>(&entry());
    ASSERT_NE(pFade, nullptr);
    EXPECT_DOUBLE_EQ(pFade->startOffset(), 0.5);
    EXPECT_NEAR(pFade->material().diffuse().r(), 0.0f, 1e-6f) << "the channel not animated is black";
    // The emissive colour is fixed here and only alpha moves, so the duration of 2 can come only
    // from the alpha plan.
    ASSERT_TRUE(readBody("material alpha fade\n{\nemissive (255, 255, 255)\nalpha linear\n{\n1 to 0 time 2\n}\n}\n"))
        << error;
    EXPECT_DOUBLE_EQ(entry().duration(), 2.0);

    struct Case
    {
        const char* body;
        const char* message;
    };
    // A texture cycle needs a length from somewhere: a root without loop_time or Hz is refused
    // when no time line is given either, and a root counted in frames is refused together with a
    // time line. From 0 to 90000 would be 90001 frames, far over the limit of 4096. A colour fade
    // that names a texture but no animated colour has nothing to fade.
    for (const Case& c : {
             Case{"material\n", "material animation type keywords expected (eg 'colour pulse')"},
             Case{"material shine pulse\n", "Unrecognised material animation subtype 'shine'"},
             Case{"material colour\n", "Material colour animation sub-type keyword expected: (eg 'pulse')"},
             Case{"material texture\n", "Material texture animation sub-type keyword expected: (eg 'cycle')"},
             Case{"material alpha\n", "Material alpha animation sub-type keyword expected: (eg 'fade')"},
             Case{"material alpha pulse\n", "Unrecognised keyword 'pulse'"},
             Case{"material colour pulse\n{\nshade fire from (255, 0, 0) to (0, 0, 255) time 2\n}\n",
                  "'texture' keyword expected"},
             Case{"material colour pulse\n{\ntexture fire from (255, 0, 0) into (0, 0, 255) time 2\n}\n",
                  "'to' keyword expected"},
             Case{"material colour pulse\n{\ntexture fire from (255, 0, 0) to (0, 0, 255) for 2\n}\n",
                  "eg 'time 2.5' keyword expected"},
             Case{"material colour pulse\n{\ntexture fire from (255, 0, 0) to (0, 0, 255) time 0\n}\n",
                  "Pulse time must be positive"},
             Case{"material colour pulse\n{\nmax lod 0\n}\n", "lod value > 0 expected"},
             Case{"material colour pulse\n{\nmax level 1\n}\n", "'lod' keyword expected"},
             Case{"material colour fade\n{\ntexture glow\n}\n", "colour animation was not defined"},
             Case{"material alpha fade\n{\nmax LEVEL 1\n}\n", "'LOD' keyword expected"},
             Case{"material alpha fade\n{\nmax lod 0\n}\n", "lod value > 0 expected"},
             Case{"material texture cycle\n{\nroot flame_b from 1 to 4\n}\n",
                  "No 'time' value specifed and found root with no 'loop_time' or 'Hz' field."},
             Case{"material texture cycle\n{\nroot flame_b from 1 to 4 every 2\n}\n",
                  "'frames', 'loop_time' or 'Hz' expected"},
             Case{"material texture cycle\n{\nroot flame_b from 1 to 4 frames 2\ntime 3\n}\n",
                  "'time' keyword found while parsing frame based animation"},
             Case{"material texture cycle\n{\ntime -1\n}\n", "time cannot be negative"},
             Case{"material texture cycle\n{\nroot flame_b from 0 to 90000 frames 1\n}\n", "at most 4096 frames"}})
    {
        EXPECT_TRUE(fails(c.body, c.message)) << c.body << " gave " << error;
    }
}

TEST_F(AnimationSectionTest, TextureCoordinateLines)
{
    // The three kinds ask for different clauses: the rotation is accepted without a time or a
    // texture, and the environment map with nothing but its translation factor.
    ASSERT_TRUE(readBody("uv translate\n{\ntexture water.tga\nspeed (0.5, 0)\ntime 4\nmax lod 2\n}\n"
                         "uv rotate delay 1\n{\ncentre (0.5, 0.5)\nstart 45\nspeed 90\n}\n"
                         "uv envmap\n{\ntranslation factor 0.2\n}\n"))
        << error;
    ASSERT_EQ(pAnimation->nEntries(), 3u);
    struct Case
    {
        const char* body;
        const char* message;
    };
    // A time line is known to the translation, where it lacks its value, but not to the
    // environment map, which calls the word unrecognised. The welded translation needs texture,
    // movement_from and movement_to; the first two of its cases leave out one clause each. The
    // last has all three and fails on the texture itself, whose name "icons" is reported with
    // ".tga" added.
    for (const Case& c : {Case{"uv\n", "uv type keyword expected (eg 'translate')"},
                          Case{"uv slide\n", "Unrecognised uv animation subtype 'slide'"},
                          Case{"uv translate\n{\ntexture water.tga\n}\n", "'speed' clause missing"},
                          Case{"uv rotate\n{\nstart\n}\n", "starting angle expected"},
                          Case{"uv rotate\n{\nspeed\n}\n", "angle speed expected"},
                          Case{"uv translate\n{\nmax lod 0\n}\n", "lod value > 0 expected"},
                          Case{"uv translate\n{\nmax lod\n}\n", "3 items expected"},
                          Case{"uv translate\n{\nmax level 1\n}\n", "'LOD' expected"},
                          Case{"uv translate\n{\ntime\n}\n", "duration value expected"},
                          Case{"uv envmap\n{\ntime 2\n}\n", "Unrecognised keyword 'time'"},
                          Case{"uv envmap\n{\ntranslation scale 2\n}\n", "'factor' expected"},
                          Case{"uv texturewelded_translate\n{\nmovement_from a\nmovement_to b\n}\n",
                               "'texture' clause missing"},
                          Case{"uv texturewelded_translate\n{\ntexture icons\nmovement_to b\n}\n",
                               "'movement_from' clause missing"},
                          Case{"uv texturewelded_translate\n{\ntexture icons\nmovement_from a\nmovement_to b\n}\n",
                               "The texture 'icons.tga' is either invalid or does not have an associated TXW file."}})
    {
        EXPECT_TRUE(fails(c.body, c.message)) << c.body << " gave " << error;
    }
}

// Angles and counts are written as a single value or a range and kept as centre and spread, so the
// checks below compare derived numbers and not the ones in the text.
TEST_F(AnimationSectionTest, EmitterBlocksHandTheirValuesToTheEmitterData)
{
    ASSERT_TRUE(readBody("emitter delay 0.25\n{\ntype stf\nyaw 10\npitch 10 to 20\nemits 3 to 8\nlifetime 2\n"
                         "position (1, 2, 3)\nacceleration (0, 0, -9.8)\nparticles 20000\n"
                         "colour (255, 0, 0, 255) to (0, 0, 255, 0) with spread (0, 0, 0, 0)\n"
                         "root spark from 8 to 10 loops 2 point_sampling\ngrowth_at 50 to 2\nscale 2\n"
                         "auto_size_particles\nignore_parent_scale\nadditive_alpha\n}\n"))
        << error;
    const auto* pEmitter = dynamic_cast<const W4dEmitterData*>(&entry());
    ASSERT_NE(pEmitter, nullptr);
    EXPECT_EQ(pEmitter->emitterType(), W4dEmitterData::STF);
    // Angles are written in degrees and kept in radians: 10 degrees are about 0.1745.
    EXPECT_FLOAT_EQ(pEmitter->yawCentre(), 10.0f * 3.14159265f / 180.0f);
    EXPECT_FLOAT_EQ(pEmitter->yawSpread(), 0.0f) << "one value gives the range 10 to 10";
    // The middle of 3 to 8 is 5.5; the count is a whole number, so 5 is kept.
    EXPECT_EQ(pEmitter->emitsCentre(), 5u);
    EXPECT_FLOAT_EQ(pEmitter->force().z(), -9.8f);
    EXPECT_EQ(pEmitter->placement().position(), MexPoint3d(1, 2, 3));
    EXPECT_EQ(pEmitter->nParticles(), 10000u) << "at most ten thousand";
    // The root line names the textures 8, 9 and 10, three in all, and two loops list them twice,
    // which gives 6.
    EXPECT_EQ(pEmitter->textures().size(), 6u);
    EXPECT_DOUBLE_EQ(pEmitter->startOffset(), 0.25);

    struct Case
    {
        const char* body;
        const char* message;
    };
    // Brackets and commas count as items. A full position is the keyword and seven more tokens, 8
    // in all, while "(1, 2)" gives only 6. A colour line is 10 items for the keyword and first
    // colour, 10 for "to" and the second, and 11 for "with spread" and the third: 31 together. A
    // range takes 4, so "yaw 10 20" with 3 is neither form.
    for (const Case& c : {
             Case{"emitter\n{\ntype sparkly\n}\n", "Unrecognised emitter type: 'sparkly'"},
             Case{"emitter\n{\nyaw 10 20\n}\n", "4 items expected"},
             Case{"emitter\n{\nemits -3 to 8\n}\n", "Emission counts must not be negative"},
             Case{"emitter\n{\nposition (1, 2)\n}\n", "8 items expected"},
             Case{"emitter\n{\ngrowth_at 120 to 2\n}\n",
                  "growth_at [lifetime] to [size] contains invalid numbers. Should be 0.0 <= lifetime <= 100.0 "
                  "and size >= 0.0"},
             Case{"emitter\n{\nscale 0\n}\n", "scale [scale] should contain a number greater than 0.0"},
             Case{"emitter\n{\nsparkle\n}\n", "Unrecognised keyword 'sparkle'"},
             Case{"emitter\n{\ncolour (255, 0, 0, 255)\n}\n", "31 items expected"}})
    {
        EXPECT_TRUE(fails(c.body, c.message)) << c.body << " gave " << error;
    }
}

// Goes through the model file reader instead of the section reader, so it also shows that a
// section read as part of a model ends up in the animation table of the entity.
TEST_F(AnimationSectionTest, TheDemoTorchBurnsByItself)
{
    // The torch description is read from the demo folder, but the mesh copy has to stand in the
    // work folder before the model is read.
    std::filesystem::copy_file(testsupport::demoDir() / "models/cube.tqm", testsupport::workDir() / "cube.tqm",
                               std::filesystem::copy_options::overwrite_existing);
    W4dEntity torch;
    W4dModelFileReader modelReader;
    ::testing::internal::CaptureStderr();
    const bool ok = modelReader.read(&torch, SysPathName((testsupport::demoDir() / "models/torch.edf").string()), string());
    error = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << error;
    ASSERT_TRUE(torch.hasAnimations());
    W4dEntityAnimation* pBurn = nullptr;
    // The pointer refers to the animation in the torch's own table. It isn't handed to pAnimation
    // or deleted here, and it is used only while the torch exists.
    ASSERT_TRUE((*torch.animations())->animation("burn", &pBurn));
    EXPECT_TRUE(pBurn->autoPlay());
    ASSERT_EQ(pBurn->nEntries(), 1u);
    const auto* pFlame = dynamic_cast<const W4dEmitterData*>(&pBurn->entry(0));
    ASSERT_NE(pFlame, nullptr);
    EXPECT_EQ(pFlame->textures().size(), 8u) << "four flame textures twice";
    EXPECT_EQ(pFlame->emitsCentre(), 6u);
}
