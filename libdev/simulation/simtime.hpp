#pragma once

// SimTime: the simulation clock. Six chained time sources over a real clock: recorded, pausable,
// scaled (the rate), clamped (the maximum advance per update), offset (the origin) and cached
// (what time() returns). Reading it is free; only update, pause, resume, synchronise and setting
// the time read the clock below. The registry section "SimTime" gives the start-up settings.

#include "devices/time.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;
class SimTimeImpl;

class SimTime : public DevTime
{
public:
    // Over the device clock.
    SimTime();
    // Over the given clock, which outlives this one.
    explicit SimTime(const DevTime& clock);
    ~SimTime() override;

    SimTime(const SimTime&) = delete;
    SimTime& operator=(const SimTime&) = delete;

    // The simulation time, as stored by the last update.
    double time() const override;
    // Sets the simulation time to t and publishes it.
    void time(double t);

    // Moves the clock on for a new frame.
    void update();
    // Restarts simulation time at 0 and publishes it.
    void synchronise();

    void pause();
    void resume();
    bool isPaused() const;

    // 1.0 is real time.
    double rate() const;
    void rate(double rate);
    // The largest advance per update in seconds; 0 or less is no limit.
    double maxFrameTime() const;
    void maxFrameTime(double seconds);

    // Written: "SimTimeImpl" with no fields, then the time as a raw double. Read: a fresh chain
    // at rate 1.0, without limit and running, set to the saved time.
    static const char* perClassName() { return "SimTime"; }
    friend void perWrite(PerOstream& out, const SimTime& clock);
    friend void perRead(PerIstream& in, SimTime& clock);

    friend std::ostream& operator<<(std::ostream& out, const SimTime& clock);

    // Hands the simulation time to the scene graph as its world time.
    void publish() const;

private:
    void applySettings();
    void setTime(double t);

    const DevTime* pClock_;
    SimTimeImpl* pImpl_;
};
