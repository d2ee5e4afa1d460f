/*
 * Checks registry access below the root formed from company and product, and how the recorder
 * captures it and plays it back. Values written through SysRegistry are checked with the
 * platform::registry functions, which read a hive directly and so show what was really stored.
 * While recording, the results of the calls go to a file in call order; during playback the same
 * calls must come in the same order and take their results from that file. Registry and recorder
 * are shared instances, so the fixture resets the names and switches the recorder off before each
 * test.
 */
#include "system/registry.hpp"

#include "system/recorderchannel.hpp"

#include "recorder/recorder.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace reg = platform::registry;
using testsupport::readFile;
using testsupport::writeFile;

namespace
{
// Must agree with the company and product names set in SetUp, because the direct reads build their
// keys from it.
constexpr const char* kProduct = "SOFTWARE\\Orvane\\Velmora 2";

// Reads around SysRegistry, so neither its key cache nor a playback can influence the answer. The
// preset text survives when the value is not found, and an empty subkey means the root key itself.
std::string liveString(reg::Hive hive, const std::string& subkey, const std::string& name)
{
    std::string text = "<missing>";
    reg::getString(hive, subkey.empty() ? kProduct : std::string(kProduct) + "\\" + subkey, name, &text);
    return text;
}

// The tests search this text for the number of open keys.
std::string debugPrint()
{
    std::ostringstream out;
    out << SysRegistry::instance();
    return out.str();
}

struct Registry : testing::Test
{
    void SetUp() override
    {
        SysRegistry::instance().setCompanyName("Orvane");
        SysRegistry::instance().setProductName("Velmora 2");
        // The first argument names the file to play back, the second the file to record to; two
        // empty names switch both off and end a running recording.
        RecRecorder::instance().configure("", "");
    }
    // Runs after a failed ASSERT too, so a recorder left on does not reach into the next test.
    void TearDown() override { RecRecorder::instance().configure("", ""); }
    SysRegistry& registry = SysRegistry::instance();
};
} // namespace

TEST_F(Registry, RootPathFollowsCompanyAndProduct)
{
    EXPECT_TRUE(registry.isRootSet());
    EXPECT_EQ(registry.rootPath(), "SOFTWARE\\Orvane\\Velmora 2");
    // A copy is kept, since the product name is about to be changed and has to be put back.
    const string previous = registry.productName();
    registry.setProductName("Global Settings");
    registry.setIntegerValue("Render", "gammaTimes1000", 1200, SysRegistry::LOCAL_MACHINE);
    EXPECT_EQ(registry.rootPath(), "SOFTWARE\\Orvane\\Global Settings");
    registry.setProductName(previous.view());
    EXPECT_EQ(registry.rootPath(), "SOFTWARE\\Orvane\\Velmora 2");
    std::uint32_t gamma = 0;
    // Read directly by its full path, the value is found under the other product's key.
    EXPECT_TRUE(reg::getDword(reg::Hive::localMachine, "SOFTWARE\\Orvane\\Global Settings\\Render", "gammaTimes1000",
                              &gamma));
    EXPECT_EQ(gamma, 1200u);
    // Back under the first root the same section and name find nothing and give 0, so queries
    // follow the root that is current at the time of the call.
    EXPECT_EQ(registry.queryIntegerValue("Render", "gammaTimes1000", SysRegistry::LOCAL_MACHINE), 0u);
}

TEST_F(Registry, ValuesRoundTripAndKeysCloseAgain)
{
    registry.setStringValue("", "version", "1.0", SysRegistry::LOCAL_MACHINE);
    EXPECT_EQ(liveString(reg::Hive::localMachine, "", "version"), "1.0");
    EXPECT_EQ(registry.queryStringValue("", "version", SysRegistry::LOCAL_MACHINE), "1.0");
    // The hives are separate: a value of the local machine is not used as a fallback for the
    // current user.
    EXPECT_EQ(registry.queryStringValue("", "version", SysRegistry::CURRENT_USER), "");

    registry.setStringValue("in game options\\blood", "on", "yes", SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "width", 800, SysRegistry::CURRENT_USER);
    EXPECT_EQ(registry.queryStringValue("in game options\\blood", "on", SysRegistry::CURRENT_USER), "yes");
    EXPECT_EQ(registry.queryIntegerValue("options", "width", SysRegistry::CURRENT_USER), 800u);
    // The stored 800 is returned, not the 5 passed along.
    EXPECT_EQ(registry.queryIntegerValueUnrecorded("options", "width", 5), 800u);
    // A missing value reads as 0 and a missing section as an empty string, so these calls cannot
    // tell "absent" from a stored 0 or an empty text.
    EXPECT_EQ(registry.queryIntegerValue("options", "missing", SysRegistry::CURRENT_USER), 0u);
    EXPECT_EQ(registry.queryStringValue("no such section", "x", SysRegistry::CURRENT_USER), "");
    // Each convenience call must release the key it opened, or the count would grow with every
    // access.
    EXPECT_NE(debugPrint().find(" open keys 0\n"), std::string::npos) << debugPrint();

    // A key held open by createKey stays cached and open across the convenience calls.
    SysRegistry::KeyHandle handle = 0;
    ASSERT_EQ(registry.createKey("display", &handle, SysRegistry::CURRENT_USER), SysRegistry::SUCCESS);
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
    const std::uint8_t bits[3] = {1, 2, 3};
    EXPECT_EQ(registry.setValue(handle, "bits", SysRegistry::BINARY, bits, 3), SysRegistry::SUCCESS);
    std::uint8_t buffer[8] = {};
    // The size goes in as the capacity of the buffer and comes out as the number of bytes read,
    // here 8 and then 3.
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(registry.queryValue(handle, "bits", SysRegistry::BINARY, buffer, &size), SysRegistry::SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(buffer[2], 3);
    // Three bytes do not fit into two: the call fails and leaves the size at 2, so the caller does
    // not learn the size it needs.
    size = 2;
    EXPECT_EQ(registry.queryValue(handle, "bits", SysRegistry::BINARY, buffer, &size), SysRegistry::FAILURE);
    EXPECT_EQ(size, 2u);
    EXPECT_NE(debugPrint().find(" open keys 1\n"), std::string::npos) << debugPrint();
    // The handle from createKey is the last user of the key, so closing it brings the count back
    // to 0.
    EXPECT_EQ(registry.closeKey(handle), SysRegistry::SUCCESS);
    EXPECT_NE(debugPrint().find(" open keys 0\n"), std::string::npos) << debugPrint();
    // Reading after the close shows that the write made while the key was held open reached the
    // registry.
    EXPECT_EQ(registry.queryIntegerValue("display", "windowed mode", SysRegistry::CURRENT_USER), 1u);
}

TEST_F(Registry, TheKeyCacheKeepsTheHivesApart)
{
    // "network" is split between the hives: a key the current user's code holds open must not
    // take the local machine's values.
    SysRegistry::KeyHandle userKey = 0;
    ASSERT_EQ(registry.createKey("network", &userKey, SysRegistry::CURRENT_USER), SysRegistry::SUCCESS);
    // Same subkey, other hive, while the user's key is still open: a cache that looked at the
    // subkey name alone would put this value into the current user's hive.
    registry.setIntegerValue("network", "migratehost", 1, SysRegistry::LOCAL_MACHINE);
    registry.setStringValue("network", "suppress lobby", "true", SysRegistry::CURRENT_USER);
    registry.closeKey(userKey);

    std::uint32_t value = 0;
    EXPECT_TRUE(reg::getDword(reg::Hive::localMachine, std::string(kProduct) + "\\network", "migratehost", &value));
    EXPECT_EQ(value, 1u);
    // Each value is looked up in both hives, since a value written to the wrong one would still be
    // found through a cache with the same mix-up.
    EXPECT_FALSE(reg::getDword(reg::Hive::currentUser, std::string(kProduct) + "\\network", "migratehost", &value));
    EXPECT_EQ(liveString(reg::Hive::currentUser, "network", "suppress lobby"), "true");
    EXPECT_EQ(liveString(reg::Hive::localMachine, "network", "suppress lobby"), "<missing>");
}

TEST_F(Registry, StringsOfAThousandAndTwentyFourBytesOrMoreReadEmpty)
{
    // 1023 characters come back in full. One more makes 1024, and the result is then empty, not a
    // shortened text.
    const std::string longest(1023, 'x');
    registry.setStringValue("options", "longest", longest, SysRegistry::CURRENT_USER);
    registry.setStringValue("options", "too long", longest + "y", SysRegistry::CURRENT_USER);
    EXPECT_EQ(registry.queryStringValue("options", "longest", SysRegistry::CURRENT_USER), longest);
    EXPECT_EQ(registry.queryStringValue("options", "too long", SysRegistry::CURRENT_USER), "");
    // A stored string without its terminating zero reads up to the end of its data.
    reg::setString(reg::Hive::currentUser, std::string(kProduct) + "\\options", "bare", "abc");
    EXPECT_EQ(registry.queryStringValue("options", "bare", SysRegistry::CURRENT_USER), "abc");
}

TEST_F(Registry, RecordsResultsOnTheSystemChannel)
{
    // Written before the recording starts, so the query below is the only call that can leave
    // anything in the file.
    registry.setIntegerValue("options", "height", 480, SysRegistry::CURRENT_USER);
    RecRecorder::instance().configure("", "int.rec");
    registry.queryIntegerValue("options", "height", SysRegistry::CURRENT_USER);
    // The recording is ended before its file is read.
    RecRecorder::instance().configure("", "");
    // 480 is 0x1E0 and stands low byte first (e0 01 00 00) behind two leading bytes. The length is
    // explicit because the text contains zeros.
    EXPECT_EQ(readFile("int.rec"), std::string("\x04\x1a\xe0\x01\x00\x00", 6));
}

TEST_F(Registry, PlaybackGivesTheRecordedValuesWhateverTheRegistrySays)
{
    registry.setStringValue("display", "windowed mode", "1", SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "width", 640, SysRegistry::CURRENT_USER);
    registry.setStringValue("Process", "priority", "high", SysRegistry::CURRENT_USER);

    // The recorded run: convenience reads, a write, and the low-level calls.
    const auto run = [&](std::string* pLog) {
        std::ostringstream log;
        log << registry.queryStringValue("display", "windowed mode", SysRegistry::CURRENT_USER) << ";";
        log << registry.queryIntegerValue("options", "width", SysRegistry::CURRENT_USER) << ";";
        // The write in the middle shows what playback does with writes: the hive file is compared
        // further down.
        registry.setStringValue("options", "last run", "recorded", SysRegistry::CURRENT_USER);
        SysRegistry::KeyHandle handle = 0;
        log << registry.createKey("Process", &handle, SysRegistry::CURRENT_USER) << ";";
        char buffer[16] = {};
        std::uint32_t size = sizeof buffer;
        log << registry.queryValue(handle, "priority", SysRegistry::STRING, buffer, &size) << ";";
        // The size counts the terminating zero, so the logged text is "high" plus a zero byte, 5
        // in all.
        log << std::string(buffer, size) << ";" << size << ";";
        // The last query set the size to 5, so the full capacity is restored. The query for the
        // missing value then fails and leaves it at 16.
        size = sizeof buffer;
        log << registry.queryValue(handle, "missing", SysRegistry::STRING, buffer, &size) << ";" << size << ";";
        log << registry.closeKey(handle);
        *pLog = log.str();
    };

    RecRecorder::instance().configure("", "run.rec");
    std::string recordedLog;
    run(&recordedLog);
    RecRecorder::instance().configure("", "");
    // In order: the string, the integer, createKey's 0, the query's 0, the text with its zero, its
    // size 5, the failing query's 1, the untouched size 16 and closeKey's 0. With the separators
    // that is 24 characters.
    EXPECT_EQ(recordedLog, std::string("1;640;0;0;high\0;5;1;16;0", 24));

    // Every value read by the sequence is changed, so a live read during playback would show in
    // the log.
    registry.setStringValue("display", "windowed mode", "0", SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "width", 1024, SysRegistry::CURRENT_USER);
    registry.setStringValue("Process", "priority", "idle", SysRegistry::CURRENT_USER);
    registry.setStringValue("options", "last run", "live", SysRegistry::CURRENT_USER);
    // Taken after these changes and just before playback, so any write that playback lets through
    // alters the file.
    const std::string hiveBefore = readFile(reg::hiveFile(reg::Hive::currentUser));

    RecRecorder::instance().configure("run.rec", "");
    std::string playedLog;
    run(&playedLog);
    EXPECT_EQ(playedLog, recordedLog);
    // Playback ends by itself once the last recorded result is used, and running out exactly at
    // the end is no failure.
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF);
    EXPECT_FALSE(RecRecorder::instance().playbackFailed());
    // The "last run" write was left out during playback; made live, it would have replaced "live"
    // with "recorded".
    EXPECT_EQ(readFile(reg::hiveFile(reg::Hive::currentUser)), hiveBefore);
    // The played-back createKey and closeKey leave no key open behind them.
    EXPECT_NE(debugPrint().find(" open keys 0\n"), std::string::npos) << debugPrint();
}

TEST_F(Registry, ACutRecordingFallsBackToTheLiveRegistry)
{
    registry.setStringValue("display", "windowed mode", "1", SysRegistry::CURRENT_USER);
    RecRecorder::instance().configure("", "cut.rec");
    // The same query is recorded twice, so that cutting one byte off the end damages the second
    // result and leaves the first whole.
    registry.queryStringValue("display", "windowed mode", SysRegistry::CURRENT_USER);
    registry.queryStringValue("display", "windowed mode", SysRegistry::CURRENT_USER);
    RecRecorder::instance().configure("", "");
    const std::string whole = readFile("cut.rec");
    writeFile("cut.rec", whole.substr(0, whole.size() - 1));

    // The live value now differs from the recorded one, so each answer below tells where it came
    // from: "1" from the file, "0" from the registry.
    registry.setStringValue("display", "windowed mode", "0", SysRegistry::CURRENT_USER);
    RecRecorder::instance().configure("cut.rec", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(registry.queryStringValue("display", "windowed mode", SysRegistry::CURRENT_USER), "1");
    // The second result is incomplete. The call reports it on the error output, marks the playback
    // as failed and answers from the registry.
    EXPECT_EQ(registry.queryStringValue("display", "windowed mode", SysRegistry::CURRENT_USER), "0");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(RecRecorder::instance().playbackFailed());
    EXPECT_NE(message.find("REGISTRY_STRING_VALUE"), std::string::npos) << message;
    // Later reads stay with the registry once the playback has failed.
    EXPECT_EQ(registry.queryStringValue("display", "windowed mode", SysRegistry::CURRENT_USER), "0");

    // A recording of another channel's values is not fed to the registry reads.
    writeFile("other.rec", std::string("\x00\x0e\x05\x00\x00\x00", 6));
    RecRecorder::instance().configure("other.rec", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(registry.queryIntegerValue("display", "missing", SysRegistry::CURRENT_USER), 0u);
    // After the mismatch a write takes effect again, which the query at the end confirms with 7.
    registry.setIntegerValue("display", "written live", 7, SysRegistry::CURRENT_USER);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(registry.queryIntegerValue("display", "written live", SysRegistry::CURRENT_USER), 7u);
}

TEST_F(Registry, KeysLeftOpenAreClosedAndRecordedAtExit)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // statement, instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A file left from an earlier run would otherwise pass for the child's recording.
    std::filesystem::remove("exit.rec");
    EXPECT_EXIT(
        {
            RecRecorder::instance().configure("", "exit.rec");
            SysRegistry::KeyHandle handle = 0;
            SysRegistry::instance().createKey("display", &handle, SysRegistry::CURRENT_USER);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    const std::string recorded = readFile("exit.rec");
    // Three results of 6 bytes each: createKey's return value, the key number, and the return
    // value of the close made at exit. The size is asserted first because substr(12) throws on a
    // shorter text.
    ASSERT_EQ(recorded.size(), 18u);
    EXPECT_EQ(recorded.substr(0, 6), std::string("\x00\x1a\x00\x00\x00\x00", 6));
    // Only the two leading bytes of the second result are compared, as the key number after them
    // is not fixed. The third result equals the first, both being a successful return.
    EXPECT_EQ(recorded.substr(6, 2), std::string("\x01\x1a", 2));
    EXPECT_EQ(recorded.substr(12), std::string("\x00\x1a\x00\x00\x00\x00", 6));
}

// The recorded run created "Process" and got the number that "display" has in this run; the
// recording ends before the write through it. The write is made live on "Process", never
// through the number on "display", and closing the played-back handle leaves "display" open.
TEST_F(Registry, ACutInsideALowLevelWriteNeverWritesThroughAStaleHandle)
{
    SysRegistry::KeyHandle display = 0;
    ASSERT_EQ(registry.createKey("display", &display, SysRegistry::CURRENT_USER), SysRegistry::SUCCESS);
    RecRecorder::instance().configure("", "cut.rec");
    // Puts together by hand what a recorded createKey leaves behind, its return value and then the
    // key number, and uses the number of the open "display" key to force the clash.
    SysRecorderChannel::instance().recordReturnValue(SysRegistry::SUCCESS);
    SysRecorderChannel::instance().recordKey(display);
    RecRecorder::instance().configure("", "");

    RecRecorder::instance().configure("cut.rec", "");
    testing::internal::CaptureStderr();
    SysRegistry::KeyHandle process = 0;
    // Played back from the file, so the handle is a recorded number and no live key was opened for
    // it. It equals the live number of "display".
    ASSERT_EQ(registry.createKey("Process", &process, SysRegistry::CURRENT_USER), SysRegistry::SUCCESS);
    EXPECT_EQ(process, display);
    // The recording is used up, so this write is the call at which playback ends and live access
    // takes over. The size of 5 includes the terminating zero.
    EXPECT_EQ(registry.setValue(process, "priority", SysRegistry::STRING, "high", 5), SysRegistry::SUCCESS);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF);
    char buffer[8] = {};
    std::uint32_t size = sizeof buffer;
    // The played-back handle has to keep leading to "Process" after the recorder is off, for
    // reading as well as for closing.
    EXPECT_EQ(registry.queryValue(process, "priority", SysRegistry::STRING, buffer, &size), SysRegistry::SUCCESS);
    EXPECT_EQ(std::string(buffer, size), std::string("high\0", 5));
    EXPECT_EQ(registry.closeKey(process), SysRegistry::SUCCESS);

    // Read directly from the hive: the value stands under "Process" and nothing was written under
    // "display".
    EXPECT_EQ(liveString(reg::Hive::currentUser, "Process", "priority"), "high");
    EXPECT_EQ(liveString(reg::Hive::currentUser, "display", "priority"), "<missing>");
    // Closing the handle of "Process" released only that key; "display", which has the same
    // number, is the one still open.
    EXPECT_NE(debugPrint().find(" open keys 1\n"), std::string::npos) << debugPrint();
    EXPECT_EQ(registry.closeKey(display), SysRegistry::SUCCESS);
    EXPECT_NE(debugPrint().find(" open keys 0\n"), std::string::npos) << debugPrint();
}

// A key opened live before the playback began is still closed at exit, once.
TEST_F(Registry, ShutdownDuringPlaybackClosesTheOpenKeys)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Holds one result that no call fetches, so the recorder is still playing when the child
    // exits.
    writeFile("long.rec", std::string("\x04\x1a\x00\x00\x00\x00", 6));
    // The key is created before playback is switched on and is therefore a live one. The alarm
    // ends the child after 20 seconds should the shutdown hang, and exit code 5 marks a playback
    // that had already stopped, so either case fails the test.
    EXPECT_EXIT(
        {
            alarm(20);
            SysRegistry::KeyHandle handle = 0;
            SysRegistry::instance().createKey("display", &handle, SysRegistry::CURRENT_USER);
            RecRecorder::instance().configure("long.rec", "");
            std::exit(RecRecorder::instance().state() == RecRecorder::PLAYING ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
}
