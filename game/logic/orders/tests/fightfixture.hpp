#pragma once
// The orders' fighting world: the mobile actors' world with the waypoint models, in which the
// clocks step at 20 frames a second with the navigation space, the due events (weapon strikes,
// forced updates) and every live actor's due update, and dead actors are deleted at the end of
// each frame as the kernel's cycle does.

#include "game/logic/actors/actorcallback.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/point2d.hpp"
#include "navigation/manager.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ordtest
{
// An actor callback that does nothing: while attached, the actor is held out of fights.
class Watcher : public VLLogActorCallback
{
public:
    void actorAdded(VLLogActor*) override {}
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogActor*, VLLogActor*) override {}
};

class FightWorldTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(
            SysPathName((testsupport::demoDir() / "models/waypoints.enf").string()), true);
        at(now_);
    }

    VLLogMobileActor* mobile(const char* className, float x, float y, VLPhysRace race = RACE_1)
    {
        VLLogMobileActor* pActor = makeMobile(className, x, y, race);
        if (pActor)
            ids_.push_back(pActor->clientData());
        return pActor;
    }

    // One frame of 0.05 s.
    void step()
    {
        now_ += 0.05;
        at(now_);
        SimManager& kernel = SimManager::instance();
        kernel.executeDueEvents();
        VLLogScenario::instance().navigation().update();
        const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        for (std::uint32_t id : ids_)
        {
            if (!scenario.hasActor(id))
                continue;
            VLLogActor& actor = scenario.actor(id);
            if (!actor.isDead() && actor.nextUpdateTime() <= now_)
                actor.setNextUpdateTime(now_ + actor.update(0.0, 0));
        }
        kernel.deleteDeadActors();
    }

    // Frames until the time, or until the condition holds; whether it held.
    bool runUntil(double until, const std::function<bool()>& done = {})
    {
        while (now_ < until)
        {
            step();
            if (done && done())
                return true;
        }
        return false;
    }

    bool alive(std::uint32_t id) const
    {
        const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        return scenario.hasActor(id) && !scenario.actor(id).isDead();
    }

    static float distance2d(const VLLogActor& a, const VLLogActor& b)
    {
        MexPoint2d p;
        MexPoint2d q;
        a.VLLogActor::position2d(&p);
        b.VLLogActor::position2d(&q);
        return std::hypot(p.x() - q.x(), p.y() - q.y());
    }

    double now_ = 10.0;
    std::vector<std::uint32_t> ids_;
};
} // namespace ordtest
