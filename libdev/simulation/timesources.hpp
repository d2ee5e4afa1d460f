#pragma once
// Time sources: each one reads the source below it and transforms the reading. Chained over the
// device clock they make the simulation clock and the real-time clock; PhysTimer is the program's
// stopwatch. No source owns its inner source.

#include "devices/time.hpp"

#include "recorder/channel.hpp"

// The recorder channel "time" (28): every reading of a recorded source, key 0, a double.
class PhysTimeRecorderChannel : public RecChannel
{
public:
    static const PhysTimeRecorderChannel& instance();
    string keyName(int key) const override;

private:
    PhysTimeRecorderChannel();
};

// Reads the inner source through the recorder.
class PhysRecordedTimeSource : public DevTime
{
public:
    explicit PhysRecordedTimeSource(const DevTime* pInner) : pInner_(pInner) {}
    double time() const override;

private:
    const DevTime* pInner_;
};

class PhysPausableTimeSource : public DevTime
{
public:
    explicit PhysPausableTimeSource(const DevTime* pInner) : pInner_(pInner) {}
    double time() const override;
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

private:
    const DevTime* pInner_;
    double frozen_ = 0.0;
    double pausedSpan_ = 0.0;
    bool paused_ = false;
};

// Accumulates the inner time at a rate; a change of rate applies from the previous reading on.
class PhysScaledTimeSource : public DevTime
{
public:
    explicit PhysScaledTimeSource(const DevTime* pInner) : pInner_(pInner) {}
    double time() const override;
    double rate() const { return rate_; }
    void rate(double rate) { rate_ = rate; }

private:
    const DevTime* pInner_;
    double rate_ = 1.0;
    mutable double accumulated_ = 0.0;
    mutable double lastInner_ = 0.0;
};

// Limits how far the time moves per update; 0 or less means no limit.
class PhysClampedTimeSource : public DevTime
{
public:
    explicit PhysClampedTimeSource(const DevTime* pInner);
    double time() const override;
    double maxStep() const { return maxStep_; }
    void maxStep(double step) { maxStep_ = step; }
    void update() { last_ = time(); }
    void setLastReading(double reading) { last_ = reading; }

private:
    const DevTime* pInner_;
    double maxStep_ = 0.0;
    double last_;
};

class PhysOffsetTimeSource : public DevTime
{
public:
    explicit PhysOffsetTimeSource(const DevTime* pInner) : pInner_(pInner) {}
    double time() const override { return pInner_->time() - offset_; }
    void offset(double offset) { offset_ = offset; }

private:
    const DevTime* pInner_;
    double offset_ = 0.0;
};

// Returns a stored reading; refresh stores a new one.
class PhysCachedTimeSource : public DevTime
{
public:
    explicit PhysCachedTimeSource(const DevTime* pInner) : pInner_(pInner), stored_(pInner->time()) {}
    double time() const override { return stored_; }
    void refresh() { stored_ = pInner_->time(); }
    // What time() returns until the next refresh.
    void store(double stored) { stored_ = stored; }

private:
    const DevTime* pInner_;
    double stored_;
};

// The stopwatch: a pausable source that keeps the reading at which it was made (or last reset).
class PhysTimer : public PhysPausableTimeSource
{
public:
    explicit PhysTimer(const DevTime* pInner) : PhysPausableTimeSource(pInner), startTime_(pInner->time()) {}
    double startTime() const { return startTime_; }
    void startTime(double time) { startTime_ = time; }

private:
    double startTime_;
};

// The real-time clock: the device clock, recorded.
class PhysRealTimeSource : public DevTime
{
public:
    PhysRealTimeSource() : recorded_(&DevTime::instance()) {}
    // Over another clock, which outlives this source (tests).
    explicit PhysRealTimeSource(const DevTime& clock) : recorded_(&clock) {}
    double time() const override { return recorded_.time(); }

private:
    PhysRecordedTimeSource recorded_;
};

PhysRealTimeSource& physRealTimeSource();
double physRealTime();
