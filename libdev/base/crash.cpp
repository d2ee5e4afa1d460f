/*
 * Writes the crash log and then ends the process, whether a signal arrives or the program stops
 * itself. Both onCrashSignal and crashProgram first pass enterCrash, which lets one thread report,
 * then write the report head and run the crash steps. They differ in order: a signal gets its
 * stack block on disk before those steps run, a self-stop gets it afterwards. armCrashHandling
 * must come first, since it settles the log name and installs the handlers.
 */
#include "base/crash.hpp"

#include "base/callstack.hpp"
#include "base/debugstream.hpp"
#include "base/debugprint.hpp"
#include "base/environment.hpp"
#include "base/impl/datetext.hpp"
#include "base/impl/safewriter.hpp"
#include "base/progressreporter.hpp"
#include "profiler/profiler.hpp"

#include "platform/system/crashstack.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ostream>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// A fixed array, so a signal handler can open the log without touching the heap.
char gCrashLogName[4096] = "crash.log";
bool gArmed = false;
bool gArmedOnce = false;
// Zero means that no thread is reporting. Once set it is not reset, because the process is about
// to end.
std::atomic<long> gCrashingThread{0};

long threadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

// One report at a time. A crash while this thread writes one gives up at once; a crash on another
// thread waits for the report in progress to end the process.
bool enterCrash()
{
    long expected = 0;
    const long self = threadId();
    if (gCrashingThread.compare_exchange_strong(expected, self))
        return true;
    // A failed exchange has put the holder's id into expected, so this tells a second thread from
    // a crash within the report. The wait is at most 100 times 0.1 s, about 10 seconds.
    if (expected != self)
        for (int i = 0; i < 100; ++i)
        {
            const timespec pause = {0, 100'000'000};
            nanosleep(&pause, nullptr);
        }
    return false;
}

// Steps that write the crash log itself: safe inside a signal handler.
void writeReportHead(int signal, void* pFrame)
{
    // Truncating here drops the previous report; the stack block is later appended to this one.
    const int fd = ::open(gCrashLogName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    {
        BaseSafeWriter out(fd);
        out.text(baseCrashCause(signal)).text("\n");
        out.date(std::time(nullptr)).text("\n").text("\n\n");
        out.text("Fast Skarnel Callstack").text("\n\n");
        // The profiler writes straight to the same descriptor, so the buffered head must go out
        // first or the parts would change places.
        out.flush();
        ProProfiler::instance().writeCrashStack(fd, pFrame);
        out.text("\n");
    }
    ::close(fd);
}

// Steps that reach other objects: the debug streams, the crash functions and the error reporter.
void runCrashSteps(int signal)
{
    baseCloseDebugStreams();
    BaseCrashInternal::instance().crash();
    if (hasErrorReporter())
    {
        const char* pCause = baseCrashCause(signal);
        // The cause is empty for signal 0, and then only the time is reported.
        if (*pCause)
            errorReporter().information(pCause, 7);
        const string text = "Crash time: " + baseDateTextForMessage();
        errorReporter().information(text.c_str(), 7);
    }
}

void onCrashSignal(int signal, const void* pc, void* pFrame)
{
    if (enterCrash())
    {
        writeReportHead(signal, pFrame);
        const int fd = ::open(gCrashLogName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            baseWriteCrashStackBlock(fd, pc);
            ::close(fd);
        }
        // The report is on disk. What follows may lock or allocate: an alarm ends the process
        // should it hang.
        platform::system::defaultSignalAction(SIGALRM);
        // The default action is set first, so that a SIGALRM handler installed elsewhere cannot
        // swallow the alarm.
        alarm(3);
        runCrashSteps(signal);
    }
    // Also reached when enterCrash refuses. With the default action back, the raised signal ends
    // the process instead of entering this handler again.
    platform::system::defaultSignalAction(signal);
    raise(signal);
}

int gFloatingPointNesting = 0;

bool checkFloatingPoint()
{
    // Read once: a later change of the switch has no effect on a running program.
    static const bool check = BaseEnvironment::instance().boolValue("Misc", "check floating point exceptions", false);
    return check;
}
} // namespace

const char* baseCrashCause(int signal)
{
    switch (signal)
    {
    case SIGINT:
        return "An interactive attention (CTRL/C on keyboard) is signalled";
    case SIGILL:
        return "Illegal instruction encountered";
    case SIGFPE:
        return "An erroneous floating-point operation occurs (such as division by zero, overflow and underflow)";
    case SIGSEGV:
    case SIGBUS: // Linux's name for some bad memory references
        return "An illegal memory reference is detected";
    case SIGTERM:
        return "A termination request is sent to the program";
    case SIGABRT:
        return "Abnormal termination, such as caused by the abort function";
    default:
        return "";
    }
}

// Takes no part in enterCrash, writes no stack block and returns to its caller.
void baseSignalHandler(int signal)
{
    baseSafeWriterRefreshTimeZone();
    writeReportHead(signal, __builtin_frame_address(0));
    runCrashSteps(signal);
}

void crashProgram()
{
    if (enterCrash())
    {
        baseSafeWriterRefreshTimeZone();
        writeReportHead(0, __builtin_frame_address(0));
        runCrashSteps(0);
        // The return address makes the stack start at the caller of crashProgram.
        baseCrashFilter(__builtin_return_address(0));
    }
    // abort raises SIGABRT, which would otherwise lead into onCrashSignal.
    platform::system::defaultSignalAction(SIGABRT);
    std::abort();
}

// Only the first call with true sets things up. A later false changes what isCrashHandlingArmed
// answers but leaves the handlers installed.
void armCrashHandling(bool flag)
{
    if (flag && !gArmedOnce)
    {
        gArmedOnce = true;
        ProProfiler::instance(); // made here, never inside a signal handler
        const string name = BaseEnvironment::instance().stringValue("Debug Streams", "crash", "crash.log");
        // Keeps one byte for the terminator: a name of 5000 characters is cut to 4095.
        const std::size_t size = name.size() < sizeof gCrashLogName - 1 ? name.size() : sizeof gCrashLogName - 1;
        std::memcpy(gCrashLogName, name.c_str(), size);
        gCrashLogName[size] = '\0';
        baseSafeWriterRefreshTimeZone();
        baseInstallSignalHandlers();
    }
    gArmed = flag;
}

bool isCrashHandlingArmed()
{
    return gArmed;
}

const char* baseCrashLogName()
{
    return gCrashLogName;
}

void baseAddCrashFunction(void (*pFunction)())
{
    BaseCrashInternal::instance().addFunction(pFunction);
}

void baseRegisterCrashStream(std::ostream* pStream)
{
    BaseCrashInternal::instance().addStream(pStream);
}

void baseInstallSignalHandlers()
{
    // Stack walking is prepared before a handler that needs it can run.
    baseCrashHandlerInstance();
    for (int signal : {SIGILL, SIGINT, SIGSEGV, SIGBUS, SIGABRT})
        platform::system::installCrashHandler(signal, onCrashSignal);
    if (checkFloatingPoint())
        platform::system::installCrashHandler(SIGFPE, onCrashSignal);
}

void baseFloatingPointExceptionsOff()
{
    ++gFloatingPointNesting;
    if (checkFloatingPoint())
        platform::system::ignoreSignal(SIGFPE);
}

// Calls nest: after Off, Off, On, On the counter goes 1, 2, 1, 0, and only the last On restores
// the handler.
void baseFloatingPointExceptionsOn()
{
    --gFloatingPointNesting;
    if (gFloatingPointNesting == 0 && checkFloatingPoint())
        platform::system::installCrashHandler(SIGFPE, onCrashSignal);
}

BaseCrashInternal& BaseCrashInternal::instance()
{
    static BaseCrashInternal crash;
    return crash;
}

// Registered streams are not owned and cannot be removed, so they must live until the end. One
// registered twice sits in the set once and gets one trailer.
void BaseCrashInternal::crash()
{
    for (void (*pFunction)() : functions_)
        pFunction();
    for (std::ostream* pStream : streams_)
    {
        *pStream << " Stream closed under control ";
        pStream->flush();
    }
}

std::ostream& operator<<(std::ostream& out, const BaseCrashInternal& crash)
{
    baseWriteDebugStart(out, "BaseCrashInternal", &crash);
    baseWriteDebugEnd(out, "BaseCrashInternal", &crash);
    return out;
}
