#pragma once
// The crash report "crash.log" (its name is "Debug Streams"/"crash"): the cause line (empty when
// the program stops itself), the date, "Fast Skarnel Callstack" and the profiler's trace, then the
// call-stack block; also the debug streams' trailers, the crash functions and the error reporter.
//
// Signals handled: SIGILL, SIGINT, SIGSEGV, SIGBUS, SIGABRT, and SIGFPE when
// "Misc"/"check floating point exceptions" is on. In a signal the report is written with
// async-signal-safe calls only; what needs more (the debug streams, the crash functions and
// crash streams, the error reporter) runs after the report is on disk, under a 3-second alarm.

#include "containers/vector.hpp"

#include <iosfwd>
#include <set>

// Writes the crash report, appends the stack of the stopping point and ends the process abnormally.
[[noreturn]] void crashProgram();
// Writes the crash report for a signal (0: the program stops itself).
void baseSignalHandler(int signal);
// The first call with true reads the crash-log file name and installs the signal handlers.
void armCrashHandling(bool flag);
bool isCrashHandlingArmed();
const char* baseCrashLogName();

void baseAddCrashFunction(void (*pFunction)());
void baseRegisterCrashStream(std::ostream* pStream);
void baseInstallSignalHandlers();
void baseFloatingPointExceptionsOff();
void baseFloatingPointExceptionsOn();

// The cause line of a signal.
const char* baseCrashCause(int signal);

class BaseCrashInternal
{
public:
    static BaseCrashInternal& instance();
    void addFunction(void (*pFunction)()) { functions_.push_back(pFunction); }
    void addStream(std::ostream* pStream) { streams_.insert(pStream); }
    // Calls the crash functions in order, then closes the streams under control.
    void crash();

private:
    BaseCrashInternal() = default;
    ctl_vector<void (*)()> functions_;
    std::set<std::ostream*> streams_;
};

std::ostream& operator<<(std::ostream& out, const BaseCrashInternal& crash);
