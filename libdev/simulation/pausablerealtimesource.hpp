#pragma once
// PhysPausableRealTimeSource: wall-clock time that stands still while it is paused. The in-game
// screens pause it while a single-player game is paused; their countdown and the scripted
// non-warped timer read it, so that they run on real time but not during the player's pause.

#include "simulation/timesources.hpp"

class PhysPausableRealTimeSource : public PhysRealTimeSource
{
public:
    PhysPausableRealTimeSource() = default;
    // Over another clock, which outlives this source (tests).
    explicit PhysPausableRealTimeSource(const DevTime& clock) : PhysRealTimeSource(clock) {}

    // While paused: the reading when the pause began less the completed pauses; otherwise the real
    // time less the completed pauses.
    double time() const override;
    // Both do nothing when the source is already in the state asked for.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

private:
    double realTime() const { return PhysRealTimeSource::time(); }

    double pausedAt_ = 0.0;
    double pausedInTotal_ = 0.0;
    bool paused_ = false;
};

// The one instance, made on first use.
PhysPausableRealTimeSource& pausableRealTimeSource();
