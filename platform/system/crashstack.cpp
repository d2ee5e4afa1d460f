/*
 * Walks the stack for ordinary code and for crash handlers, and sets what signals do.
 * installCrashHandler stores a handler in a table and registers the shared onSignal, which passes
 * on the interrupted program counter and frame pointer. A handler can give that counter to
 * crashStackTrace to start the trace at the fault. prepareStackWalk belongs before any crash, in
 * normal running.
 */
#include "platform/system/crashstack.hpp"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>

namespace platform::system
{
namespace
{
constexpr int kMaxFrames = 256;

struct Resolved
{
    const char* module = "";
    const char* function = "";
    long offset = 0;
};

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

Resolved resolve(void* address)
{
    Resolved result;
    Dl_info info;
    if (dladdr(address, &info) == 0)
        return result;
    if (info.dli_fname)
        result.module = baseName(info.dli_fname);
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    if (info.dli_sname && info.dli_saddr)
    {
        result.function = info.dli_sname;
        result.offset = static_cast<long>(where - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
    }
    else if (info.dli_fbase)
        result.offset = static_cast<long>(where - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    return result;
}

// Indexed by signal number, so 65 entries cover signals 1 to 64 and entry 0 stays unused.
CrashHandler gHandlers[65] = {};

void onSignal(int signal, siginfo_t* pInfo, void* pContext)
{
    // Both stay null when no fault context applies, or on a processor not handled below.
    const void* pc = nullptr;
    void* pFrame = nullptr;
    // A fault carries the interrupted context; a signal sent by a process (kill, raise) does not matter.
    if (pContext && pInfo && pInfo->si_code > 0)
    {
        const auto* pUser = static_cast<const ucontext_t*>(pContext);
#if defined(__x86_64__)
        pc = reinterpret_cast<const void*>(pUser->uc_mcontext.gregs[REG_RIP]);
        pFrame = reinterpret_cast<void*>(pUser->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
        pc = reinterpret_cast<const void*>(pUser->uc_mcontext.pc);
        pFrame = reinterpret_cast<void*>(pUser->uc_mcontext.regs[29]);
#endif
    }
    if (signal > 0 && signal < 65 && gHandlers[signal])
        gHandlers[signal](signal, pc, pFrame);
}

// A separate stack lets the handler run even when the fault is an overflow of the normal one.
alignas(16) char gAlternateStack[128 * 1024];
} // namespace

void prepareStackWalk()
{
    void* frames[4];
    // The first backtrace call may load a library and allocate memory, which must not happen
    // inside a crash handler; the frames themselves are not used.
    backtrace(frames, 4);
}

void currentStackTrace(FrameCallback callback, void* pContext, int skip)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Leave out everything up to this function's own frame (a sanitizer adds frames of its own).
    int first = 1;
    // Looks for this function's own frame among the first four and starts after it: found at index
    // 2, the trace begins at 3. If it is not found, only frame 0 is left out.
    for (int i = 0; i < count && i < 4; ++i)
    {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 && info.dli_saddr == reinterpret_cast<void*>(&currentStackTrace))
        {
            first = i + 1;
            break;
        }
    }
    for (int i = first + (skip > 0 ? skip : 0); i < count; ++i)
    {
        const Resolved frame = resolve(frames[i]);
        int status = 0;
        // The demangled name is allocated and freed right after the callback, so a callback that
        // needs it longer must copy it. A name that cannot be demangled is passed as it is.
        char* pDemangled = *frame.function ? abi::__cxa_demangle(frame.function, nullptr, nullptr, &status) : nullptr;
        callback(frame.module, pDemangled && status == 0 ? pDemangled : frame.function, "",
                 reinterpret_cast<std::uintptr_t>(frames[i]), frame.offset, 0, 0, pContext);
        std::free(pDemangled);
    }
}

void crashStackTrace(FrameCallback callback, void* pContext, const void* pc)
{
    // Static to keep the array off the handler's limited stack; calls share it, so they must not
    // overlap.
    static void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    int first = 1;
    // The frames before pc belong to the signal handling. With a null pc, or one not found, the
    // trace starts at frame 1.
    for (int i = 1; i < count && pc; ++i)
        if (frames[i] == pc)
        {
            first = i;
            break;
        }
    for (int i = first; i < count; ++i)
    {
        const Resolved frame = resolve(frames[i]);
        // Names go out still mangled, because demangling would allocate memory.
        callback(frame.module, frame.function, "", reinterpret_cast<std::uintptr_t>(frames[i]), frame.offset, 0, 0,
                 pContext);
    }
}

bool installCrashHandler(int signal, CrashHandler handler)
{
    if (signal <= 0 || signal >= 65)
        return false;
    // Runs once, on the first call with a valid signal; sigaltstack sets the stack for the calling
    // thread alone.
    static const bool stackSet = [] {
        stack_t alternate = {};
        alternate.ss_sp = gAlternateStack;
        alternate.ss_size = sizeof gAlternateStack;
        return sigaltstack(&alternate, nullptr) == 0;
    }();
    // Stored before sigaction, so a signal arriving at once already finds its handler.
    gHandlers[signal] = handler;
    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | (stackSet ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

// onSignal is no longer called for this signal afterwards, though its entry in gHandlers stays.
void defaultSignalAction(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void ignoreSignal(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}
} // namespace platform::system
