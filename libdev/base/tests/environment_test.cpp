/*
 * Checks that settings are read from the registry below a root key, and that a default is written
 * back where a value is missing or does not fit. stored() reads the raw bytes without going
 * through BaseEnvironment, so the tests can compare what it returns with what it left in the
 * registry. The redirected root is tested in a child process, whose own registry gets the
 * redirection before the test touches the instance.
 */
#include "base/environment.hpp"
#include "base/startup.hpp"
#include "base/stringostream.hpp"

#include "base/tests/childprocess.hpp"

#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace reg = platform::registry;

namespace
{
// Both the place where the root setting is kept and that setting's default value.
constexpr const char* kRoot = "Software\\Skarnel Ltd.\\Environment";

// Returns the bytes of a value below the current user's hive. A missing key and a failed query
// both give an empty vector, so a value stored with no bytes would look like a missing one.
std::vector<std::uint8_t> stored(std::string_view path, std::string_view name)
{
    reg::KeyHandle handle = 0;
    if (reg::openKey(reg::Hive::currentUser, path, &handle) != reg::Result::ok)
        return {};
    std::uint8_t data[4096];
    // Goes in as the room in the buffer and comes back as the length of the value.
    std::uint32_t size = sizeof data;
    const bool ok = reg::queryValue(handle, name, nullptr, data, &size) == reg::Result::ok;
    reg::closeKey(handle);
    return ok ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

std::string section(std::string_view name)
{
    return std::string(kRoot) + "\\" + std::string(name);
}
} // namespace

TEST(BaseEnvironment, AFirstRunWritesEverySwitchItReadsWithItsDefault)
{
    baseStartup();
    BaseEnvironment& environment = BaseEnvironment::instance();
    EXPECT_EQ(stored(kRoot, "environment root"),
              std::vector<std::uint8_t>(kRoot, kRoot + std::strlen(kRoot) + 1)); // with its zero
    // Switches are stored as four bytes, lowest first, so true is 1, 0, 0, 0.
    EXPECT_EQ(stored(section("Misc"), "invariant checking"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(stored(section("Misc"), "object tracking"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(stored(section("Misc"), "counted pointer checking"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    const char crash[] = "crash.log";
    // Nine characters and the closing zero.
    EXPECT_EQ(stored(section("Debug Streams"), "crash"), std::vector<std::uint8_t>(crash, crash + 10));
    EXPECT_TRUE(baseStartup().invariantChecking());

    EXPECT_EQ(environment.intValue("Device", "TimerType", -5), -5);
    // -5 in 32 bits is 0xFFFFFFFB, stored lowest byte first.
    EXPECT_EQ(stored(section("Device"), "TimerType"), (std::vector<std::uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(environment.stringValue("Mathex", "coord sys", "left"), "left");
    // The next read takes the stored values, not the defaults.
    EXPECT_EQ(environment.intValue("Device", "TimerType", 3), -5);
    EXPECT_EQ(environment.stringValue("Mathex", "coord sys", "right"), "left");
    EXPECT_EQ(environment.rootKey(), kRoot);

    StringOStream out;
    out << environment;
    EXPECT_TRUE(out.str().starts_with("BaseEnvironment 0x")) << out.str().c_str();
    EXPECT_TRUE(out.str().view().ends_with(" end\n")) << out.str().c_str();
}

TEST(BaseEnvironment, StoredValuesAndValuesThatDoNotFit)
{
    BaseEnvironment& environment = BaseEnvironment::instance();
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, section("Render"), "flag", 7));
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, section("Render"), "count", 7));
    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, section("Render"), "font", "Sans"));
    // The stored 7 must read as true, though a default would be written as 1.
    EXPECT_TRUE(environment.boolValue("Render", "flag", false));
    EXPECT_EQ(environment.intValue("Render", "count", 0), 7);
    EXPECT_EQ(environment.stringValue("Render", "font", "Serif"), "Sans");

    // 1,999 characters and the zero fit the 2,000-byte buffer; 2,000 do not and count as missing.
    const std::string fits(1999, 'a');
    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, section("Render"), "long", fits));
    EXPECT_EQ(environment.stringValue("Render", "long", "short"), string(fits));
    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, section("Render"), "long", std::string(2000, 'a')));
    EXPECT_EQ(environment.stringValue("Render", "long", "short"), "short");
    std::string text;
    ASSERT_TRUE(reg::getString(reg::Hive::currentUser, section("Render"), "long", &text));
    // The default has replaced the text that was too long, so the registry and the returned value
    // agree again.
    EXPECT_EQ(text, "short");

    // A number wider than 4 bytes counts as missing too.
    reg::KeyHandle handle = 0;
    ASSERT_EQ(reg::openKey(reg::Hive::currentUser, section("Render"), &handle), reg::Result::ok);
    // Cutting the value to its first four bytes would give 9. The default is 4, so the result
    // shows which of the two happened.
    const std::uint8_t wide[8] = {9, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(reg::setValue(handle, "wide", reg::ValueType::binary, wide, 8), reg::Result::ok);
    reg::closeKey(handle);
    EXPECT_EQ(environment.intValue("Render", "wide", 4), 4);
    EXPECT_EQ(stored(section("Render"), "wide"), (std::vector<std::uint8_t>{4, 0, 0, 0}));
}

// Child of ARedirectedRootMovesEveryRead.
TEST(BaseEnvironmentChild, ReadsUnderTheRedirectedRoot)
{
    if (!basetest::isChild("redirect"))
        GTEST_SKIP() << "run by ARedirectedRootMovesEveryRead";
    // The redirection is itself a value below the usual root. It has to be stored before the
    // instance is first used here, and the later reads then go below the key it names.
    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, kRoot, "environment root", "Software\\Elsewhere"));
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, "Software\\Elsewhere\\Profiler", "max stack depth", 12));
    BaseEnvironment& environment = BaseEnvironment::instance();
    EXPECT_EQ(environment.intValue("Profiler", "max stack depth", 0), 12);
    EXPECT_TRUE(environment.boolValue("Misc", "invariant checking", true));
    EXPECT_EQ(environment.rootKey(), "Software\\Elsewhere");
    // The missing switch was written below the new root, and nothing was left for it below the old
    // one.
    EXPECT_EQ(stored("Software\\Elsewhere\\Misc", "invariant checking"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(stored(section("Misc"), "invariant checking").empty());
}

TEST(BaseEnvironment, ARedirectedRootMovesEveryRead)
{
    const auto result = basetest::runChild("BaseEnvironmentChild.ReadsUnderTheRedirectedRoot", {"VL2_CHILD=redirect"},
                                           testsupport::testRoot() / "redirect");
    const std::string output = testsupport::readFile(testsupport::testRoot() / "redirect" / "stdout.txt");
    EXPECT_TRUE(result.exited && result.exitCode == 0) << output;
    // A skipped child also exits with 0, so the output has to show that one test really passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
