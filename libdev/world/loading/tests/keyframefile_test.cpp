// Keyframe files: the demo goblin's walk, link names, which links are kept, the plan kinds and
// their times, the file's axes, and the reasons a read fails.
#include "world/loading/keyframefilereader.hpp"

#include "world/loading/tests/goblinfixture.hpp"

#include "maths/quaternion.hpp"
#include "motion/locationrotationplan.hpp"
#include "render/meshimportscale.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/compositemotiondata.hpp"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace
{
// Reads keyframe files against a goblin composite built in code and checks the motion plan that
// each link receives. read passes the composite to the reader, which matches the file's names to
// its links, and keeps the result in pData; readText first writes a text to the work folder.
// planOf and links look into pData, so they may be called only after a read that succeeded. The
// goblin and the reader serve all reads of one test.
class KeyframeFileTest : public ::testing::Test
{
protected:
    bool read(const SysPathName& path, const std::string& set, double fps = 30.0,
              const W4dKeyframeFileReader::Names& excluded = {}, const W4dKeyframeFileReader::Names& included = {},
              bool singleFrames = false)
    {
        W4dCompositeMotionData* pRead = nullptr;
        const bool ok = reader.readAnimation(goblin.pModel, path, string(set), fps, excluded, included, singleFrames,
                                             &pRead);
        // Takes ownership of what the reader made. After a failed read pRead is null, so this also
        // drops the result of the read before; plans fetched from it earlier must not be used
        // again.
        pData.reset(pRead);
        return ok;
    }

    bool readText(const std::string& text, const std::string& set = "Wave", double fps = 30.0)
    {
        testsupport::writeFile(testsupport::workDir() / "test.xan", text);
        return read(SysPathName("test.xan"), set, fps);
    }

    static SysPathName demoWalk() { return SysPathName((testsupport::demoDir() / "models/goblin_walk.xan").string()); }

    // Gives null when no entry bears the name, which is how the tests see that a link was left
    // out. The plan is borrowed from pData.
    const PhysMotionPlan* planOf(const std::string& link) const
    {
        for (const W4dCompositeMotionDataLinkEntry& entry : pData->entries())
            if (std::string(entry.linkName().text()) == link)
                return entry.plan().operator->();
        return nullptr;
    }

    std::vector<std::string> links() const
    {
        std::vector<std::string> names;
        for (const W4dCompositeMotionDataLinkEntry& entry : pData->entries())
            names.emplace_back(entry.linkName().text());
        return names;
    }

    // Declared before pData, so the motion data is destroyed before the entities it was read for.
    Goblin goblin;
    W4dKeyframeFileReader reader;
    std::unique_ptr<W4dCompositeMotionData> pData;
};

// One animation for the head with the given key blocks.
std::string headWith(const std::string& keys)
{
    // The last two braces close the animation and then the set. The failing cases rely on this
    // ending to insert a second animation before the final brace.
    return "AnimationSet Wave {\nAnimation a1 {\n{ x3ds_head }\n" + keys + "}\n}\n";
}

// A key block gives its type, its number of keys, then for each key the frame, the number of
// values and the values. Type 0 is orientation with four values, here the identity; type 2, used
// below, is location with three.
const char* const turn = "AnimationKey {\n0;\n1;\n0; 4; 1.0, 0.0, 0.0, 0.0;;\n}\n";
const char* const place = "AnimationKey {\n2;\n2;\n0; 3; 0.0, 0.0, 1.0;;\n30; 3; 0.0, 0.0, 2.0;;\n}\n";
} // namespace

TEST_F(KeyframeFileTest, TheGoblinWalksForOneAndAHalfSecondsAtThirtyFramesASecond)
{
    ASSERT_TRUE(read(demoWalk(), "Walk")) << reader.reason();
    // The order is that of the entries and not of the composite: the legs come before the arms
    // here, while the fixture makes the arms first.
    EXPECT_EQ(links(), (std::vector<std::string>{"torso", "head", "leg_left", "leg_right", "arm_left", "arm_right"}));
    const PhysMotionPlan* pLeg = planOf("leg_left");
    ASSERT_NE(pLeg, nullptr);
    EXPECT_DOUBLE_EQ(pLeg->duration(), 1.5) << "the last location key lies at frame 45";
    // The kind of plan follows what the link does: the leg needs the general one, the still head a
    // constant, and the swinging arm one location with changing orientation.
    EXPECT_NE(dynamic_cast<const PhysDefaultLocationRotationPlan*>(pLeg), nullptr);
    EXPECT_NE(dynamic_cast<const PhysLocationRotationPlanConstant*>(planOf("head")), nullptr);
    EXPECT_NE(dynamic_cast<const PhysLocationRotationPlanSingleLocation*>(planOf("arm_left")), nullptr);
    EXPECT_DOUBLE_EQ(pData->duration(), 1.5);

    // The file's forwards -z, up +y, left-handed become the program's forwards +x, up +z: the left
    // leg stands where its mesh file puts it.
    MexTransform3d at;
    pLeg->transform(0.0, &at);
    EXPECT_NEAR(at.position().x(), 0.0f, 1e-5f);
    EXPECT_NEAR(at.position().y(), -0.13f, 1e-5f);
    EXPECT_NEAR(at.position().z(), -0.6f, 1e-5f);
    planOf("head")->transform(1.0, &at);
    EXPECT_NEAR(at.position().z(), 0.5f, 1e-5f);

    // Set names are exact.
    EXPECT_FALSE(read(demoWalk(), "walk"));
    EXPECT_EQ(std::string(reader.reason()), "Animation not found in file");
    // The failed read has also dropped the walk read above, so pLeg is no longer to be used.
    EXPECT_FALSE(pData);
}

TEST_F(KeyframeFileTest, LinkNamesAndWhichLinksAreKept)
{
    struct Name
    {
        const char* frame;
        const char* link;
    };
    // The prefix x3ds_ is taken off and the name ends before a capital X, so x3ds_RightArmXtra
    // gives RightArm and XFrame gives nothing. The small x of the prefix does not cut the name.
    for (const Name& n : {Name{"x3ds_LeftArm", "LeftArm"}, Name{"x3ds_RightArmXtra", "RightArm"},
                          Name{"head", "head"}, Name{"x3ds_", ""}, Name{"XFrame", ""}})
        EXPECT_EQ(std::string(W4dKeyframeFileReader::linkName(n.frame)), n.link) << n.frame;

    // Single frames: the still head is left out unless included; the swinging arms stay.
    ASSERT_TRUE(read(demoWalk(), "Walk", 30.0, {}, {}, true)) << reader.reason();
    EXPECT_EQ(planOf("head"), nullptr);
    EXPECT_NE(planOf("arm_left"), nullptr);
    ASSERT_TRUE(read(demoWalk(), "Walk", 30.0, {"leg_left"}, {}, true)) << reader.reason();
    EXPECT_NE(planOf("leg_left"), nullptr) << "exclusions do not count under the single-frames rule";
    ASSERT_TRUE(read(demoWalk(), "Walk", 30.0, {}, {"head"}, true)) << reader.reason();
    // Inclusions narrow the result under this rule too: the arms, kept a moment ago for their
    // movement, go because only the head is named.
    EXPECT_EQ(links(), std::vector<std::string>{"head"});
    // Without it an excluded link goes, and inclusions keep only themselves.
    ASSERT_TRUE(read(demoWalk(), "Walk", 30.0, {"leg_left"}, {}, false)) << reader.reason();
    EXPECT_EQ(planOf("leg_left"), nullptr);
    EXPECT_EQ(links().size(), 5u);
    ASSERT_TRUE(read(demoWalk(), "Walk", 30.0, {}, {"torso", "head"}, false)) << reader.reason();
    EXPECT_EQ(links(), (std::vector<std::string>{"torso", "head"}));
}

TEST_F(KeyframeFileTest, KeysAreNormalisedScaledAndTimedByTheFrameRate)
{
    ASSERT_TRUE(readText(headWith("AnimationKey {\n0;\n2;\n0; 4; 2.0, 0.0, 0.0, 0.0;;\n10; 4; 0.0, 1.0, 0.0, 0.0;;\n}\n" +
                                  std::string(place)),
                         "Wave", 10.0))
        << reader.reason();
    const PhysMotionPlan* pHead = planOf("head");
    ASSERT_NE(pHead, nullptr);
    // At 10 frames a second the orientations end at frame 10, or 1 second, and the locations at
    // frame 30, or 3 seconds. The later end sets the duration.
    EXPECT_DOUBLE_EQ(pHead->duration(), 3.0);
    MexTransform3d at;
    pHead->transform(0.0, &at);
    MexQuaternion q;
    at.rotation(q);
    // A quaternion and its negative are the same rotation, so the sign of w is left open.
    EXPECT_NEAR(std::fabs(q.w()), 1.0f, 1e-5f) << "(2, 0, 0, 0) is the identity";
    EXPECT_NEAR(at.position().x(), -1.0f, 1e-5f) << "the file's z is the program's backwards";

    RenMeshImportScale::instance().set(2.0);
    const bool scaled = readText(headWith(std::string(turn) + place));
    // The scale is shared by the whole process. It is cleared before the assertion, which would
    // otherwise leave the test on failure with the scale still set for later reads.
    RenMeshImportScale::instance().clear();
    ASSERT_TRUE(scaled) << reader.reason();
    planOf("head")->transform(0.0, &at);
    EXPECT_NEAR(at.position().x(), -2.0f, 1e-5f) << "locations take the mesh import scale";

    // Orientations may start later when the locations start at frame 0; not both.
    const char* const lateTurn = "AnimationKey {\n0;\n1;\n2; 4; 1.0, 0.0, 0.0, 0.0;;\n}\n";
    const char* const latePlace = "AnimationKey {\n2;\n1;\n2; 3; 0.0, 0.0, 1.0;;\n}\n";
    // The orientation starts at frame 2 but the locations start at 0, so the link is placed from
    // the beginning.
    EXPECT_TRUE(readText(headWith(std::string(lateTurn) + place))) << reader.reason();
    EXPECT_FALSE(readText(headWith(std::string(lateTurn) + latePlace)));
    EXPECT_EQ(std::string(reader.reason()), "At least one of the location or orientation data must begin at key frame zero");
}

// Each text breaks one rule of the format. The number of keys is binding, for example: a block
// that announces one key and gives two fails at the second, where its closing brace is expected.
TEST_F(KeyframeFileTest, AFileWhoseKeysCannotBeReadFailsTheRead)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };
    const std::string second = "Animation a2 {\n{ x3ds_torso }\n" + std::string(turn) + place + "}\n";
    for (const Case& c : {
             Case{headWith("AnimationKey {\n5;\n1;\n0; 3; 0.0, 0.0, 1.0;;\n}\n") , "Unknown XAN key type"},
             Case{headWith(std::string(turn) + turn + place), "Repeated orientation data"},
             Case{headWith(std::string(turn) + place + place), "Repeated location data"},
             Case{headWith("AnimationKey {\n2;\n0;\n}\n"),
                  "Zero frames specified - some meshes have unnecessary animation keys"},
             Case{headWith("AnimationKey {\n2;\n1;\n0; 4; 0.0, 0.0, 1.0, 0.0;;\n}\n"),
                  "Incorrect number of values specified"},
             Case{headWith(std::string(turn) + "AnimationKey {\n2;\n1;\n0; 3; 0.0, 0.0, 1.0;;\n5; 3; 0.0, 0.0, 2.0;;\n}\n"),
                  "'}' expected"},
             Case{headWith(turn), "Link 'head' needs both orientation and location keys"},
             Case{"AnimationSet Wave {\nAnimation a1 {\n{ x3ds_tail }\n}\n}\n",
                  "Unknown link name 'tail' in imported animation (XAN) file."},
             Case{"AnimationSet Wave {\nAnimation a1\n}\n", "3 items expected"},
             Case{"AnimationSet Wave {\nFrame a1 {\n}\n", "Unexpected data in XAN file"}})
    {
        // A good second link does not save the read.
        std::string text = c.text;
        // The last closing brace belongs to the set, so the good torso animation is inserted
        // inside the set, after the failing one. Cases that do not name the head run as they are.
        const std::size_t end = text.rfind("}\n");
        if (text.find("x3ds_head") != std::string::npos && end != std::string::npos)
            text.insert(end, second);
        EXPECT_FALSE(readText(text)) << c.text;
        EXPECT_EQ(std::string(reader.reason()), c.reason) << c.text;
        EXPECT_FALSE(pData);
    }

    // Never made a composite, so it has no links to match. The text itself is good, and the reason
    // says more than it does for a name missing from a composite.
    W4dEntity lone;
    W4dCompositeMotionData* pRead = nullptr;
    testsupport::writeFile(testsupport::workDir() / "lone.xan", headWith(std::string(turn) + place));
    EXPECT_FALSE(reader.readAnimation(&lone, SysPathName("lone.xan"), string("Wave"), 30.0, {}, {}, false, &pRead));
    EXPECT_EQ(std::string(reader.reason()), "Unknown link name 'head' in imported animation (XAN) file. Entity is NOT a composite!");
}
