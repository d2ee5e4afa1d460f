/*
 * Records short files through two test channels, plays them back, and checks the exact bytes, the
 * returned values and the state after each step. The fixture's tests share the one recorder of the
 * process, so each chooses its files with configure and TearDown switches the recorder off again.
 * The RecorderStart tests run their bodies in child processes instead, because the switches are
 * read only when the recorder is first built and a crash ends the process it happens in.
 */
#include "recorder/channel.hpp"
#include "recorder/recorder.hpp"

#include "base/crash.hpp"
#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testsupport::readFile;
using testsupport::writeFile;

namespace
{
// Names key 3 only, so that the tests see both an overridden key name and the base class's answer
// for the other keys.
class TestChannel : public RecChannel
{
public:
    TestChannel(int number, const char* name)
        : RecChannel(number, name)
    {
    }
    string keyName(int key) const override { return key == 3 ? string("THREE") : RecChannel::keyName(key); }
};

// Builds the text value by value, so zero bytes are kept; a string made from a plain literal would
// end at the first one.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

struct Recorder : testing::Test
{
    // Two empty names close both files and clear the failure flag, so no test starts with the
    // state of the one before.
    void TearDown() override { RecRecorder::instance().configure("", ""); }

    // Records through the callback, then switches the recorder off so the file is complete.
    template <typename F>
    std::string recorded(const std::string& file, F record)
    {
        RecRecorder::instance().configure("", file);
        EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::RECORDING);
        record();
        RecRecorder::instance().configure("", "");
        return readFile(file);
    }

    // 26 is 0x1a and 14 is 0x0e, the second byte of the tags in the expected files below.
    TestChannel system{26, "system"};
    TestChannel mathex{14, "mathex"};
};
} // namespace

TEST_F(Recorder, RecordsTagThenLittleEndianValue)
{
    // Key 00 and channel 1a, then the int 1 in four bytes with the lowest first.
    EXPECT_EQ(recorded("int.rec", [&] { system.recordInt(0, 1); }), bytes({0x00, 0x1a, 0x01, 0, 0, 0}));
    // A string takes two records under the same tag: its length, 2, as an int, then the
    // characters. That makes 2 + 4 + 2 + 2 = 10 bytes.
    EXPECT_EQ(recorded("string.rec", [&] { mathex.recordString(3, "ab"); }),
              bytes({0x03, 0x0e, 0x02, 0, 0, 0, 0x03, 0x0e, 'a', 'b'}));
    // 1.0 is 0x3ff0000000000000 as a double, so f0 3f come last.
    EXPECT_EQ(recorded("double.rec", [&] { mathex.recordDouble(0, 1.0); }),
              bytes({0x00, 0x0e, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    // A buffer carries no length in the file; the reader has to ask for the same number of bytes.
    EXPECT_EQ(recorded("buffer.rec", [&] { system.recordBuffer(2, 3, "xyz"); }), bytes({0x02, 0x1a, 'x', 'y', 'z'}));
}

TEST_F(Recorder, PlaysBackInRecordedOrderThenGoesLive)
{
    // The values mix types, channels and repeated keys, since playback depends on the order of the
    // calls alone. The buffer contains a zero byte, which is why it is compared with an explicit
    // length of 4.
    recorded("run.rec", [&] {
        system.recordInt(4, -7);
        mathex.recordDouble(0, 0.1);
        system.recordString(3, "windowed");
        system.recordString(3, "");
        system.recordBuffer(2, 4, "\xff\x00\x01\x02");
        mathex.recordInt(0, 12345);
    });
    RecRecorder::instance().configure("run.rec", "");
    ASSERT_EQ(RecRecorder::instance().state(), RecRecorder::PLAYING);
    EXPECT_EQ(system.playbackInt(4), -7);
    // 0.1 has no exact binary form, so exact equality shows that the double's bytes come back
    // unchanged.
    EXPECT_EQ(mathex.playbackDouble(0), 0.1);
    EXPECT_EQ(system.playbackString(3), "windowed");
    EXPECT_EQ(system.playbackString(3), "");
    char buffer[4];
    EXPECT_TRUE(system.playbackBuffer(2, 4, buffer));
    EXPECT_EQ(std::string(buffer, 4), std::string("\xff\x00\x01\x02", 4));
    // One record is still unread here. Reading it switches the recorder off at once, without
    // waiting for a further read.
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::PLAYING);
    EXPECT_EQ(mathex.playbackInt(0), 12345);
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF);
}

TEST_F(Recorder, FailedPlaybackAnswersNothingAndSwitchesOff)
{
    // The file is 26 bytes: the first int at 0 to 5, the string's length at 6 to 11, its
    // characters' tag at 12 and 13, the six characters at 14 to 19, and the second int at 20 to
    // 25.
    recorded("three.rec", [&] {
        system.recordInt(0, 1);
        system.recordString(3, "abcdef");
        system.recordInt(0, 2);
    });
    const std::string whole = readFile("three.rec");
    struct Case
    {
        const char* name;
        std::string contents;
        int goodInts; // ints read before the failing read of the string
        bool askOtherKey;
    };
    // The cuts follow that layout: 7 bytes leave half a tag, 9 leave one byte of the length, and
    // 16 leave two of the six characters. The hand-made files give a length of 64 with one
    // character behind it, and ff ff ff ff, which is -1 as an int.
    const Case cases[] = {
        {"cut in the tag", whole.substr(0, 7), 1, false},
        {"cut in the length", whole.substr(0, 9), 1, false},
        {"cut in the characters", whole.substr(0, 16), 1, false},
        {"another key", whole, 1, true},
        {"another channel", bytes({0x00, 0x1a, 1, 0, 0, 0, 0x03, 0x0e, 0, 0, 0, 0}), 1, false},
        {"length beyond the file", bytes({0x00, 0x1a, 1, 0, 0, 0, 0x03, 0x1a, 0x40, 0, 0, 0, 0x03, 0x1a, 'a'}), 1,
         false},
        {"negative length", bytes({0x00, 0x1a, 1, 0, 0, 0, 0x03, 0x1a, 0xff, 0xff, 0xff, 0xff}), 1, false},
    };
    for (const Case& c : cases)
    {
        writeFile("cut.rec", c.contents);
        RecRecorder::instance().configure("cut.rec", "");
        ASSERT_EQ(RecRecorder::instance().state(), RecRecorder::PLAYING) << c.name;
        EXPECT_EQ(system.playbackInt(0), 1) << c.name;
        // The next record has key 3, so asking for key 4 meets a foreign tag even though the file
        // is whole.
        if (c.askOtherKey)
            EXPECT_EQ(system.playbackInt(4), 0) << c.name;
        else
            EXPECT_EQ(system.playbackString(3), "") << c.name;
        EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF) << c.name;
        // The recorder stays off after a failure: the answer is 0 even where the file holds a
        // further int, 2, at its end.
        EXPECT_EQ(system.playbackInt(0), 0) << c.name;
    }
}

TEST_F(Recorder, ChoosesItsStateFromTheTwoFiles)
{
    writeFile("existing.rec", bytes({0x00, 0x1a, 5, 0, 0, 0}));
    // A file left by an earlier run would make the checks for its absence below fail.
    std::filesystem::remove("new.rec");

    RecRecorder::instance().configure("existing.rec", "new.rec");
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::PLAYING);
    system.recordInt(0, 9); // nothing is recorded while playing back
    // This is the file's only record, so playback ends here and the state is OFF again.
    EXPECT_EQ(system.playbackInt(0), 5);
    EXPECT_FALSE(std::filesystem::exists("new.rec"));

    // A playback name without a file does not fall back to recording, although a recording name is
    // given.
    RecRecorder::instance().configure("missing.rec", "new.rec");
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF);
    EXPECT_FALSE(std::filesystem::exists("new.rec"));

    // A recording that cannot be written is reported and leaves the recorder off.
    testing::internal::CaptureStderr();
    // The folder does not exist, so the file cannot be created and the state is never set to
    // RECORDING.
    RecRecorder::instance().configure("", "no/such/folder/x.rec");
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create the recording file"), std::string::npos);
}

TEST_F(Recorder, TagMismatchNamesBothRecords)
{
    // The tag 00 0e is channel 14, key 0, while the read below asks for channel 26, key 3. The
    // message must name both.
    writeFile("other.rec", bytes({0x00, 0x0e, 5, 0, 0, 0}));
    RecRecorder::instance().configure("other.rec", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(system.playbackString(3), "");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("channel 26 \"system\" key 3 \"THREE\""), std::string::npos) << message;
    EXPECT_NE(message.find("the next record is of channel 14 key 0"), std::string::npos) << message;
}

TEST_F(Recorder, SuspensionsNestAndDebugPrintsFrameTheObjects)
{
    RecRecorder& recorder = RecRecorder::instance();
    recorder.enableRecording(false);
    recorder.enableRecording(false);
    EXPECT_EQ(recorder.recordingSuspensions(), 2);
    recorder.enableRecording(true);
    recorder.enableRecording(true);
    EXPECT_EQ(recorder.recordingSuspensions(), 0);

    std::ostringstream out;
    out << recorder << system;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(out.str().rfind("RecRecorder 0x", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("RecRecorderImpl 0x"), std::string::npos);
    EXPECT_NE(out.str().find("name_ \"system\""), std::string::npos);
    EXPECT_EQ(system.keyName(9), "UNKNOWN");
}

TEST(RecorderStart, TakesItsStateFromTheDeveloperSwitches)
{
    // In this style the child runs the test program anew, so its recorder is built from the
    // switches set in the child and not inherited from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto setSwitch = [](const char* name, const char* value) {
        platform::registry::setString(platform::registry::Hive::currentUser,
                                      "Software\\Skarnel Ltd.\\Environment\\Recorder", name, value);
    };
    writeFile("switch_play.rec", bytes({0x00, 0x1a, 7, 0, 0, 0}));
    struct Case
    {
        const char* playbackFrom;
        const char* recordTo;
        int state;
    };
    // The upper-case name has to find the file written above in lower case. The last row gives a
    // missing playback file together with a recording name, which must leave the recorder off.
    const Case cases[] = {
        {"", "", RecRecorder::OFF},
        {"", "switch_record.rec", RecRecorder::RECORDING},
        {"SWITCH_PLAY.REC", "switch_record.rec", RecRecorder::PLAYING},
        {"missing.rec", "switch_record.rec", RecRecorder::OFF},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove("switch_record.rec");
        // The child reports through its exit code, the state times two plus one if the recording
        // file exists: 3 for RECORDING with its file, 4 for PLAYING and 0 for OFF without one.
        EXPECT_EXIT(
            {
                setSwitch("playback from", c.playbackFrom);
                setSwitch("record to", c.recordTo);
                const int state = RecRecorder::instance().state();
                const bool fileMade = std::filesystem::exists("switch_record.rec");
                std::exit(state * 2 + (fileMade ? 1 : 0));
            },
            testing::ExitedWithCode(c.state * 2 + (c.state == RecRecorder::RECORDING ? 1 : 0)), "")
            << c.playbackFrom << " / " << c.recordTo;
    }
}

TEST(RecorderStart, ACrashKeepsWhatWasRecorded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::remove("crash_run.rec");
    // The child neither flushes nor reconfigures after recording, so the six bytes checked below
    // depend on the function the recorder registered for crashes.
    EXPECT_DEATH(
        {
            RecRecorder::instance().configure("", "crash_run.rec");
            TestChannel(26, "system").recordInt(0, 1);
            crashProgram();
        },
        "");
    EXPECT_EQ(readFile("crash_run.rec"), bytes({0x00, 0x1a, 0x01, 0, 0, 0}));
}
