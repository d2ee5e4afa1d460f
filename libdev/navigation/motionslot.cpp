/*
 * Tracks an actor's turn in place, telling a turn that continues from a new one, and prints it
 * with the motion.
 */
#include "navigation/motionslot.hpp"

#include <ostream>

NavMotionSlot::~NavMotionSlot()
{
    // The turn intention goes first, then the motion is released.
    pTurn_.reset();
    motion_.reset();
}

void NavMotionSlot::updateTurn(float T, float R)
{
    if (!pTurn_)
    {
        pTurn_ = std::make_unique<NavTurnIntention>(NavTurnIntention{T, R});
        return;
    }
    // With total 1.0 and remaining 0.4, a step of T 0.4 and R 0.2 continues the turn and keeps the
    // total; R 0.6, or a negative T, makes T the new total.
    const bool newTurn = T < 0.0f ? (pTurn_->total >= 0.0f || R < pTurn_->remaining)
                                  : (pTurn_->total < 0.0f || R > pTurn_->remaining);
    if (newTurn)
        pTurn_->total = T;
    pTurn_->remaining = R;
}

void NavMotionSlot::print(std::ostream& out) const
{
    if (motion_.isSet())
        motion_->print(out);
    if (pTurn_)
        out << "Turn intentions: remaining " << static_cast<double>(pTurn_->remaining) << " total "
            << static_cast<double>(pTurn_->total) << '\n';
}

std::ostream& operator<<(std::ostream& out, const NavMotionSlot& slot)
{
    slot.print(out);
    return out;
}
