#pragma once
// Call stacks for the crash report, from the crash-stack library (platform/system/crashstack.hpp).

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

struct BaseCallstackFrame
{
    string moduleName;
    string functionName;
    string fileName;
    std::uintptr_t address = 0; // a code address: 64 bits here
    long offset = 0;
    long line = 0;
    long lineOffset = 0;
};

// The frames in the order collected, innermost first.
class BaseCallstackInfo : public ctl_vector<BaseCallstackFrame>
{
};

std::ostream& operator<<(std::ostream& out, const BaseCallstackInfo& info);

// The holder of the crash-stack library: prepares stack walking once, at start-up.
class BaseCrashHandler
{
public:
    BaseCrashHandler();
};

BaseCrashHandler& baseCrashHandlerInstance();

// The frame callback: appends one frame to the collecting BaseCallstackInfo.
void baseAddStackFrame(const char* pModule, const char* pFunction, const char* pFile, std::uintptr_t address,
                       long offset, long line, long lineOffset);

// The crash filter: reports and appends the stack of the stopping point to the crash log.
long baseCrashFilter(const void* pCrashAddress);

// Collects the calling thread's stack; false with the reason in pMessage when it cannot.
bool baseCurrentCallStack(BaseCallstackInfo* pFrames, string* pMessage);
// To the error reporter at level 14, newest-collected first, leaving out the skip first-collected.
void baseReportCallStack(const BaseCallstackInfo& frames, int skip);
// Between the "Stack trace start" and "Stack trace finish" lines.
void baseWriteCallStack(const BaseCallstackInfo& frames, std::ostream& out);

// The stack block of a crash written straight to a file (signal-safe): from the crash point pc.
void baseWriteCrashStackBlock(int fd, const void* pc);
