#pragma once
// DevTime: the engine's abstract clock, seconds as a double. DevTime::instance is the device clock,
// the program's real-time clock, chosen once by the developer switch "Device"/"TimerType":
// 0 the processor counter, 1 the performance counter, 2 or more the millisecond timer. On this
// machine the first two read the monotonic clock in nanoseconds; the third the same clock in whole
// milliseconds. Window messages are stamped from the same clock, so event ages are right.

#include <iosfwd>

class DevTime
{
public:
    virtual ~DevTime() = default;
    virtual double time() const = 0;

    // The device clock.
    static DevTime& instance();
};

class DevW95Time : public DevTime
{
public:
    double time() const override;
    // Seconds per tick of the chosen source.
    double timeScale() const;

    // The time stamp of the window message being processed, in seconds.
    static double messageTime();
    // Set by the window procedure for each message it handles.
    static void setMessageTime(double seconds);
    static void setMessageTimeMs(unsigned milliseconds);
};
