#pragma once
// NavProjectileOwner: fires a projectile and hears how its flight ended. The game's projectiles
// derive from it. Firing makes the projectile's entity from its model in the domain under the
// muzzle, gives it the solution's launch plan and a ballistic body that tests its flight. A
// muzzle outside every domain fires nothing: the owner keeps no body and no entity, and since
// the space never hears of it, its creator deletes it at once.

#include "navigation/racefilter.hpp"

#include "containers/countedptr.hpp"

#include <iosfwd>

class MexTransform3d;
class NavBallisticBody;
class NavManager;
class NavProjectileSolution;
class W4dEntity;

class NavProjectileOwner
{
public:
    NavProjectileOwner(NavManager& space, const W4dEntity& model, NavProjectileSolution& solution);
    // Deletes the body, and with it the entity while the body owns it.
    virtual ~NavProjectileOwner();

    NavProjectileOwner(const NavProjectileOwner&) = delete;
    NavProjectileOwner& operator=(const NavProjectileOwner&) = delete;

    // Each answers how many seconds the entity stays where it stopped; 0 removes it at once.
    virtual double landed(const MexTransform3d& final);
    virtual double hitGround(const MexTransform3d& final);
    virtual double hitObject(const MexTransform3d& final, W4dEntity* pMet);

    // The body's actor test skips what the filter matches.
    void setFilter(const CtlCountedPtr<NavRaceFilter>& filter);

    bool hasBody() const { return pBody_ != nullptr; }
    // Null without a body.
    NavBallisticBody* body() const { return pBody_; }
    W4dEntity* entity() const;

private:
    NavBallisticBody* pBody_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const NavProjectileOwner& owner);
