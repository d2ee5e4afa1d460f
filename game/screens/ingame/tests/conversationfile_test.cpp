// The conversation file read into elements over greenvale's scenario (races hero and raiders):
// each entry line with its defaults and its malformed forms, the file's levels, the ends that
// fail, and the demo's meeting as the game reads it through the archive.

#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/conversationelement.hpp"
#include "game/screens/ingame/tests/greenvale.hpp"

#include "simulation/action.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
// Keeps the return value and the messages apart, because a malformed line can be reported on
// stderr while the read as a whole still succeeds.
struct Read
{
    bool ok = false;
    std::string messages;
};

// Writes the text to test.cnv in the current directory and reads it back by its bare name, so a
// caller must switch the archive off first. Each call overwrites the same file. Stderr is captured
// only around the read, and the capture is ended before returning because googletest allows just
// one at a time.
Read read(VLGuiConversationDescriptorI& conversation, const std::string& text)
{
    testsupport::writeFile(std::filesystem::current_path() / "test.cnv", text);
    testing::internal::CaptureStderr();
    Read result;
    result.ok = conversation.readConversationFile(SysPathName("test.cnv"), nullptr);
    result.messages = testing::internal::GetCapturedStderr();
    return result;
}

// Uses at(), so an element that was not read throws and fails the test instead of reading past the
// end.
const VLGuiConversationElement& element(const VLGuiConversationDescriptorI& conversation, std::size_t i)
{
    return *conversation.elements().at(i);
}

// Copies the engine's string into a std::string, so that a comparison with a literal is by content
// and a failure prints both texts.
std::string text(const string& value)
{
    return std::string(value.view());
}
} // namespace

// One read covers all the cases: elements are checked by their place in the file, 0 to 8, and
// messages are searched for anywhere in the captured text, since the malformed lines of all nine
// elements report into the same string.
TEST(VLGuiConversationFile, EntryLinesTheirDefaultsAndTheirMalformedForms)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        ingametest::Greenvale greenvale;
        // The text is a loose file on disk, not an entry of the archive.
        SysMetaFile::setUseMetaFile(false);
        VLGuiConversationDescriptorI conversation;
        // No "conversation" line; capitals; each element one case.
        const Read result = read(conversation, "{\n"
                                               "TIME 1.5\n{\nCUT_TO P1 DISTANCE 6\nScroll_Camera p2 time 4 distance 8 height_offset 2\n}\n"
                                               "time\n{\ncut_to transform 10 20 5 90 0 0\nsay p1 hello\n}\n"
                                               "time 2 3\nlook_at all distance\nsay p2 hi Hero ids_no_such_name\n}\n"
                                               "time 0\n{\nanimation camera x\nanimation p1 wave\n}\n"
                                               "time 0\n{\nanimation p1 cancel_conversation_animation\n}\n"
                                               "time 0\n{\ndisposition hero raiders friends\ndisposition hero nobody allies\n"
                                               "disposition RAIDERS hero allies\n}\n"
                                               "time 0\n{\nmove_actor p1 face_point ( 3 4 )\nmove_actor p2 to_point ( 7 8\n"
                                               "move_actor p2 to p1 distance 3\n}\n"
                                               "time 0\n{\nwidescreen\n}\n"
                                               "time 0\n{\ncut_to transform 1 2 3\ncast_spell p1 fireball at_location 4 x\n"
                                               "cast_spell p1 fireball at_location 6\ncast_spell p1 heal at_actor p2\n}\n"
                                               "}\n");
        // The malformed lines in the text cost only their own values; none of them may fail the
        // read.
        ASSERT_TRUE(result.ok) << result.messages;
        // Nine time lines give nine elements. The third has no "{" of its own, yet its entries are
        // still read and its "}" closes it.
        ASSERT_EQ(conversation.elements().size(), 9u);

        // The second camera line replaces the first.
        const VLGuiConversationElement& scroll = element(conversation, 0);
        EXPECT_DOUBLE_EQ(scroll.timeOffset(), 1.5);
        // The shot kinds follow the keyword: cut_to gives 1, look_at 2 and scroll_camera 3. A 1
        // here would mean that the earlier cut_to line had won.
        EXPECT_EQ(scroll.cameraShot().kind, 3);
        EXPECT_EQ(text(scroll.cameraShot().target), "p2");
        EXPECT_DOUBLE_EQ(scroll.cameraShot().time, 4.0);
        EXPECT_FLOAT_EQ(scroll.cameraShot().distance, 8.0f);
        EXPECT_FLOAT_EQ(scroll.cameraShot().heightOffset, 2.0f);
        // A camera shot alone does not mark an element for processing when the conversation is cut
        // short; neither do speech, moves or a plain animation. The elements below with a cancel,
        // a disposition, a widescreen line or a spell are marked.
        EXPECT_FALSE(scroll.processOnEarlyTermination());

        const VLGuiConversationElement& cut = element(conversation, 1);
        EXPECT_DOUBLE_EQ(cut.timeOffset(), 0.0) << "\"time\" alone";
        EXPECT_EQ(cut.cameraShot().kind, 1);
        ASSERT_TRUE(cut.cameraShot().hasTransform);
        // The six numbers are x, y, z, then azimuth, elevation and roll in degrees. An azimuth of
        // 90 turns the x axis to (cos 90, sin 90, 0) = (0, 1, 0), which is compared with a
        // tolerance because the float cosine of pi/2 is not exactly 0.
        const MexPoint3d at = cut.cameraShot().transform.position();
        EXPECT_FLOAT_EQ(at.x(), 10.0f);
        EXPECT_FLOAT_EQ(at.y(), 20.0f);
        EXPECT_FLOAT_EQ(at.z(), 5.0f);
        MexVec3 x;
        cut.cameraShot().transform.xBasis(x);
        EXPECT_NEAR(x.x(), 0.0f, 1e-6f) << "azimuth pi/2 turns x onto y";
        EXPECT_NEAR(x.y(), 1.0f, 1e-6f);
        EXPECT_TRUE(cut.speech().present);
        // The line stops after the sound, so there is neither a race nor a string id to name the
        // speaker by.
        EXPECT_FALSE(cut.speech().hasName);
        EXPECT_EQ(text(cut.speech().sound), "hello");

        // A time line with a third token; "distance" last; an unknown string id.
        const VLGuiConversationElement& look = element(conversation, 2);
        // "time 2 3" has one token too many and falls back to 0; the 2 is not used.
        EXPECT_DOUBLE_EQ(look.timeOffset(), 0.0);
        EXPECT_EQ(look.cameraShot().kind, 2);
        EXPECT_EQ(text(look.cameraShot().target), "all");
        // The keyword "distance" has no value after it, so the default of 5 stays, as does the
        // default time of 10.
        EXPECT_FLOAT_EQ(look.cameraShot().distance, 5.0f);
        EXPECT_DOUBLE_EQ(look.cameraShot().time, 10.0);
        EXPECT_TRUE(look.speech().hasName);
        EXPECT_EQ(look.speech().race, 1) << "the race kept";
        // The unknown id is reported and becomes 0, but the rest of the say line holds: the name
        // is still marked as present, with hero as race 1.
        EXPECT_EQ(look.speech().nameStringId, 0);
        EXPECT_NE(result.messages.find("'ids_no_such_name' is not a known string ID"), std::string::npos)
            << result.messages;

        const VLGuiConversationElement& animations = element(conversation, 3);
        // "animation camera x" is a valid entry without an actor, so it counts beside the one for
        // p1.
        ASSERT_EQ(animations.animations().size(), 2u);
        EXPECT_FALSE(animations.animations()[0]->actor) << "the camera's";
        EXPECT_TRUE(animations.animations()[1]->actor);
        EXPECT_EQ(text(animations.animations()[1]->name), "wave");
        EXPECT_FALSE(animations.processOnEarlyTermination());
        EXPECT_TRUE(element(conversation, 4).processOnEarlyTermination()) << "a cancel marks";

        // An unknown word and an unknown race keep the defaults.
        const VLGuiConversationElement& dispositions = element(conversation, 5);
        ASSERT_EQ(dispositions.dispositions().size(), 3u);
        // One bad token spoils the whole line: "hero" is a known race in both, yet raceA stays at
        // its default of 9 as well. The entry itself is still added, so the list has three.
        for (std::size_t i : {0u, 1u})
        {
            EXPECT_EQ(dispositions.dispositions()[i]->raceA, 9) << i;
            EXPECT_EQ(dispositions.dispositions()[i]->raceB, 9) << i;
            EXPECT_EQ(dispositions.dispositions()[i]->disposition, Disposition::NEUTRAL) << i;
        }
        // Race names are matched without regard to case: RAIDERS is race 2 and hero race 1, in the
        // order written.
        EXPECT_EQ(dispositions.dispositions()[2]->raceA, 2);
        EXPECT_EQ(dispositions.dispositions()[2]->raceB, 1);
        EXPECT_EQ(dispositions.dispositions()[2]->disposition, Disposition::ALLY);
        EXPECT_TRUE(dispositions.processOnEarlyTermination());

        const VLGuiConversationElement& moves = element(conversation, 6);
        ASSERT_EQ(moves.moves().size(), 3u);
        // The move kinds checked here are 3 for face_point, 2 for to_point and 0 for walking to
        // another actor.
        EXPECT_EQ(moves.moves()[0]->kind, 3);
        // The brackets are tokens of their own, set off by spaces, and a 2D point gets a z of 0.
        EXPECT_EQ(moves.moves()[0]->point, MexPoint3d(3.0f, 4.0f, 0.0f));
        EXPECT_EQ(moves.moves()[1]->kind, 2);
        EXPECT_EQ(moves.moves()[1]->point, MexPoint3d()) << "no \")\": the origin";
        EXPECT_NE(result.messages.find("Not enough/invalid tokens detected for 2D coordinate"), std::string::npos)
            << result.messages;
        EXPECT_EQ(moves.moves()[2]->kind, 0);
        EXPECT_EQ(text(moves.moves()[2]->target), "p1");
        EXPECT_FLOAT_EQ(moves.moves()[2]->distance, 3.0f);
        EXPECT_FALSE(moves.processOnEarlyTermination());

        const VLGuiConversationElement& widescreen = element(conversation, 7);
        EXPECT_TRUE(widescreen.widescreen().present);
        // A bare widescreen line takes the defaults, mode 0 and a time of 5; the demo's meeting
        // below has modes 1 and 2.
        EXPECT_EQ(widescreen.widescreen().mode, 0);
        EXPECT_DOUBLE_EQ(widescreen.widescreen().time, 5.0);
        EXPECT_TRUE(widescreen.processOnEarlyTermination());

        // A short transform line is reported and gives no transform; a location coordinate that
        // is not a number, or missing, is 0.
        const VLGuiConversationElement& casts = element(conversation, 8);
        // "cut_to transform 1 2 3" lacks the three angles. The flag must stay false, so that
        // nobody uses a half-filled transform.
        EXPECT_FALSE(casts.cameraShot().hasTransform);
        EXPECT_NE(result.messages.find("'transform' needs x, y, z, azimuth, elevation and roll"), std::string::npos)
            << result.messages;
        ASSERT_EQ(casts.casts().size(), 3u);
        EXPECT_TRUE(casts.casts()[0]->atLocation);
        // "4 x" keeps the 4 and reads the x as 0, without dropping the entry.
        EXPECT_EQ(casts.casts()[0]->point, MexPoint3d(4.0f, 0.0f, 0.0f));
        EXPECT_EQ(casts.casts()[1]->point, MexPoint3d(6.0f, 0.0f, 0.0f)) << "five tokens: y 0";
        EXPECT_FALSE(casts.casts()[2]->atLocation);
        EXPECT_EQ(text(casts.casts()[2]->target), "p2");
        EXPECT_TRUE(casts.processOnEarlyTermination());
    });
}

// Covers what lies around the entries: an action block nested in an element, the "{" and "}" of
// the file, and the ways a file may end.
TEST(VLGuiConversationFile, AScriptedActionIsBuiltDisabledAndTheFileLevelsAndEndsDecideTheResult)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        ingametest::Greenvale greenvale;
        SysMetaFile::setUseMetaFile(false);
        {
            VLGuiConversationDescriptorI conversation;
            const Read result = read(conversation, "conversation\n{\ntime 0\n{\n"
                                                   "update_race_achievement won true\n{\nrace hero\nachievement succeeded\n}\n"
                                                   "unknown words here\n}\n}\n");
            ASSERT_TRUE(result.ok) << result.messages;
            const VLGuiConversationElement& actions = element(conversation, 0);
            // The line "unknown words here" after the action adds nothing and does not fail the
            // read, whereas an unknown line at file level does, as the cases below show.
            ASSERT_EQ(actions.actions().size(), 1u) << result.messages;
            // The action must not be live merely because the file has been read.
            EXPECT_FALSE(actions.actions()[0]->isEnabled());
            EXPECT_TRUE(actions.processOnEarlyTermination());
        }
        // The element count is checked for failed reads too, because elements begun before the
        // failure stay in the conversation.
        struct Case
        {
            const char* what;
            const char* text;
            bool ok;
            std::size_t elements;
        };
        // Success needs a "}" at file level that matches an earlier "{". In "time 0 } }" the first
        // "}" closes the element and the second has no "{" to match, so the read fails with one
        // element kept. After "speak" reading stops, so the second time line adds no element.
        for (const Case& c : {Case{"elements before the \"{\"", "time 0\n{\n}\n{\ntime 1\n}\n}\n", true, 2},
                              Case{"no element", "conversation\n{\n}\n", true, 0},
                              Case{"a \"}\" before any \"{\"", "time 0\n}\n}\n", false, 1},
                              Case{"an unknown line at file level", "{\ntime 0\n}\nspeak\ntime 0\n}\n}\n", false, 1},
                              Case{"the file ends inside an element", "{\ntime 0\n{\ncut_to p1\n", false, 1},
                              Case{"the file ends before the closing line", "{\ntime 0\n{\n}\n", false, 1},
                              Case{"an empty file", "", false, 0}})
        {
            // A fresh conversation for each case keeps the elements of one read out of the next
            // one's count.
            VLGuiConversationDescriptorI conversation;
            const Read result = read(conversation, c.text);
            EXPECT_EQ(result.ok, c.ok) << c.what;
            EXPECT_EQ(conversation.elements().size(), c.elements) << c.what;
        }
        // Calls the reader directly, since the read helper would first create the file.
        VLGuiConversationDescriptorI missing;
        EXPECT_FALSE(missing.readConversationFile(SysPathName("none.cnv"), nullptr));
    });
}

TEST(VLGuiConversationFile, TheDemoMeetingReadsThroughTheArchive)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        ingametest::Greenvale greenvale;
        // Without the archive the test would not exercise the path it is named for.
        ASSERT_TRUE(SysMetaFile::useMetaFile());
        VLGuiConversationDescriptorI conversation;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(conversation.readConversationFile(SysPathName("data/scenarios/greenvale/meeting.cnv"), nullptr));
        // An empty capture means that no line of the demo's file was reported as malformed.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(conversation.elements().size(), 4u);
        EXPECT_EQ(element(conversation, 0).cameraShot().kind, 1);
        EXPECT_EQ(element(conversation, 0).widescreen().mode, 1);
        EXPECT_DOUBLE_EQ(element(conversation, 0).widescreen().time, 1.0);
        EXPECT_EQ(text(element(conversation, 1).speech().sound), "meeting_law");
        EXPECT_DOUBLE_EQ(element(conversation, 1).timeOffset(), 1.0);
        EXPECT_EQ(text(element(conversation, 2).cameraShot().target), "all");
        EXPECT_EQ(element(conversation, 2).moves().size(), 1u);
        EXPECT_EQ(text(element(conversation, 2).speech().speaker), "p2");
        EXPECT_EQ(element(conversation, 3).dispositions().size(), 1u);
        EXPECT_EQ(element(conversation, 3).dispositions()[0]->disposition, Disposition::ENEMY);
        // The last element carries widescreen mode 2, against mode 1 in the first.
        EXPECT_EQ(element(conversation, 3).widescreen().mode, 2);
    });
}
