#pragma once

// SimStats: the timing constants of the simulation cycle, in seconds, read once from
// "data/simstats.ini" over their defaults.

#include <iosfwd>

class SysPathName;

class SimStats
{
public:
    // The first call sets the defaults and reads the file.
    static const SimStats& instance();

    // The least budget of a cycle.
    double minComputationTime() const { return minComputationTime_; }
    // The simulation time that one frame should take.
    double targetRenderInterval() const { return targetRenderInterval_; }
    // The least real time given to any one process per cycle.
    double minProcessUpdateTime() const { return minProcessUpdateTime_; }

    // The defaults, then the file's values over them (none when it cannot be opened).
    explicit SimStats(const SysPathName& path);

    friend std::ostream& operator<<(std::ostream& out, const SimStats& stats);

private:
    void read(const SysPathName& path);

    double minComputationTime_ = 0.01;
    double targetRenderInterval_ = 0.03;
    double minProcessUpdateTime_ = 0.001;
};
