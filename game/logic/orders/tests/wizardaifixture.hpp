#pragma once
// The computer wizard's world: the wizards' world on the demo level, with the clock held at 10 s,
// race 1 at war with race 2, food and mana sprites laid on the ground by the actor maker, and
// helpers that read a queue's orders.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/operation.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/tests/wizardfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <cstddef>
#include <string>
#include <utility>

class VLLogFoodObject;
class VLLogManaSprite;

namespace aitest
{
class WizardAITest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        now_ = 10.0;
        at(now_);
    }
    void TearDown() override
    {
        VLLogScenarioImpl::instance().gameData().setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
        WizardWorldTest::TearDown();
    }

    static MexTransform3d ground(float x, float y) { return MexTransform3d(MexPoint3d(x, y, groundAt(x, y))); }
    static VLLogFoodObject* food(float x, float y) { return VLLogActorMaker::createFood("apple", ground(x, y)); }
    static VLLogManaSprite* manaSprite(float x, float y)
    {
        return VLLogActorMaker::createManaSprite(ground(x, y), true, true);
    }
    // A wizard of law for race 1 (or the race given), hurt by the damage.
    VLLogWizard* wizard(float x, float y, std::int32_t damage = 0, VLPhysRace race = RACE_1)
    {
        VLLogWizard* pWizard = makeWizard("wizard_law", x, y, race);
        if (pWizard && damage)
            pWizard->setHitPoints(pWizard->maxHitPoints() - damage, true);
        return pWizard;
    }
    static void setGameType(VLLogGameType type) { VLLogScenarioImpl::instance().gameData().setGameType(type); }

    // The front order's class and the number of orders: "" and 0 for none.
    static std::pair<std::string, std::size_t> orders(const VLLogActor& actor)
    {
        const VLLogIStrategyQueue& queue = actor.strategyQueue();
        return {queue.isEmpty() ? std::string() : std::string(queue.front()->className()), queue.size()};
    }

    void advance(double seconds)
    {
        now_ += seconds;
        at(now_);
    }

    double now_ = 10.0;
};
} // namespace aitest
