/*
 * Turns firing-check results into distance limits for one follow destination that lives as long as
 * the goal. update measures the gap between the two bodies, picks a mode from the result, and lets
 * distanceBand translate mode and gap into limits. The mode and the turning flag of the previous
 * update influence the next one, so updates must arrive in sequence.
 */
#include "navigation/approachactorgoal.hpp"

#include "navigation/followactor.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"

#include <algorithm>
#include <ostream>
#include <cmath>

// pFollow_ is declared before follow_, which is initialised from it; swapping the members would
// hand over an unset pointer.
NavApproachActorGoal::NavApproachActorGoal(NavMobileActor& holder, NavMobileActor& target, float minRange,
                                           float range, double facingCosine)
    : pHolder_(&holder), pTarget_(&target), minRange_(minRange), range_(range),
      lastTargetX_(target.position().x()), lastTargetY_(target.position().y()), facingCosine_(facingCosine),
      pFollow_(new NavFollowActor(&holder, &target, 0.0f, 0.9f * range)), follow_(pFollow_)
{
    pFollow_->setTurnToFace(false);
    pFollow_->setFacingCosine(facingCosine_);
}

NavApproachActorGoal::~NavApproachActorGoal() = default;

void NavApproachActorGoal::setHeightBand(float offset, float upper, float lower)
{
    heightOffset_ = offset;
    heightUpper_ = upper;
    heightLower_ = lower;
    heightBand_ = true;
}

void NavApproachActorGoal::setPrediction(double lookaheadTime, float projectileSpeed)
{
    pFollow_->setPrediction(lookaheadTime, projectileSpeed);
}

NavApproachActorGoal::Band NavApproachActorGoal::distanceBand(float minRange, float range, float gap, Mode mode,
                                                              bool chase, float escape)
{
    // With ranges 10 and 110, upper is 100, lower 20, step 8 and fine 0.8. Closing in from a gap
    // of 150 gives 20 to 100, from 90 gives 20 to 82, and from 25 gives 9 to 17. Backing off from
    // 5 gives 20 to 100, and from 30 gives 38 to 100.
    const float upper = 0.1f * minRange + 0.9f * range;
    // Without a minimum range there is nothing to back away from, so the lower limit is 0 and not
    // a tenth of the range.
    const float lower = minRange == 0.0f ? 0.0f : 0.9f * minRange + 0.1f * range;
    const float step = (upper - lower) / 10.0f;
    const float fine = step / 10.0f;
    Band band{lower, upper};
    switch (mode)
    {
    case APPROACH_HOLD:
        band.minimum = std::min(lower, gap);
        band.maximum = std::max(upper, gap);
        break;
    case APPROACH_CLOSE_IN:
        // Once the gap is no more than fine above upper, the limit moves a step below the gap
        // itself, so the holder still has to come closer.
        band.maximum = gap > upper + fine ? upper : std::max(gap - step, fine);
        band.minimum = band.maximum - step > lower ? lower : std::max(band.maximum - step, 0.0f);
        break;
    case APPROACH_BACK_OFF:
    {
        const float base = chase ? escape : (lower - fine > gap ? lower : gap + step);
        band.minimum = base;
        band.maximum = std::max(base + step, upper);
        break;
    }
    }
    return band;
}

bool NavApproachActorGoal::update(NavAttackResult result)
{
    const NavMobileActorImpl& holder = pHolder_->impl();
    const NavMobileActorImpl& target = pTarget_->impl();
    const float c = target.clearance();
    const MexPoint3d& at = target.position();
    const float movedX = at.x() - lastTargetX_;
    const float movedY = at.y() - lastTargetY_;
    // Compares squares: 16c² is (4c)², so with a clearance of 0.5 the target must move more than
    // 2. The reference point then moves along, and slower drift adds up until it passes that
    // distance.
    if (movedX * movedX + movedY * movedY > 16.0f * c * c)
    {
        lastTargetX_ = at.x();
        lastTargetY_ = at.y();
        reversals_ = 0;
    }

    const MexPoint3d& from = holder.position();
    const float dx = at.x() - from.x();
    const float dy = at.y() - from.y();
    // Measured between the edges of the two bodies, not their centres; it is negative when they
    // overlap.
    const float gap = std::sqrt(dx * dx + dy * dy) - holder.clearance() - c;

    const bool engaged =
        minRange_ > 0.0f && target.hasIgnoredSubject() && target.ignoredSubject() == holder.logicObject();
    bool catchable = false;
    float escape = 0.0f;
    if (engaged)
    {
        catchable = target.speed() < holder.space()->rangeChaseEscapeFactor() * holder.speed();
        // Nine tenths of the way from the minimum range to the upper limit of distanceBand: ranges
        // 10 and 110 give 91.
        escape = 0.81f * range_ + 0.19f * minRange_;
    }

    Mode mode = APPROACH_HOLD;
    bool turnToFace = false;
    switch (result)
    {
    case ATTACK_TOO_FAR:
    case ATTACK_BLOCKED:
    case ATTACK_BLOCKED_BY_OBJECT:
    case ATTACK_BLOCKED_BY_ACTOR:
        mode = APPROACH_CLOSE_IN;
        break;
    case ATTACK_TOO_CLOSE:
        if (engaged && !catchable)
            return false;
        mode = APPROACH_BACK_OFF;
        break;
    case ATTACK_TOO_HIGH:
    case ATTACK_TOO_LOW:
        // With a height band the follow destination deals with the height, so the distance can
        // stay; without one, coming closer is the remaining answer.
        mode = heightBand_ ? APPROACH_HOLD : APPROACH_CLOSE_IN;
        break;
    case ATTACK_NOT_AIMED:
        // turnToFace() still holds the previous update's choice here. Once the holder has begun
        // turning, it goes on turning and does not return to backing off while the result stays
        // not aimed.
        if (engaged && catchable && gap < escape && !pFollow_->turnToFace())
            mode = APPROACH_BACK_OFF;
        else
            turnToFace = true;
        break;
    case ATTACK_IN_REACH:
    case ATTACK_CLEAR:
        break;
    }

    // Counts only a direct change from closing in to backing off; an update that holds in between
    // breaks the sequence. Refusing leaves mode_ as it was.
    if (mode_ == APPROACH_CLOSE_IN && mode == APPROACH_BACK_OFF)
    {
        if (reversals_ >= 2)
            return false;
        ++reversals_;
    }
    mode_ = mode;

    const bool chase = engaged && catchable && mode == APPROACH_BACK_OFF;
    const Band band = distanceBand(minRange_, range_, gap, mode, chase, escape);
    pFollow_->setDistances(band.minimum, band.maximum);
    pFollow_->setTurnToFace(turnToFace);
    if (heightBand_)
        pFollow_->setHeightBand(heightOffset_, heightUpper_, heightLower_);
    else
        pFollow_->clearHeightBand();

    // The follow is changed in place, so it is set again only when the holder has no destination
    // or another one.
    const NavMobileActor::Destination& current = holder.destination();
    if (!current.isSet() || &*current != pFollow_)
        pHolder_->setDestination(follow_);
    return true;
}

std::ostream& operator<<(std::ostream& out, const NavApproachActorGoal& goal)
{
    // Indexed by the mode, so the order must match the values of Mode.
    static const char* const modes[] = {"hold", "close in", "back off"};
    return out << "NavApproachActorGoal " << modes[goal.mode()] << " reversals " << goal.reversals() << " "
               << static_cast<const NavDestination&>(goal.follow());
}
