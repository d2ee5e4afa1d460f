/*
 * Writes a thread's return addresses by following the saved frame pointers from the current frame
 * up to a stack-top bound. The ordinary trace collects them in a vector and prints to a stream,
 * while the crash trace uses a static array and a file descriptor; both share one busy flag, so a
 * trace asked for during another is dropped. A bound must be set first, for the program or for the
 * thread: without one the walk finds nothing. The constructor can also start a thread that crashes
 * the program when a stop file is present.
 */
#include "profiler/profiler.hpp"

#include "base/crash.hpp"
#include "base/environment.hpp"
#include "base/impl/safewriter.hpp"
#include "base/progressreporter.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace
{
thread_local void* tpThreadStackTop = nullptr;

// Walks the frame records from pFrame outwards, handing each return address to add until it
// returns false. A record is followed only while it lies on the stack below the bound and its
// caller's record lies above it, close by and aligned as the calling convention keeps it.
template <typename Add>
void walkFrames(void* pFrame, void* pTop, Add add)
{
    auto* pRecord = static_cast<void**>(pFrame);
    const auto top = reinterpret_cast<std::uintptr_t>(pTop);
    while (pRecord && reinterpret_cast<std::uintptr_t>(pRecord) <= top)
    {
        auto* pCaller = static_cast<void**>(pRecord[0]);
        const auto here = reinterpret_cast<std::uintptr_t>(pRecord);
        const auto there = reinterpret_cast<std::uintptr_t>(pCaller);
        // This test comes before the address is handed on, so the record at the bound ends the
        // walk without giving its own return address. A frame pointer that holds some other value
        // is not followed either.
        if (there <= here || there > top || there - here > (1u << 20) || (there & 0xF) != 0)
            break;
        if (!add(reinterpret_cast<std::uintptr_t>(pRecord[1])))
            break;
        pRecord = pCaller;
    }
}

void watchForStopFile()
{
    // A new thread runs on its own stack, so the bound given to initFlags would not fit its
    // frames.
    ProProfiler::setThreadStackTop(__builtin_frame_address(0));
    for (;;)
    {
        struct stat info;
        // The result is kept across the sleep: a file already there at the start ends the run
        // after 10 s, not at once.
        const bool found = ::stat("stop.now", &info) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10'000));
        if (found)
            crashProgram();
    }
}
} // namespace

ProProfiler& ProProfiler::instance()
{
    static ProProfiler profiler;
    return profiler;
}

ProProfiler::ProProfiler()
{
    addresses_.reserve(30);
    if (BaseEnvironment::instance().boolValue("Profiler", "launch stop.now thread", false))
    {
        if (hasCurrentProgressReporter())
            currentProgressReporter().information("Launching stop.now thread", 0);
        try
        {
            // Starting a thread can throw; the profiler is then still constructed, with watching_
            // left false. The detached thread loops until the process ends.
            std::thread(watchForStopFile).detach();
            watching_ = true;
        }
        catch (const std::system_error& error)
        {
            if (hasCurrentProgressReporter())
            {
                const string text = string("launch stop.now thread") + " failed with error " +
                                    std::strerror(error.code().value()) + "\n";
                currentProgressReporter().information(text.c_str(), 2);
            }
        }
    }
    else if (hasCurrentProgressReporter())
        currentProgressReporter().information("NOT Launching stop.now thread", 0);
}

void ProProfiler::initFlags(void* pStackTop)
{
    // The first word of a frame record is the caller's frame, so the default bound is the function
    // that called initFlags. Inlined, it would give a frame one level further out.
    pStackTop_ = pStackTop ? pStackTop : *static_cast<void**>(__builtin_frame_address(0));
    initialised_ = true;
}

void ProProfiler::setThreadStackTop(void* pFrame)
{
    tpThreadStackTop = pFrame;
}

void* ProProfiler::stackTop() const
{
    return tpThreadStackTop ? tpThreadStackTop : pStackTop_;
}

void ProProfiler::captureStack()
{
    addresses_.clear();
    walkFrames(__builtin_frame_address(0), stackTop(), [this](std::uintptr_t address) {
        addresses_.push_back(address);
        return true;
    });
}

void ProProfiler::writeStack(std::ostream& out, int number, const char* pText)
{
    // Writing to out can itself ask for a trace. That inner call returns here, before captureStack
    // could replace the addresses still being printed.
    if (writing_)
        return;
    writing_ = true;
    if (!depthRead_)
    {
        maxStackDepth_ = BaseEnvironment::instance().intValue("Profiler", "max stack depth", 0);
        depthRead_ = true;
    }
    captureStack();
    std::size_t depth = addresses_.size();
    if (maxStackDepth_ > 0 && static_cast<std::size_t>(maxStackDepth_) < depth)
        depth = static_cast<std::size_t>(maxStackDepth_);
    out << "[[[ ";
    char text[24];
    // Element 0 is the innermost address, so counting down prints the outermost kept one first.
    // With 12 addresses and a maximum of 3, elements 2, 1 and 0 are written.
    for (std::size_t i = depth; i-- > 0;)
    {
        std::snprintf(text, sizeof text, "0x%016llX ", static_cast<unsigned long long>(addresses_[i]));
        out << text;
    }
    out << "[" << number << "] ";
    if (pText)
        out << "{" << pText << "} ";
    out << "]]]" << '\n';
    out.flush();
    writing_ = false;
}

void ProProfiler::writeCrashStack(int fd, void* pFrame)
{
    if (writing_)
        return;
    writing_ = true;
    // Static storage keeps 2 KiB off the stack of the crashing thread and needs no allocation.
    static std::uintptr_t addresses[256];
    std::size_t count = 0;
    walkFrames(pFrame ? pFrame : __builtin_frame_address(0), stackTop(), [&count](std::uintptr_t address) {
        addresses[count++] = address;
        // Tested after storing, so the walk ends as soon as the last of the 256 places is filled.
        return count < sizeof addresses / sizeof addresses[0];
    });
    std::size_t depth = count;
    // The limit applies only if an earlier writeStack has read it; the environment is not asked
    // during a crash.
    if (depthRead_ && maxStackDepth_ > 0 && static_cast<std::size_t>(maxStackDepth_) < depth)
        depth = static_cast<std::size_t>(maxStackDepth_);
    BaseSafeWriter out(fd);
    out.text("[[[ ");
    for (std::size_t i = depth; i-- > 0;)
        out.hex(addresses[i]).text(" ");
    out.text("[0] ]]]\n");
    writing_ = false;
}

std::ostream& proFastCallstack(std::ostream& out)
{
    ProProfiler::instance().writeStack(out, 0, nullptr);
    return out;
}

std::ostream& operator<<(std::ostream& out, const ProProfiler&)
{
    return out << "ProProfiler " << " start" << std::endl << "ProProfiler " << " end" << std::endl;
}
