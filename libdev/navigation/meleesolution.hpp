#pragma once
// The close-combat firing checks: the reach of the weapon from where its holder stands, the
// height band when it has one, then the facing. Their line of fire is the check itself, clear
// where the target is in reach.
// NavMountMeleeSolution: a weapon on a holder entity, with an extra reach; it faces along the
// holder's x axis.
// NavActorMeleeSolution: a mobile actor's own attack, reaching its clearance further; it faces
// along the actor's heading, and when it flies it cannot reach a target under cover.

#include "navigation/firingsolution.hpp"
#include "navigation/meleereach.hpp"

#include "containers/countedptr.hpp"

class NavMobileActor;
class W4dEntity;

class NavMountMeleeSolution : public NavFiringSolution
{
public:
    using Reach = CtlCountedPtr<NavMeleeReach>;

    // The holder outlives the solution.
    NavMountMeleeSolution(W4dEntity* pHolder, float extraReach, const Reach& reach);

    NavAttackResult check() override;
    NavAttackResult checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint) override;

    const Reach& reach() const { return reach_; }
    float extraReach() const { return extraReach_; }

private:
    W4dEntity* pHolder_;
    float extraReach_;
    Reach reach_;
};

class NavActorMeleeSolution : public NavFiringSolution
{
public:
    using Reach = CtlCountedPtr<NavMeleeReach>;

    // The attacker outlives the solution.
    NavActorMeleeSolution(NavMobileActor& attacker, const Reach& reach);

    NavAttackResult check() override;
    NavAttackResult checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint) override;

    const Reach& reach() const { return reach_; }

private:
    NavMobileActor* pAttacker_;
    Reach reach_;
};
