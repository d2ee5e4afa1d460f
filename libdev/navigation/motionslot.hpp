#pragma once
// NavMotionSlot: a mobile actor's current motion (a counted destination) and, while the actor
// turns in place, its turn intention: the signed size of the turn as it began and the signed
// angle still to turn.

#include "navigation/destination.hpp"

#include "containers/countedptr.hpp"

#include <iosfwd>
#include <memory>

struct NavTurnIntention
{
    // Radians; the sign is the turning side.
    float total;
    float remaining;
};

class NavMotionSlot
{
public:
    using Motion = CtlCountedPtr<NavDestination>;

    NavMotionSlot() = default;
    ~NavMotionSlot();

    NavMotionSlot(const NavMotionSlot&) = delete;
    NavMotionSlot& operator=(const NavMotionSlot&) = delete;

    bool hasMotion() const { return motion_.isSet(); }
    const Motion& motion() const { return motion_; }
    void setMotion(const Motion& motion) { motion_ = motion; }
    void releaseMotion() { motion_.reset(); }

    // T is the signed angle to the wanted direction before this step's turn, R the angle left
    // after it. A change of side or a growing remaining angle starts a new turn.
    void updateTurn(float T, float R);
    void clearTurn() { pTurn_.reset(); }
    // Null while the actor is not turning in place.
    const NavTurnIntention* turn() const { return pTurn_.get(); }

    void print(std::ostream& out) const;

private:
    Motion motion_;
    std::unique_ptr<NavTurnIntention> pTurn_;
};

std::ostream& operator<<(std::ostream& out, const NavMotionSlot& slot);
