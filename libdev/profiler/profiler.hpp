#pragma once
// ProProfiler: the "stop.now" watcher and the fast call-stack trace.
//
// - With "Profiler"/"launch stop.now thread" on, a watcher thread tests every 10 s for a file
//   "stop.now" in the current directory and, once found, stops the program through the crash
//   report (between 10 and 20 s after the file appears; the file stays).
// - A trace walks the calling thread's chain of frame records (the program is built with frame
//   pointers) up to the stack-top bound and writes the return addresses on one line:
//   "[[[ 0x<16 digits> ... [<number>] {<text>} ]]]", outermost first, at most "Profiler"/"max stack
//   depth" of them (0: no limit).

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

class ProProfiler
{
public:
    static ProProfiler& instance();

    // The stack-top bound becomes pStackTop, or the frame of the function that calls this.
    [[gnu::noinline]] void initFlags(void* pStackTop = nullptr);
    bool isInitialised() const { return initialised_; }

    void captureStack();
    const std::vector<std::uintptr_t>& capturedStack() const { return addresses_; }
    // Captures and writes; skipped while another trace is being written.
    void writeStack(std::ostream& out, int number, const char* pText);
    // The crash report's trace, from the frame pFrame outwards, straight to a file (signal-safe).
    void writeCrashStack(int fd, void* pFrame);
    bool isWatching() const { return watching_; }

    // Frames below the bound of a thread of ours that is not the main thread.
    static void setThreadStackTop(void* pFrame);

    ProProfiler(const ProProfiler&) = delete;
    ProProfiler& operator=(const ProProfiler&) = delete;

private:
    ProProfiler();
    ~ProProfiler() = default;
    void* stackTop() const;

    std::vector<std::uintptr_t> addresses_;
    void* pStackTop_ = nullptr;
    bool initialised_ = false;
    volatile bool writing_ = false;
    bool depthRead_ = false;
    int maxStackDepth_ = 0;
    bool watching_ = false;
};

// The crash report's trace: writeStack with number 0 and no text.
std::ostream& proFastCallstack(std::ostream& out);

std::ostream& operator<<(std::ostream& out, const ProProfiler& profiler);
