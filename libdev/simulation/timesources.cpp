/*
 * Implements readings that are computed on demand by asking the inner source and then recording,
 * freezing, scaling or limiting the result. Some sources keep state between calls, so when they
 * are read or paused matters as well as the clock itself.
 */
#include "simulation/timesources.hpp"

#include "recorder/recorder.hpp"

#include <algorithm>

const PhysTimeRecorderChannel& PhysTimeRecorderChannel::instance()
{
    static const PhysTimeRecorderChannel channel;
    return channel;
}

PhysTimeRecorderChannel::PhysTimeRecorderChannel() : RecChannel(28, "time") {}

string PhysTimeRecorderChannel::keyName(int key) const
{
    return key == 0 ? "TIME" : "UNKNOWN";
}

double PhysRecordedTimeSource::time() const
{
    const RecRecorder::State state = RecRecorder::instance().state();
    if (state == RecRecorder::PLAYING)
        return PhysTimeRecorderChannel::instance().playbackDouble(0);
    const double reading = pInner_->time();
    if (state == RecRecorder::RECORDING)
        PhysTimeRecorderChannel::instance().recordDouble(0, reading);
    return reading;
}

double PhysPausableTimeSource::time() const
{
    return paused_ ? frozen_ : pInner_->time() - pausedSpan_;
}

void PhysPausableTimeSource::pause()
{
    if (paused_)
        return;
    // Read before the flag is set, because time() would otherwise return the old frozen value.
    frozen_ = time();
    paused_ = true;
}

void PhysPausableTimeSource::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    // Replaces the span instead of adding to it: the frozen value already leaves out earlier
    // pauses, so the difference covers them too.
    pausedSpan_ = pInner_->time() - frozen_;
}

double PhysScaledTimeSource::time() const
{
    const double reading = pInner_->time();
    // Even a const reading moves this state on, so time already read keeps the rate it was read
    // at.
    accumulated_ += (reading - lastInner_) * rate_;
    lastInner_ = reading;
    return accumulated_;
}

PhysClampedTimeSource::PhysClampedTimeSource(const DevTime* pInner) : pInner_(pInner), last_(pInner->time()) {}

double PhysClampedTimeSource::time() const
{
    const double inner = pInner_->time();
    // The limit works forwards only; an inner time behind the last reading passes through
    // unchanged.
    return maxStep_ > 0.0 ? std::min(last_ + maxStep_, inner) : inner;
}

PhysRealTimeSource& physRealTimeSource()
{
    static PhysRealTimeSource source;
    return source;
}

double physRealTime()
{
    return physRealTimeSource().time();
}
