/*
 * Keeps a timed on/off plan as two parallel lists, the switch times and the flags. The initial
 * flag stands in front, so flag i + 1 belongs to time i. add appends to both and visible scans
 * them.
 */
#include "world/visibilityplan.hpp"

#include "base/debugprint.hpp"
#include "persistence/vector.hpp"

#include <ostream>

W4dVisibilityPlan::W4dVisibilityPlan(bool initiallyVisible)
{
    times_.reserve(5);
    visible_.reserve(5);
    visible_.push_back(initiallyVisible);
}

W4dVisibilityPlan::W4dVisibilityPlan(PerConstructor)
{
}

W4dVisibilityPlan::~W4dVisibilityPlan() = default;

void W4dVisibilityPlan::add(bool visible, const double& time)
{
    times_.push_back(time);
    visible_.push_back(visible);
    duration_ = time;
}

bool W4dVisibilityPlan::visible(const double& localTime) const
{
    // A plan read back from a damaged file may lack its initial flag.
    bool result = visible_.empty() ? true : visible_[0];
    // The scan stops at the first later time, so switches have to be added in ascending order.
    // With times 2 and 5 and flags true, false, true, a local time of 2 gives false and 5 gives
    // true.
    for (std::size_t i = 0; i < times_.size() && times_[i] <= localTime; ++i)
        if (i + 1 < visible_.size())
            result = visible_[i + 1];
    return result;
}

void perWrite(PerOstream& out, const W4dVisibilityPlan& plan)
{
    // perRead takes the members back in this order, so the two must change together.
    out << plan.times_;
    out << plan.visible_;
    out << plan.duration_;
}

void perRead(PerIstream& in, W4dVisibilityPlan& plan)
{
    in >> plan.times_;
    in >> plan.visible_;
    in >> plan.duration_;
}

std::ostream& operator<<(std::ostream& out, const W4dVisibilityPlan& plan)
{
    baseWriteDebugStart(out, "W4dVisibilityPlan", &plan);
    out << "initially " << (plan.visible_.empty() || plan.visible_[0]) << '\n';
    for (std::size_t i = 0; i < plan.times_.size() && i + 1 < plan.visible_.size(); ++i)
        out << plan.times_[i] << ' ' << plan.visible_[i + 1] << '\n';
    baseWriteDebugEnd(out, "W4dVisibilityPlan", &plan);
    return out;
}
