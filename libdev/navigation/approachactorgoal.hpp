#pragma once
// NavApproachActorGoal: keeps a weapon's holder within its distance band from a mobile actor
// target through a follow destination: closer when too far or blocked, away when too close,
// turned to face when not aimed, and still otherwise. Reversals from closing in to backing off
// are limited to two until the target has moved more than four of its clearances. A target that
// attacks the holder and cannot be outrun is chased out to an escape distance when backing off.

#include "navigation/approachgoal.hpp"
#include "navigation/mobileactor.hpp"

#include <cstdint>
#include <iosfwd>

class NavFollowActor;

class NavApproachActorGoal : public NavApproachGoal
{
public:
    enum Mode : std::int32_t
    {
        APPROACH_HOLD = 0,
        APPROACH_CLOSE_IN = 1,
        APPROACH_BACK_OFF = 2
    };

    struct Band
    {
        float minimum;
        float maximum;
    };

    // The holder and the target outlive the goal.
    NavApproachActorGoal(NavMobileActor& holder, NavMobileActor& target, float minRange, float range,
                         double facingCosine);
    ~NavApproachActorGoal() override;

    // False when too close to a target that attacks the holder and cannot be caught, and on a
    // third reversal.
    bool update(NavAttackResult result) override;

    // Handed to the follow destination at each update.
    void setHeightBand(float offset, float upper, float lower);
    // The follow steers against where the target will be when the shot arrives.
    void setPrediction(double lookaheadTime, float projectileSpeed);

    // The gaps to keep for the mode: between the bands of 0.9 and 0.1 of the ranges, closing in or
    // backing off by a tenth of the band (to the escape distance when chasing), or holding where
    // the gap stands.
    static Band distanceBand(float minRange, float range, float gap, Mode mode, bool chase, float escape);

    Mode mode() const { return static_cast<Mode>(mode_); }
    std::uint32_t reversals() const { return reversals_; }
    NavFollowActor& follow() const { return *pFollow_; }

private:
    NavMobileActor* pHolder_;
    NavMobileActor* pTarget_;
    float minRange_;
    float range_;
    float lastTargetX_;
    float lastTargetY_;
    double facingCosine_;
    float heightUpper_ = 0.0f;
    float heightLower_ = 0.0f;
    float heightOffset_ = 0.0f;
    NavFollowActor* pFollow_;
    NavMobileActor::Destination follow_;
    std::uint32_t reversals_ = 0;
    std::int32_t mode_ = APPROACH_HOLD;
    bool heightBand_ = false;
};

std::ostream& operator<<(std::ostream& out, const NavApproachActorGoal& goal);
