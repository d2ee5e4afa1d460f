#pragma once
// VLLogHuntEnemyAIState: the computer wizard hunts the best enemy near it. With no target it
// searches rings of 20 out from its search radius, at most 100 further in one step, keeping the
// radius grown while nothing is found; the target is the first enemy wizard, else the enemy of
// the highest military value. A target in sight of the race is followed, one out of sight is
// walked to where it stands. A target that goes away or changes race is dropped at once. It may
// move by itself.

#include "game/logic/orders/wizardaistate.hpp"

#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;

class VLLogHuntEnemyAIState : public VLLogProfileAIStateI, private W4dObserver
{
public:
    enum HuntState : std::int32_t
    {
        ACQUIRE_TARGET = 0,
        HUNTING_TARGET_IN_LOS = 1,
        HUNTING_TARGET_WITHOUT_LOS = 2
    };

    VLLogHuntEnemyAIState(VLLogWizard& wizard, const string& aiStateName, const VLPhysAIStateDefinition& definition);
    // Stops observing a remaining target.
    ~VLLogHuntEnemyAIState() override;

    bool allowsWizardToMove() const override { return true; }
    // "HuntEnemy.", "State : " with the hunt state's name, " Target: " with the target's class
    // name or "None", " " and its position (0, 0, 0 without), then the profile state's print.
    void print(std::ostream& out) const override;

    HuntState huntState() const { return huntState_; }
    // Null while acquiring.
    VLLogActor* target() const { return pTarget_; }
    float searchRadius() const { return searchRadius_; }

protected:
    void doThink() override;

private:
    // The target going away (event 0) or changing race (event 1, data 7) is dropped.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void acquireTarget();
    // An idle wizard off places of power (or one that summoned) gets the order, replacing.
    void chase(bool inSight);
    void dropTarget();

    HuntState huntState_ = ACQUIRE_TARGET;
    VLLogActor* pTarget_ = nullptr;
    float searchRadius_;
};
