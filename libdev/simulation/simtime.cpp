/*
 * Keeps simulation time as a stored value that moves only when the chain of sources is advanced or
 * the time is set. Each source reads the one before it, so a pause, a new rate or a new limit
 * shows in time() only once the cache at the end has been refreshed. Setting the time or
 * restarting it also hands the result to the scene graph, while update, pause and resume leave
 * publishing to the caller. A saved clock carries its time but none of the chain's settings.
 */
#include "simulation/simtime.hpp"

#include "simulation/timesources.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"
#include "system/registry.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <cctype>
#include <cstdint>
#include <ostream>

class SimTimeImpl
{
public:
    // Each source is given the address of the one before it, and members are built in the order of
    // their declaration, so that order has to stay the order of the chain.
    explicit SimTimeImpl(const DevTime& clock)
        : recorded_(&clock), pausable_(&recorded_), scaled_(&pausable_), clamped_(&scaled_), offset_(&clamped_),
          cached_(&offset_)
    {
    }
    // A fresh chain over the device clock; SimTime puts its own in its place.
    explicit SimTimeImpl(PerConstructor) : SimTimeImpl(DevTime::instance()) {}

    // The sources point at each other inside this object; a copy's sources would still read from
    // the object it was copied from.
    SimTimeImpl(const SimTimeImpl&) = delete;
    SimTimeImpl& operator=(const SimTimeImpl&) = delete;

    // Takes the clamp's new last reading, then the value that time() returns.
    void advance()
    {
        clamped_.update();
        cached_.refresh();
    }

    static const char* perClassName() { return "SimTimeImpl"; }
    friend void perWrite(PerOstream&, const SimTimeImpl&) {}
    friend void perRead(PerIstream&, SimTimeImpl&) {}

    PhysRecordedTimeSource recorded_;
    PhysPausableTimeSource pausable_;
    PhysScaledTimeSource scaled_;
    PhysClampedTimeSource clamped_;
    PhysOffsetTimeSource offset_;
    PhysCachedTimeSource cached_;
};

SimTime::SimTime() : SimTime(DevTime::instance()) {}

SimTime::SimTime(const DevTime& clock) : pClock_(&clock), pImpl_(new SimTimeImpl(clock))
{
    applySettings();
}

SimTime::~SimTime()
{
    delete pImpl_;
}

void SimTime::applySettings()
{
    SysRegistry& registry = SysRegistry::instance();
    const string startPaused = registry.queryStringValue("SimTime", "Start Paused", SysRegistry::LOCAL_MACHINE);
    // In thousandths: 2500 runs the clock at 2.5 times real time. A value of 0 is taken as 1000,
    // so the registry cannot stop the clock through its rate.
    std::uint32_t rate = registry.queryIntegerValue("SimTime", "Rate (x1000)", SysRegistry::LOCAL_MACHINE);
    // Signed: a negative maximum means no limit.
    const auto maxFrameMs = static_cast<std::int32_t>(
        registry.queryIntegerValue("SimTime", "Max Frame Time (ms)", SysRegistry::LOCAL_MACHINE));
    if (rate == 0)
        rate = 1000;

    // Only the first three letters count, in upper or lower case: "Yes" starts the clock paused,
    // while "no" is too short to be compared.
    bool paused = startPaused.size() >= 3;
    for (std::size_t i = 0; paused && i < 3; ++i)
        paused = std::tolower(static_cast<unsigned char>(startPaused[i])) == "yes"[i];
    if (paused)
    {
        pImpl_->pausable_.pause();
        pImpl_->advance();
    }
    pImpl_->scaled_.rate(rate * 0.001);
    // Milliseconds become seconds: 100 limits a step to 0.1, and -1 becomes -0.001, which lies in
    // the range that means no limit.
    pImpl_->clamped_.maxStep(maxFrameMs * 0.001);
}

double SimTime::time() const
{
    return pImpl_->cached_.time();
}

void SimTime::time(double t)
{
    setTime(t);
    publish();
}

void SimTime::setTime(double t)
{
    // One reading of the running clock: the time reads back as t however long setting it takes,
    // and the next step counts on from that reading.
    const double reading = pImpl_->scaled_.time();
    pImpl_->clamped_.setLastReading(reading);
    // With a reading of 50 and t = 20 the offset is 30, so a later reading of 50.5 gives 20.5.
    pImpl_->offset_.offset(reading - t);
    pImpl_->cached_.store(t);
}

void SimTime::update()
{
    pImpl_->advance();
}

void SimTime::synchronise()
{
    // The clamp is brought up to the present before its time is taken as the offset. Time then
    // restarts at about 0, and the advance stores that before it is published.
    pImpl_->clamped_.setLastReading(pImpl_->scaled_.time());
    pImpl_->offset_.offset(pImpl_->clamped_.time());
    pImpl_->advance();
    publish();
}

void SimTime::pause()
{
    // The advance after the pause stores the time at which the clock now stands, so time() is
    // right without waiting for the next update.
    pImpl_->pausable_.pause();
    pImpl_->advance();
}

void SimTime::resume()
{
    pImpl_->pausable_.resume();
    pImpl_->advance();
}

bool SimTime::isPaused() const
{
    return pImpl_->pausable_.isPaused();
}

double SimTime::rate() const
{
    return pImpl_->scaled_.rate();
}

void SimTime::rate(double rate)
{
    pImpl_->scaled_.rate(rate);
}

double SimTime::maxFrameTime() const
{
    return pImpl_->clamped_.maxStep();
}

void SimTime::maxFrameTime(double seconds)
{
    pImpl_->clamped_.maxStep(seconds);
}

void SimTime::publish() const
{
    // The sound manager starts what fell due at the old world time before the time moves on.
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().update();
    W4dManager::instance().setTime(time());
}

void perWrite(PerOstream& out, const SimTime& clock)
{
    out << static_cast<const SimTimeImpl*>(clock.pImpl_);
    Persistence& persistence = Persistence::instance();
    // Raw mode is on for the one double only. The read has to switch it at the same places, or the
    // two would disagree about the form of the value.
    persistence.setRawMode(out, true);
    out << clock.time();
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, SimTime& clock)
{
    delete clock.pImpl_;
    // Set null at once, so that a read that brings no object leaves null for the test below and
    // not the address of the deleted chain.
    clock.pImpl_ = nullptr;
    perReadOwnedPointer(in, clock.pImpl_);
    // A chain made by the read stands over the device clock. A clock built over another source
    // needs a new chain over its own, and so does one whose read brought none.
    if (!clock.pImpl_ || clock.pClock_ != &DevTime::instance())
    {
        delete clock.pImpl_;
        clock.pImpl_ = new SimTimeImpl(*clock.pClock_);
    }
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    double t = 0.0;
    in >> t;
    persistence.setRawMode(in, false);
    // Sets the fresh chain to the saved time and publishes it, so the world time follows the load
    // at once.
    clock.time(t);
}

std::ostream& operator<<(std::ostream& out, const SimTime& clock)
{
    return out << "SimTime " << clock.time() << (clock.isPaused() ? " paused" : " running") << " rate "
               << clock.rate() << " max frame time " << clock.maxFrameTime() << '\n';
}
