/*
 * Captures call stacks and prints them to the error reporter, to a stream or straight to a file
 * descriptor. For a capture, the platform's stack walk hands each frame to addFrame, and
 * baseAddStackFrame copies it into the list that gpCollecting points at, so that pointer must be
 * set before the walk and put back after it. baseCrashFilter captures, reports and logs in one go.
 * baseWriteCrashStackBlock bypasses the list and writes each frame as the walk delivers it.
 */
#include "base/callstack.hpp"

#include "base/crash.hpp"
#include "base/debugprint.hpp"
#include "base/environment.hpp"
#include "base/impl/safewriter.hpp"
#include "base/progressreporter.hpp"

#include "platform/system/crashstack.hpp"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace
{
// Target list of the capture in progress; while it is null, baseAddStackFrame drops its frames.
BaseCallstackInfo* gpCollecting = nullptr;

void addFrame(const char* pModule, const char* pFunction, const char* pFile, std::uintptr_t address, long offset,
              long line, long lineOffset, void*)
{
    baseAddStackFrame(pModule, pFunction, pFile, address, offset, line, lineOffset);
}

constexpr const char* kStart = "------ Stack trace start ------------------------------";
constexpr const char* kFinish = "------ Stack trace finish -----------------------------";

// Writes a frame in the line layout of baseWriteCallStack, but piece by piece through the
// BaseSafeWriter in pContext, without building a BaseCallstackFrame or its strings.
void writeFrameSafely(const char* pModule, const char* pFunction, const char* pFile, std::uintptr_t address,
                      long offset, long line, long lineOffset, void* pContext)
{
    BaseSafeWriter& out = *static_cast<BaseSafeWriter*>(pContext);
    out.hex(address).text(" ").text(pModule).text(": ").text(pFunction).text(" + ").decimal(offset);
    out.text("bytes  (").text(pFile).text(", line ").decimal(line).text(" + ").decimal(lineOffset).text("bytes)\n");
}
} // namespace

std::ostream& operator<<(std::ostream& out, const BaseCallstackInfo& info)
{
    baseWriteDebugStart(out, "BaseCallstackInfo", &info);
    baseWriteDebugEnd(out, "BaseCallstackInfo", &info);
    return out;
}

BaseCrashHandler::BaseCrashHandler()
{
    platform::system::prepareStackWalk();
}

BaseCrashHandler& baseCrashHandlerInstance()
{
    static BaseCrashHandler handler;
    return handler;
}

void baseAddStackFrame(const char* pModule, const char* pFunction, const char* pFile, std::uintptr_t address,
                       long offset, long line, long lineOffset)
{
    if (!gpCollecting)
        return;
    BaseCallstackFrame frame;
    // A string cannot be assigned from a null pointer, so a missing name becomes empty text.
    frame.moduleName = pModule ? pModule : "";
    frame.functionName = pFunction ? pFunction : "";
    frame.fileName = pFile ? pFile : "";
    frame.address = address;
    frame.offset = offset;
    frame.line = line;
    frame.lineOffset = lineOffset;
    gpCollecting->push_back(std::move(frame));
}

// Must stay out of line: the walk below skips one frame, which is meant to be this function's own.
// If it were inlined, the skip would cost a frame of its caller.
[[gnu::noinline]] long baseCrashFilter(const void* pCrashAddress)
{
    if (hasErrorReporter())
    {
        char text[64];
        std::snprintf(text, sizeof text, "Crash address: 0x%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pCrashAddress)));
        errorReporter().information(text, 7);
    }
    BaseCallstackInfo frames;
    gpCollecting = &frames;
    if (hasErrorReporter())
        errorReporter().information("Crashing. Getting callstack information...please wait", 3);
    // Frames from the caller of the crash filter (the stopping point) outwards.
    platform::system::currentStackTrace(addFrame, nullptr, 1);
    // The list is a local, so the pointer must not outlive it.
    gpCollecting = nullptr;
    if (hasErrorReporter())
        errorReporter().information("Crashing. Getting callstack information", 4);
    baseReportCallStack(frames, 0);
    const string name = BaseEnvironment::instance().stringValue("Debug Streams", "crash", "crash.log");
    // Append mode keeps the stacks of earlier crashes; if the file cannot be opened, the log is
    // skipped.
    std::ofstream log(name.c_str(), std::ios::out | std::ios::app);
    if (log)
        baseWriteCallStack(frames, log);
    return 0;
}

// Appends to pFrames without clearing it first, and ignores the string argument. The previous
// target is put back afterwards, so a call made during another capture does not cut that one
// short. Out of line for the same reason as baseCrashFilter.
[[gnu::noinline]] bool baseCurrentCallStack(BaseCallstackInfo* pFrames, string*)
{
    BaseCallstackInfo* pOuter = gpCollecting;
    gpCollecting = pFrames;
    platform::system::currentStackTrace(addFrame, nullptr, 1);
    gpCollecting = pOuter;
    return true;
}

void baseReportCallStack(const BaseCallstackInfo& frames, int skip)
{
    if (!hasErrorReporter())
        return;
    // These statics are read once, on the first call that finds a reporter; later changes to the
    // settings have no effect in this run.
    static const bool address = BaseEnvironment::instance().boolValue("AppMonitor", "Callstack output function address", true);
    static const bool module = BaseEnvironment::instance().boolValue("AppMonitor", "Callstack output module name", true);
    static const bool offset = BaseEnvironment::instance().boolValue("AppMonitor", "Callstack output offset bytes", true);
    static const bool file = BaseEnvironment::instance().boolValue("AppMonitor", "Callstack output filename", true);
    static const bool line = BaseEnvironment::instance().boolValue("AppMonitor", "Callstack output line number", true);
    static const bool lineOffset =
        BaseEnvironment::instance().boolValue("AppMonitor", "Callstack output line offset bytes", true);
    // A negative skip would let the loop reach index -1, far out of range once cast to size_t.
    if (skip < 0)
        skip = 0;
    const long count = static_cast<long>(frames.size());
    // Prints the outermost frame first and leaves out the skip innermost ones: 5 frames with skip
    // 2 give indices 4, 3, 2. The signed count makes an empty list start at -1, so nothing is
    // printed.
    for (long i = count - 1; i >= skip; --i)
    {
        const BaseCallstackFrame& frame = frames[static_cast<std::size_t>(i)];
        string text;
        char number[40];
        if (address)
        {
            std::snprintf(number, sizeof number, "0x%016llX ", static_cast<unsigned long long>(frame.address));
            text += number;
        }
        if (module)
        {
            text += frame.moduleName;
            text += ": ";
        }
        text += frame.functionName;
        if (offset)
        {
            std::snprintf(number, sizeof number, " + %ldbytes", frame.offset);
            text += number;
        }
        if (file)
        {
            text += "   (";
            text += frame.fileName;
            if (line)
            {
                std::snprintf(number, sizeof number, ", line %ld", frame.line);
                text += number;
                // Nested on purpose of layout: the line offset appears only if file name and line
                // number are shown too.
                if (lineOffset)
                {
                    std::snprintf(number, sizeof number, " + %ldbytes", frame.lineOffset);
                    text += number;
                }
            }
            text += ")";
        }
        errorReporter().information(text.c_str(), 14);
    }
}

// Runs innermost frame first, the reverse of baseReportCallStack, and writes every field whatever
// the settings say.
void baseWriteCallStack(const BaseCallstackInfo& frames, std::ostream& out)
{
    out << kStart << '\n';
    for (const BaseCallstackFrame& frame : frames)
    {
        char address[24];
        std::snprintf(address, sizeof address, "0x%016llX", static_cast<unsigned long long>(frame.address));
        out << address << ' ' << frame.moduleName << ": " << frame.functionName << " + " << frame.offset
            << "bytes  (" << frame.fileName << ", line " << frame.line << " + " << frame.lineOffset << "bytes)\n";
    }
    out << kFinish << '\n';
}

void baseWriteCrashStackBlock(int fd, const void* pc)
{
    BaseSafeWriter out(fd);
    out.text(kStart).text("\n");
    platform::system::crashStackTrace(writeFrameSafely, &out, pc);
    out.text(kFinish).text("\n");
}
