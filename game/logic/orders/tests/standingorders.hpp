#pragma once
// The world of the use, move-and-turn and eat-corpse tests: the standing actors' world on the demo
// level (props, the "chapel" usable without replacement) with mobile actors made by the maker, and
// a loop stepping navigation and the actors' due updates.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/standingfixture.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace ordtest
{
class StandingOrdersTest : public acttest::StandingWorldTest
{
protected:
    VLLogMobileActor* mobile(const std::string& className, VLPhysRace race, float x, float y,
                             VLLogActor::ActorType type = VLLogActor::CREATURE)
    {
        VLLogMobileActor* pActor = nullptr;
        VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), className,
                                           MexTransform3d(MexPoint3d(x, y, groundAt(x, y))), 30, type, &pActor);
        EXPECT_NE(pActor, nullptr) << className;
        return pActor;
    }

    // Steps navigation and the actors' due updates at 20 frames a second until the time.
    void runUntil(std::initializer_list<SimActor*> actors, double until)
    {
        NavManager& space = VLLogScenario::instance().navigation();
        while (now_ < until)
        {
            now_ += 0.05;
            at(now_);
            space.update();
            for (SimActor* pActor : actors)
                if (!pActor->isDead() && pActor->nextUpdateTime() <= now_)
                    pActor->setNextUpdateTime(now_ + pActor->update(0.0, 0));
        }
    }

    static float distance2d(const VLLogActor& actor, float x, float y)
    {
        const MexPoint3d at = actor.globalTransform().position();
        return std::hypot(at.x() - x, at.y() - y);
    }

    double now_ = 10.0;
};
} // namespace ordtest
