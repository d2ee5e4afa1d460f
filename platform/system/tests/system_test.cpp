/*
 * Exercises the system layer against the real file system, sockets, signals and clock. The folder
 * tests steer the code through environment variables and put the override variables back
 * afterwards, because the lock and viewer tests find their files through runtimeFolder and may run
 * in the same process. The stack tests call helper functions kept outside the unnamed namespace,
 * so that their names are exported and can be checked; their callbacks either store the frames for
 * later or write them straight to stderr.
 */
#include "platform/system/crashstack.hpp"
#include "platform/system/frameshares.hpp"
#include "platform/system/instancelock.hpp"
#include "platform/system/runtimefolder.hpp"
#include "platform/system/userfolders.hpp"
#include "platform/system/viewer.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sys = platform::system;

TEST(RuntimeFolder, TakesTheGivenFolderElseAPrivateOne)
{
    EXPECT_EQ(sys::runtimeFolder(), std::filesystem::path(std::getenv("VELMORA2_RUNTIME_DIR")));

    // A copy, since the pointer from getenv may not outlive the unsetenv and setenv calls below.
    const std::string saved = std::getenv("VELMORA2_RUNTIME_DIR");
    const std::filesystem::path xdg = testsupport::testRoot() / "xdg";
    std::filesystem::create_directories(xdg);
    unsetenv("VELMORA2_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    const std::filesystem::path folder = sys::runtimeFolder();
    EXPECT_EQ(folder, xdg / "velmora2");
    struct stat info = {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder that others can enter is refused.
    chmod(folder.c_str(), 0755);
    // The next candidate lies under /tmp and depends on the machine, so the test only asks that
    // the opened-up folder is not returned; an empty path would pass too.
    const std::filesystem::path fallback = sys::runtimeFolder();
    EXPECT_NE(fallback, folder);
    setenv("VELMORA2_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(UserFolders, TakeTheGivenFolderElseTheXdgOneElseOneUnderHome)
{
    // One row for each public folder function; the loop below takes both through the same steps,
    // from the strongest source to the weakest.
    struct Kind
    {
        const char* own;
        const char* xdg;
        const char* underHome;
        std::filesystem::path (*folder)();
    };
    const Kind kinds[] = {{"VELMORA2_DATA_DIR", "XDG_DATA_HOME", ".local/share", sys::dataFolder},
                          {"VELMORA2_CACHE_DIR", "XDG_CACHE_HOME", ".cache", sys::cacheFolder}};
    // Gives 0 for a path that is missing or no folder, so one comparison with 0700 checks both
    // that the folder exists and that it is private.
    const auto mode = [](const std::filesystem::path& folder) {
        struct stat info = {};
        return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? info.st_mode & 0777 : 0u;
    };
    const std::filesystem::path root = testsupport::testRoot();
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // HOME points into the test root, so the fallback case makes its folders there and not in the
    // real home.
    setenv("HOME", (root / "home").c_str(), 1);
    for (const Kind& kind : kinds)
    {
        const std::string saved = std::getenv(kind.own) ? std::getenv(kind.own) : "";
        EXPECT_EQ(kind.folder(), std::filesystem::path(saved)) << kind.own << ": the test main sets it";

        // Several levels are missing here, which shows that each one is made, and made with 0700,
        // not just the last.
        const std::filesystem::path given = root / kind.own / "a" / "b";
        setenv(kind.own, given.c_str(), 1);
        EXPECT_EQ(kind.folder(), given) << kind.own;
        EXPECT_EQ(mode(given), 0700u) << "missing folders are made private";
        EXPECT_EQ(mode(given.parent_path()), 0700u);

        unsetenv(kind.own);
        setenv(kind.xdg, (root / kind.xdg).c_str(), 1);
        EXPECT_EQ(kind.folder(), root / kind.xdg / "velmora2") << kind.xdg;
        EXPECT_EQ(mode(root / kind.xdg / "velmora2"), 0700u);

        // A relative XDG folder does not count.
        setenv(kind.xdg, "relative", 1);
        const std::filesystem::path underHome = root / "home" / kind.underHome / "velmora2";
        EXPECT_EQ(kind.folder(), underHome) << kind.underHome;
        EXPECT_EQ(mode(underHome), 0700u);

        // An existing folder keeps its mode; one that cannot be made gives none.
        chmod(underHome.c_str(), 0755);
        EXPECT_EQ(kind.folder(), underHome);
        EXPECT_EQ(mode(underHome), 0755u);
        // With a plain file as a parent, mkdir on the file itself reports EEXIST and is passed
        // over; the step to "inside" then fails with ENOTDIR.
        testsupport::writeFile(root / "file", "");
        setenv(kind.own, (root / "file" / "inside").c_str(), 1);
        EXPECT_EQ(kind.folder(), std::filesystem::path()) << "a file is in the way";

        unsetenv(kind.xdg);
        // A variable that was not set comes back as an empty string, which userFolder treats like
        // a missing one.
        setenv(kind.own, saved.c_str(), 1);
    }
    setenv("HOME", home.c_str(), 1);
}

TEST(InstanceLock, OneHolderAtATime)
{
    ASSERT_TRUE(sys::holdInstanceLock("TestMutex"));
    EXPECT_TRUE(std::filesystem::is_regular_file(sys::runtimeFolder() / "TestMutex"));
    // flock locks belong to the open file: a second opening is refused even in this process.
    EXPECT_FALSE(sys::holdInstanceLock("TestMutex"));
    EXPECT_TRUE(sys::holdInstanceLock("OtherMutex"));

    // A link put in place of the lock file is not followed.
    std::filesystem::create_symlink(testsupport::testRoot() / "elsewhere", sys::runtimeFolder() / "LinkedMutex");
    // The open fails on the link because of O_NOFOLLOW. Without that flag O_CREAT would have made
    // the link's missing target, which the next check rules out.
    EXPECT_FALSE(sys::holdInstanceLock("LinkedMutex"));
    EXPECT_FALSE(std::filesystem::exists(testsupport::testRoot() / "elsewhere"));

    // A release removes the file and frees the name; a file left unlocked (a holder that crashed)
    // is taken over.
    sys::releaseInstanceLock("TestMutex");
    EXPECT_FALSE(std::filesystem::exists(sys::runtimeFolder() / "TestMutex"));
    EXPECT_TRUE(sys::holdInstanceLock("TestMutex"));
    sys::releaseInstanceLock("TestMutex");
    // A file with no flock on it stands for what a dead holder leaves: the file's existence alone
    // does not count as a lock.
    testsupport::writeFile(sys::runtimeFolder() / "LeftMutex", "");
    EXPECT_TRUE(sys::holdInstanceLock("LeftMutex"));
    sys::releaseInstanceLock("LeftMutex");
    // Releasing a name that is not in the table returns early and must do no harm.
    sys::releaseInstanceLock("NeverHeld");
    EXPECT_FALSE(std::filesystem::exists(sys::runtimeFolder() / "LeftMutex"));
}

TEST(Viewer, TextsReachAListeningViewerAndAreDroppedWithoutOne)
{
    EXPECT_FALSE(sys::sendToViewer(1, "nobody listens"));
    {
        sys::ViewerSocket viewer;
        ASSERT_TRUE(viewer.isOpen());
        struct stat info = {};
        ASSERT_EQ(stat(sys::viewerSocketPath().c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // The kernel queues the datagram, so one thread can send first and receive afterwards.
        EXPECT_TRUE(sys::sendToViewer(7, "hello viewer\n"));
        const auto message = viewer.receive(1000);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->mappingName, "TQDBG7");
        EXPECT_EQ(message->sequence, 7);
        EXPECT_EQ(message->text, "hello viewer\n");

        // A viewer that does not read: sends fail at once instead of waiting.
        int dropped = 0;
        // The socket's queue is bounded by the kernel, so an unread viewer soon makes a send fail.
        // The loop stops at the first drop; the limit of 5000 only ends the test should no send
        // ever fail.
        for (int i = 0; i < 5000 && dropped == 0; ++i)
            dropped += sys::sendToViewer(i, std::string(1000, 'x')) ? 0 : 1;
        EXPECT_EQ(dropped, 1);
    }
    // The destructor has removed the socket file, so the next send finds no address to reach.
    EXPECT_FALSE(std::filesystem::exists(sys::viewerSocketPath()));
    EXPECT_FALSE(sys::sendToViewer(2, "gone again"));
}

namespace
{
// Owns copies of the strings, so the frames can be checked after the walk has returned.
struct Collected
{
    std::string module;
    std::string function;
    std::uintptr_t address;
};

// Checks for each frame that the unknown source file and line are reported as empty and 0, then
// stores the rest in the vector passed as context.
void collect(const char* module, const char* function, const char* file, std::uintptr_t address, long, long line,
             long, void* pContext)
{
    EXPECT_STREQ(file, "");
    EXPECT_EQ(line, 0);
    static_cast<std::vector<Collected>*>(pContext)->push_back({module, function, address});
}
} // namespace

// Exported, so that the stack shows its name.
[[gnu::noinline]] void vl2TestStackWalkOuter(void* pFrames)
{
    // With skip 0 this function must be the first frame. The empty asm statement after the call
    // keeps the compiler from turning it into a tail call, which would take this function off the
    // stack.
    sys::currentStackTrace(collect, pFrames, 0);
    asm volatile("" ::: "memory");
}

TEST(CrashStack, CurrentStackNamesTheCallersDemangled)
{
    sys::prepareStackWalk();
    std::vector<Collected> frames;
    vl2TestStackWalkOuter(&frames);
    // At least this helper, the test body and the gtest code that called it.
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].module, "platform_system_tests");
    EXPECT_EQ(frames[0].function, "vl2TestStackWalkOuter(void*)");
    EXPECT_NE(frames[0].address, 0u);
}

namespace
{
// Runs inside a signal handler, hence only write and strlen on fixed parts: no streams, no
// formatting, no allocation.
void writeCrashFrame(const char* module, const char* function, const char*, std::uintptr_t, long, long, long, void*)
{
    const char* parts[] = {"frame ", module, " ", function, "\n"};
    for (const char* part : parts)
        if (write(2, part, std::strlen(part)) < 0)
            return;
}

// Writes to stderr, where the death test matches the text. The first line tells a fault, which has
// a crash point, from a signal that was sent.
void onCrash(int signal, const void* pc, void*)
{
    const char* text = pc ? "crash with pc\n" : "crash without pc\n";
    if (write(2, text, std::strlen(text)) < 0)
        return;
    sys::crashStackTrace(writeCrashFrame, nullptr, pc);
    // KilledBySignal asks that the process die by the signal itself. Were onCrash left in place,
    // returning from a SIGSEGV would run the same store again and come straight back here.
    sys::defaultSignalAction(signal);
}
} // namespace

// The null check of the undefined-behaviour sanitizer would end the run before the fault.
[[gnu::noinline, gnu::no_sanitize("null")]] void vl2TestCrashingFunction(volatile int* pNowhere)
{
    *pNowhere = 1;
    asm volatile("" ::: "memory");
}

TEST(CrashStackDeathTest, AFaultReachesTheHandlerWithTheCrashingFrameFirst)
{
    // In this style gtest starts the test program afresh for each death test, so the preparation
    // and the handler are set up inside the statement, in the process that is to die.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern ties the crashing function to the line right after the handler's first text, so
    // a frame of the handler in between would fail it. The name stays mangled: 23 is the length of
    // the function's name and PVi its pointer to volatile int.
    EXPECT_EXIT(
        {
            sys::prepareStackWalk();
            sys::installCrashHandler(SIGSEGV, onCrash);
            vl2TestCrashingFunction(nullptr);
        },
        testing::KilledBySignal(SIGSEGV), "crash with pc\nframe platform_system_tests _Z23vl2TestCrashingFunctionPVi\n");
    // abort sends the signal, so there is no crash point and the first frame is not fixed; the
    // pattern asks only that some frame follows.
    EXPECT_EXIT(
        {
            sys::installCrashHandler(SIGABRT, onCrash);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "crash without pc\nframe ");
}

TEST(FrameShares, EachStretchGoesToTheInnermostOpenScopeOnly)
{
    using sys::FrameShare;
    using sys::FrameShares;
    using sys::FrameShareScope;
    // Taken before start, and the end time after both scopes have closed, so the measured span
    // encloses all that is charged and bounds the sum of the shares.
    const auto begin = std::chrono::steady_clock::now();
    FrameShares::start();
    {
        const FrameShareScope outer(FrameShare::logic);
        const FrameShareScope inner(FrameShare::wait);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    FrameShares::stop();
    {
        // Off: nothing is charged.
        const FrameShareScope off(FrameShare::traversal);
    }
    // stop switches the charging off but leaves the totals readable.
    const FrameShares::Seconds& totals = FrameShares::totals();
    double sum = 0.0;
    for (std::size_t i = 0; i < sys::frameShareCount; ++i)
    {
        EXPECT_GE(totals[i], 0.0) << i;
        sum += totals[i];
        if (i != std::size_t(FrameShare::other) && i != std::size_t(FrameShare::logic) &&
            i != std::size_t(FrameShare::wait))
        {
            // Exactly 0.0, because nothing was ever added; this covers traversal, whose scope
            // opened only after stop.
            EXPECT_EQ(totals[i], 0.0) << i;
        }
    }
    EXPECT_GE(totals[std::size_t(FrameShare::wait)], 0.020);
    // The sleep is the inner scope's only: the outer keeps what lies around it.
    EXPECT_LE(totals[std::size_t(FrameShare::logic)], elapsed - totals[std::size_t(FrameShare::wait)]);
    EXPECT_LE(sum, elapsed);
}
