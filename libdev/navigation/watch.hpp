#pragma once
// NavWatch: a condition that a mobile actor's body polls at an interval while it is installed
// (weapon selection is one). The body records when it last checked.

#include <iosfwd>

class NavMobileActor;

class NavWatch
{
public:
    NavWatch() = default;
    virtual ~NavWatch();

    NavWatch(const NavWatch&) = delete;
    NavWatch& operator=(const NavWatch&) = delete;

    virtual bool check(NavMobileActor& actor) = 0;

    // Seconds between checks.
    double interval() const { return interval_; }
    void setInterval(double seconds) { interval_ = seconds; }
    // World time of the last check; -1 before the first.
    double lastCheck() const { return lastCheck_; }
    void lastCheck(double worldTime) { lastCheck_ = worldTime; }

private:
    double interval_ = 1.0;
    double lastCheck_ = -1.0;
};

std::ostream& operator<<(std::ostream& out, const NavWatch& watch);
