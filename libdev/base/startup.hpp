#pragma once
// The base start-up. The program's main calls baseStartup first (no behaviour hangs on a static
// initialiser here): the first call creates the profiler and sets its stack-top bound, prepares
// the crash-stack walker, reads the "Misc" switches and registers the exit clean-up (which deletes
// every debug stream). Every call arms crash handling; later calls are harmless.

#include <iosfwd>

class BaseStartup
{
public:
    bool objectTracking() const { return objectTracking_; }
    bool countedPointerChecking() const { return countedPointerChecking_; }
    bool invariantChecking() const { return invariantChecking_; }

    BaseStartup(const BaseStartup&) = delete;
    BaseStartup& operator=(const BaseStartup&) = delete;

private:
    friend BaseStartup& baseStartup();
    BaseStartup();

    bool objectTracking_ = false;
    bool countedPointerChecking_ = false;
    bool invariantChecking_ = true;
};

BaseStartup& baseStartup();

std::ostream& operator<<(std::ostream& out, const BaseStartup& startup);
