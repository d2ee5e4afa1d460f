/*
 * Provides the device clock on top of CLOCK_MONOTONIC, read through one of three interchangeable
 * sources. The first request for a time, a scale or a message stamp builds DevW95TimeInternal,
 * which reads the TimerType setting and keeps the chosen source for the rest of the process. The
 * message time lives in the same object, so setting and reading it go through one shared value.
 */
#include "devices/time.hpp"

#include "base/environment.hpp"

#include <ctime>
#include <memory>
#include <ostream>

namespace
{
double monotonicNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class DevTimeSource
{
public:
    // Virtual because the chosen source is deleted through a pointer to this base.
    virtual ~DevTimeSource() = default;
    virtual double secondsPerTick() const = 0;
    virtual double time() const = 0;
};

// Stands for the processor's time-stamp counter: the monotonic clock needs no calibration.
class DevCounterTimeSource : public DevTimeSource
{
public:
    double secondsPerTick() const override { return 1e-9; }
    double time() const override { return monotonicNow(); }
};

// Stands for the performance counter.
class DevPerformanceTimeSource : public DevTimeSource
{
public:
    double secondsPerTick() const override { return 1e-9; }
    double time() const override { return monotonicNow(); }
};

// The millisecond system timer.
class DevSystemTimerSource : public DevTimeSource
{
public:
    double secondsPerTick() const override { return 0.001; }
    double time() const override
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Integer division drops whatever is below a millisecond: 5 s and 1999999 ns become 5001,
        // read as 5.001.
        const long long milliseconds = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        return static_cast<double>(milliseconds) * 0.001;
    }
};

class DevW95TimeInternal
{
public:
    static DevW95TimeInternal& instance()
    {
        static DevW95TimeInternal internal;
        return internal;
    }

    double time() const { return pSource_->time(); }
    double secondsPerTick() const { return secondsPerTick_; }

    // Reads as zero until the first message has been stamped.
    double messageTime_ = 0.0;

private:
    DevW95TimeInternal()
    {
        const int timerType = BaseEnvironment::instance().intValue("Device", "TimerType", 0);
        // Any value other than 0 and 1, negative ones included, ends up with the millisecond
        // timer.
        if (timerType == 0)
            pSource_ = std::make_unique<DevCounterTimeSource>();
        else if (timerType == 1)
            pSource_ = std::make_unique<DevPerformanceTimeSource>();
        else
            pSource_ = std::make_unique<DevSystemTimerSource>();
        secondsPerTick_ = pSource_->secondsPerTick();
    }

    double secondsPerTick_ = 0.0;
    std::unique_ptr<DevTimeSource> pSource_;
};
} // namespace

DevTime& DevTime::instance()
{
    static DevW95Time clock;
    return clock;
}

double DevW95Time::time() const
{
    return DevW95TimeInternal::instance().time();
}

double DevW95Time::timeScale() const
{
    return DevW95TimeInternal::instance().secondsPerTick();
}

double DevW95Time::messageTime()
{
    return DevW95TimeInternal::instance().messageTime_;
}

void DevW95Time::setMessageTime(double seconds)
{
    DevW95TimeInternal::instance().messageTime_ = seconds;
}

void DevW95Time::setMessageTimeMs(unsigned milliseconds)
{
    // Dividing by a double keeps the fraction: 12345 gives 12.345, where integer division would
    // give 12.
    DevW95TimeInternal::instance().messageTime_ = milliseconds / 1000.0;
}
