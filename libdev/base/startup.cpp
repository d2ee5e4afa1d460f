#include "base/startup.hpp"

#include "base/callstack.hpp"
#include "base/crash.hpp"
#include "base/debugprint.hpp"
#include "base/debugstream.hpp"
#include "base/environment.hpp"
#include "profiler/profiler.hpp"

#include <cstdlib>

namespace
{
void cleanUp()
{
    baseDeleteDebugStreams();
}
} // namespace

BaseStartup::BaseStartup()
    : objectTracking_(BaseEnvironment::instance().boolValue("Misc", "object tracking", false)),
      countedPointerChecking_(BaseEnvironment::instance().boolValue("Misc", "counted pointer checking", false)),
      invariantChecking_(BaseEnvironment::instance().boolValue("Misc", "invariant checking", true))
{
    std::atexit(cleanUp);
}

// The first call takes the steps of the base module's start-up, in order: the profiler, the crash
// handler, the base start-up object. The profiler's traces run up to the frame of the caller
// (main), which calls this first.
BaseStartup& baseStartup()
{
    static bool started = false;
    if (!started)
    {
        started = true;
        baseProgramSeconds(); // the clock of the debug streams starts here
        ProProfiler::instance().initFlags(*static_cast<void**>(__builtin_frame_address(0)));
        baseCrashHandlerInstance();
    }
    static BaseStartup startup;
    armCrashHandling(true);
    return startup;
}

std::ostream& operator<<(std::ostream& out, const BaseStartup& startup)
{
    baseWriteDebugStart(out, "BaseStartup", &startup);
    baseWriteDebugEnd(out, "BaseStartup", &startup);
    return out;
}
