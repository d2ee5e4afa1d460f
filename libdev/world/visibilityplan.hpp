#pragma once
// W4dVisibilityPlan: an entity switched on and off at given times from the plan's start.

#include "containers/vector.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;

class W4dVisibilityPlan
{
public:
    // No switches, duration 0.
    explicit W4dVisibilityPlan(bool initiallyVisible);
    explicit W4dVisibilityPlan(PerConstructor);
    W4dVisibilityPlan(const W4dVisibilityPlan&) = delete;
    W4dVisibilityPlan& operator=(const W4dVisibilityPlan&) = delete;
    ~W4dVisibilityPlan();

    // A switch from that time on; the duration becomes that time.
    void add(bool visible, const double& time);
    // A switch takes effect at exactly its time.
    bool visible(const double& localTime) const;
    const double& duration() const { return duration_; }

    static const char* perClassName() { return "W4dVisibilityPlan"; }
    friend void perWrite(PerOstream&, const W4dVisibilityPlan&);
    friend void perRead(PerIstream&, W4dVisibilityPlan&);
    friend std::ostream& operator<<(std::ostream&, const W4dVisibilityPlan&);

private:
    ctl_vector<double> times_;
    // One more than the times: element 0 is the initial visibility.
    ctl_vector<bool> visible_;
    double duration_ = 0.0;
};
