#pragma once
// The crash-stack library: call stacks of the running thread and of a crash, and the crash
// signals, over glibc's backtrace and dladdr.
//
// - Frames come innermost first. A frame gives its module (the file name of the executable or
//   shared library, without folders), its function (the exported symbol holding the address; empty
//   when the symbol is not exported), the address (a return address, or the crash point) and the
//   offset from the function's start (from the module's start when there is no symbol). Source
//   file and line are not known here: the file is empty and line and line offset are 0.
// - Names resolve only for exported symbols: programs are linked with -rdynamic.
// - Outside a crash, function names are demangled; in a crash they stay as linked (no allocation).
// - crashStackTrace and the handler installed by installCrashHandler run inside a signal handler:
//   they allocate nothing and take no lock of ours. prepareStackWalk must run once at start-up so
//   that the unwinder is loaded before any crash.
// - Crash handlers run on an alternate stack (of the thread that installed them), so a stack
//   overflow still reaches them; while one runs, its signal is blocked, and a second fault of the
//   same kind ends the process.

#include <cstdint>

namespace platform::system
{
using FrameCallback = void (*)(const char* module, const char* function, const char* file, std::uintptr_t address,
                               long offset, long line, long lineOffset, void* pContext);

// Loads the unwinder (one backtrace at start-up).
void prepareStackWalk();

// The frames of the calling thread, leaving out the walker itself and `skip` more.
void currentStackTrace(FrameCallback callback, void* pContext, int skip);

// In a crash handler: the frames from the crash point pc outwards (the handler's own frames are
// left out when pc is found on the stack).
void crashStackTrace(FrameCallback callback, void* pContext, const void* pc);

// pc is the crash point and pFrame its frame pointer (both null when the signal was sent, not a fault).
using CrashHandler = void (*)(int signal, const void* pc, void* pFrame);

// Makes handler the handler of signal; false when the system refuses.
bool installCrashHandler(int signal, CrashHandler handler);
// The signal's default action, or ignoring it (async-signal-safe).
void defaultSignalAction(int signal);
void ignoreSignal(int signal);
} // namespace platform::system
