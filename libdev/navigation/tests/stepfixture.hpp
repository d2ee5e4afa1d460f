#pragma once
// Mobile actors stepped frame by frame on flat ground: the world clock is set before each update
// (the simulation manager, made first, would otherwise set it when it is made).

#include "navigation/tests/actorfixture.hpp"

#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactorobserver.hpp"

#include "simulation/manager.hpp"
#include "world/manager.hpp"

#include <string>
#include <vector>

namespace navtest
{
inline std::unique_ptr<NavManager> flatSpace(bool networkGame = false)
{
    SimManager::instance();
    return std::make_unique<NavManager>(new FlatTerrain, new SeeAll, 10.0f, networkGame);
}

struct StepWorld : ActorWorld
{
    explicit StepWorld(bool networkGame = false) : ActorWorld(flatSpace(networkGame))
    {
        W4dManager::instance().setTime(0.0);
    }

    void frame(double t)
    {
        W4dManager::instance().setTime(t);
        pSpace->update();
    }

    // Gives the actor a walk to the point and returns it.
    NavExplicitDestination& walkTo(NavMobileActor& actor, float x, float y, std::int32_t recheck = 0)
    {
        auto* pGoal = new NavExplicitDestination(&actor, MexPoint3d(x, y, 0.0f), recheck);
        actor.setDestination(NavMobileActor::Destination(pGoal));
        return *pGoal;
    }
};

// Every notice a body gives, in order.
struct NoticeLog : NavMobileActorObserver
{
    void actorDeleted(NavMobileActor&) override { notices.push_back("deleted"); }
    void arrived(NavMobileActor&) override { notices.push_back("arrived"); }
    void failed(NavMobileActor&) override { notices.push_back("failed"); }
    void checkSucceeded(NavMobileActor&) override { notices.push_back("check"); }
    void destinationChanged(NavMobileActor&, const CtlCountedPtr<NavDestination>&) override
    {
        notices.push_back("destination");
    }
    void stopped(NavMobileActor&) override { notices.push_back("stopped"); }

    std::vector<std::string> notices;
};
} // namespace navtest
