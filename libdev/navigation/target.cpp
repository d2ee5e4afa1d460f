/*
 * Turns a target's own aim point into world space and runs its predictions through scope objects.
 * The prediction's time and stamp live in the target, not in the scope, so a new scope can tell
 * whether the active prediction still holds.
 */
#include "navigation/target.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/manager.hpp"

#include <ostream>

NavTarget::~NavTarget() = default;

MexPoint3d NavTarget::aimPoint() const
{
    MexPoint3d point = aimOffset();
    transform().transform(point);
    return point;
}

NavTargetPrediction::NavTargetPrediction(NavTarget& target, double seconds) : target_(target)
{
    if (seconds != 0.0)
    {
        const double now = W4dManager::instance().time();
        // With 1.5 s asked at world time 20, asking for 1.5 s again at 20 keeps the prediction; at
        // 20.1 it begins anew, with no endPrediction between.
        if (seconds != target.predictionTime_ || now != target.predictionStamp_)
        {
            target.beginPrediction(seconds);
            target.predictionTime_ = seconds;
            target.predictionStamp_ = now;
        }
    }
    else if (target.predictionTime_ != 0.0)
    {
        target.endPrediction();
        target.predictionTime_ = 0.0;
    }
}

NavTargetPrediction::~NavTargetPrediction()
{
    if (target_.predictionTime_ != 0.0)
    {
        target_.endPrediction();
        target_.predictionTime_ = 0.0;
    }
}

std::ostream& operator<<(std::ostream& out, const NavTarget& target)
{
    out << "NavTarget subject " << target.subject() << " at " << target.transform().position();
    if (target.predictionTime() != 0.0)
        out << " predicted " << target.predictionTime() << " s ahead";
    return out;
}
