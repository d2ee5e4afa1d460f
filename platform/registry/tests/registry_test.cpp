/*
 * Exercises the settings store through its public functions and against the hive files it leaves
 * on disk. Values are written with a handle or the convenience setters, then read back; reload
 * drops the loaded state where a test needs the file itself to be parsed. The tests share the
 * configuration folder's files, and one expects that no current-user file exists, so it needs a
 * folder nothing has written to. The two-process test starts this same program again with a filter
 * that picks the child test.
 */
#include "platform/registry/registry.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace reg = platform::registry;

namespace
{
constexpr std::string_view kKey = "SOFTWARE\\Orvane\\Velmora 2\\options";

// Copies exactly the characters of the view, with no terminator added. Data with embedded zeros
// must come in as a view with an explicit length, since a plain literal would end at its first
// zero: "one\0two\0\0" needs its 9.
std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Reads in two steps: a null buffer asks for the size, then a buffer of that size takes the data.
// The checks are EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one.
std::vector<std::uint8_t> readValue(reg::Hive hive, std::string_view path, std::string_view name,
                                    reg::ValueType* pType)
{
    reg::KeyHandle handle = 0;
    EXPECT_EQ(reg::openKey(hive, path, &handle), reg::Result::ok) << path;
    std::uint32_t size = 0;
    EXPECT_EQ(reg::queryValue(handle, name, pType, nullptr, &size), reg::Result::ok) << name;
    std::vector<std::uint8_t> data(size);
    // For an empty value data() may be null, which turns this into a second size query; that must
    // answer ok as well.
    EXPECT_EQ(reg::queryValue(handle, name, pType, data.data(), &size), reg::Result::ok) << name;
    reg::closeKey(handle);
    return data;
}
} // namespace

TEST(Registry, ValuesOfEveryTypeRoundTripThroughTheFile)
{
    struct Case
    {
        const char* name;
        reg::ValueType type;
        std::vector<std::uint8_t> data;
    };
    // The odd cases matter most: empty data, a multi-string that is a lone zero, and a number of
    // two bytes, which must come back as the same two bytes and still as a dword.
    const std::vector<Case> cases = {
        {"width", reg::ValueType::dword, {0x80, 0x02, 0, 0}},
        {"title", reg::ValueType::string, bytes(std::string_view("Velmora \"2\"\\\n\t\x01\xe9", 17))},
        {"nozero", reg::ValueType::string, bytes("abc")},
        {"list", reg::ValueType::multiString, bytes(std::string_view("one\0two\0\0", 9))},
        {"emptylist", reg::ValueType::multiString, {0}},
        {"blob", reg::ValueType::binary, {0x00, 0xff, 0x10}},
        {"emptyblob", reg::ValueType::binary, {}},
        {"nothing", reg::ValueType::none, {}},
        {"shortdword", reg::ValueType::dword, {1, 2}},
    };
    reg::KeyHandle handle = 0;
    ASSERT_EQ(reg::createKey(reg::Hive::currentUser, kKey, &handle), reg::Result::ok);
    for (const Case& c : cases)
    {
        // Strings get a closing zero here, except "abc", which is stored without one to show that
        // the store neither adds nor drops a terminator. The read loop below must build its
        // expected bytes by the same rule.
        std::vector<std::uint8_t> data = c.data;
        if (c.type == reg::ValueType::string && c.data != bytes("abc"))
            data.push_back(0);
        ASSERT_EQ(reg::setValue(handle, c.name, c.type, data.data(), static_cast<std::uint32_t>(data.size())),
                  reg::Result::ok);
    }
    reg::closeKey(handle);

    reg::reload(); // read back from the file, not from memory
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> expected = c.data;
        if (c.type == reg::ValueType::string && c.data != bytes("abc"))
            expected.push_back(0);
        reg::ValueType type;
        EXPECT_EQ(readValue(reg::Hive::currentUser, kKey, c.name, &type), expected) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    // Checks the text on disk too: the little-endian bytes 80 02 00 00 are the number 0x280,
    // written as eight hex digits with the highest first.
    EXPECT_NE(testsupport::readFile(reg::hiveFile(reg::Hive::currentUser)).find("\"width\"=dword:00000280"),
              std::string::npos);
}

TEST(Registry, KeyAndValueNamesIgnoreCase)
{
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, "Software\\Orvane\\Velmora 2\\Options", "Width", 800));
    std::uint32_t value = 0;
    // Differs from the stored path in both case and separator, so this lookup covers the two rules
    // at once.
    ASSERT_TRUE(reg::getDword(reg::Hive::currentUser, "software/orvane/velmora 2/options", "width", &value));
    EXPECT_EQ(value, 800u);
    // Writing through another case replaces the one value and keeps the first spelling of the key.
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, "SOFTWARE\\ORVANE\\VELMORA 2\\OPTIONS", "WIDTH", 1024));
    ASSERT_TRUE(reg::getDword(reg::Hive::currentUser, "Software\\Orvane\\Velmora 2\\Options", "Width", &value));
    EXPECT_EQ(value, 1024u);
    reg::KeyHandle handle = 0;
    ASSERT_EQ(reg::openKey(reg::Hive::currentUser, "software\\orvane\\velmora 2", &handle), reg::Result::ok);
    std::vector<std::string> names;
    ASSERT_EQ(reg::subkeyNames(handle, &names), reg::Result::ok);
    // A single name shows that the upper-case write went into the existing key and did not add a
    // second one beside it.
    EXPECT_EQ(names, std::vector<std::string>{"Options"});
    reg::closeKey(handle);
    ASSERT_EQ(reg::openKey(reg::Hive::currentUser, "software\\orvane\\velmora 2\\options", &handle), reg::Result::ok);
    // The vector still holds "Options" from the call above, so the comparison passes only if
    // valueNames replaces the contents and does not append.
    ASSERT_EQ(reg::valueNames(handle, &names), reg::Result::ok);
    EXPECT_EQ(names, std::vector<std::string>{"Width"});
    reg::closeKey(handle);
}

TEST(Registry, TheTwoHivesAreSeparate)
{
    ASSERT_TRUE(reg::setString(reg::Hive::localMachine, kKey, "version", "1.0"));
    std::string text;
    EXPECT_FALSE(reg::getString(reg::Hive::currentUser, kKey, "version", &text));
    ASSERT_TRUE(reg::getString(reg::Hive::localMachine, kKey, "version", &text));
    EXPECT_EQ(text, "1.0");
    EXPECT_TRUE(std::filesystem::exists(reg::hiveFile(reg::Hive::localMachine)));
    // The failed getString above also looked in the current user's hive; a read must not create
    // its file.
    EXPECT_FALSE(std::filesystem::exists(reg::hiveFile(reg::Hive::currentUser)));
}

TEST(Registry, FailuresTheCallerSees)
{
    reg::KeyHandle handle = 0;
    EXPECT_EQ(reg::openKey(reg::Hive::currentUser, "Software\\Missing", &handle), reg::Result::notFound);
    EXPECT_EQ(handle, 0u);

    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, kKey, "name", "Morgana"));
    ASSERT_EQ(reg::openKey(reg::Hive::currentUser, kKey, &handle), reg::Result::ok);
    std::uint8_t buffer[4] = {};
    std::uint32_t size = sizeof buffer;
    // The value needs 8 bytes and the buffer has 4, so the call fails and overwrites size with 8.
    // That is why size is set again before the next query.
    EXPECT_EQ(reg::queryValue(handle, "name", nullptr, buffer, &size), reg::Result::moreData);
    EXPECT_EQ(size, 8u); // "Morgana" and its zero
    size = sizeof buffer;
    EXPECT_EQ(reg::queryValue(handle, "absent", nullptr, buffer, &size), reg::Result::notFound);
    // A missing value leaves the caller's size as it was, here 4.
    EXPECT_EQ(size, sizeof buffer);
    EXPECT_EQ(reg::deleteValue(handle, "NAME"), reg::Result::ok);
    // Asking only for the size must also report a missing value, not a size of zero.
    EXPECT_EQ(reg::queryValue(handle, "name", nullptr, nullptr, &size), reg::Result::notFound);
    EXPECT_EQ(reg::closeKey(handle), reg::Result::ok);
    // Nothing is opened between the two closes, so the number cannot have been given to another
    // key in the meantime.
    EXPECT_EQ(reg::closeKey(handle), reg::Result::invalidHandle);
    EXPECT_EQ(reg::queryValue(handle, "name", nullptr, nullptr, &size), reg::Result::invalidHandle);
}

TEST(Registry, ACorruptHiveIsSetAsideAndTheProgramGoesOnEmpty)
{
    const auto file = reg::hiveFile(reg::Hive::currentUser);
    testsupport::writeFile(file, "[Software\\Orvane]\n\"width\"=dword:zz\n");
    reg::reload();
    // Capture has to start before getDword, the first access after reload, because that is when
    // the file is parsed and the message printed.
    testing::internal::CaptureStderr();
    std::uint32_t value = 7;
    EXPECT_FALSE(reg::getDword(reg::Hive::currentUser, "Software\\Orvane", "width", &value));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("could not be read (line 2"), std::string::npos) << message;
    EXPECT_NE(message.find("it was kept as"), std::string::npos) << message;

    // The bad file must survive once, under a new name and with its content unchanged, so that its
    // settings can still be recovered by hand.
    int asideCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("current_user.reg.corrupt-"))
        {
            ++asideCount;
            EXPECT_EQ(testsupport::readFile(entry.path()), "[Software\\Orvane]\n\"width\"=dword:zz\n");
        }
    EXPECT_EQ(asideCount, 1);

    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, "Software\\Orvane", "width", 640));
    ASSERT_TRUE(reg::getDword(reg::Hive::currentUser, "Software\\Orvane", "width", &value));
    EXPECT_EQ(value, 640u);
}

// Runs only as the child of the next test: writes its own values into the shared key.
TEST(RegistryChild, WritesItsValues)
{
    // The variable holds the number of values to write. In an ordinary run it is unset and the
    // test skips itself.
    const char* count = std::getenv("VL2_REGISTRY_CHILD");
    if (!count)
        GTEST_SKIP() << "started by TwoProcessesKeepEachOthersValues";
    for (int i = 0; i < std::atoi(count); ++i)
        ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, kKey, "child" + std::to_string(i), i));
}

TEST(Registry, TwoProcessesKeepEachOthersValues)
{
    constexpr int kCount = 60;
    std::string filter = "--gtest_filter=RegistryChild.WritesItsValues";
    // The program to run is given by /proc/self/exe, so the first argument is just a label. The
    // filter string must stay alive until the spawn, as argv points into it.
    char* argv[] = {const_cast<char*>("registry_child"), filter.data(), nullptr};
    // Set before the spawn because the child receives a copy of environ, which also carries the
    // variables that select the configuration folder. It is removed afterwards so that this
    // process does not act as a child itself.
    setenv("VL2_REGISTRY_CHILD", std::to_string(kCount).c_str(), 1);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    unsetenv("VL2_REGISTRY_CHILD");
    // Runs while the child may be writing to the same key, so a write based on an outdated copy of
    // the hive would drop values of the other side.
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, kKey, "parent" + std::to_string(i), i));
    int status = 0;
    // The child must have finished before the values are checked, or some of its writes could
    // still be on their way.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (const char* who : {"parent", "child"})
        for (int i = 0; i < kCount; ++i)
        {
            // 9999 lies outside the written range of 0 to 59, so a value that was not filled in
            // cannot pass as a correct one.
            std::uint32_t value = 9999;
            EXPECT_TRUE(reg::getDword(reg::Hive::currentUser, kKey, who + std::to_string(i), &value)) << who << i;
            EXPECT_EQ(value, static_cast<std::uint32_t>(i));
        }
}
