// The steps the computer wizard's states share, on the demo level: who fetches an object and how,
// the fetch clocks, the ring search for an enemy, the order of the zones a wizard short of mana
// makes for, and the escape points.

#include "game/logic/orders/aistatesteps.hpp"

#include "game/logic/orders/tests/wizardaifixture.hpp"

#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/strategiczone.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "terrain/levelingame.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Orders = std::pair<std::string, std::size_t>;
// The first part is the name of the front order, the second the length of the queue, so one
// comparison shows both what the actor does now and whether anything waits behind it.
const Orders NONE{"", 0};
// A stand-still behind the pick-up.
const Orders PICK_UP_THEN_STAND{"VLLogPickUpObjectOperation", 2};

// The steps under test leave their result in an actor's queue, in a clock or radius passed by
// reference, or in the returned value. The tests call them directly and read the queues back
// through orders().
class AIStateStepsTest : public aitest::WizardAITest
{
protected:
    // The wizard's handle of "teleport"; null when it does not know it.
    static VLLogSpell* teleportOf(const VLLogWizard& wizard)
    {
        // The store turns the name into an index and the wizard is asked by that index. A spell
        // missing from the store also gives null, so a test that needs the spell must assert the
        // result first.
        const VLPhysSpellData* pData = VLPhysSpellDataStore::instance().spellData("teleport");
        return pData ? wizard.spell(pData->index()) : nullptr;
    }
};
} // namespace

// With null for the teleport spell, walking is the one way left. The answer false does not mean
// that nothing was ordered, since true stands for a cast teleport; the queue has to be read to
// tell the two cases apart.
TEST_F(AIStateStepsTest, AnIdleWizardWalksToAnObjectWithinTwiceTheRadiusAndStandsStillAfter)
{
    // Radius 4: (2 * 4)^2 = 64; the wizard fetches at 7 (49) and not at 9 (81).
    struct Case
    {
        float distance;
        Orders expected;
    };
    for (const Case& c : {Case{7.0f, PICK_UP_THEN_STAND}, Case{9.0f, NONE}})
    {
        // Wizard and food share x = 1, so the gap in y is the whole distance: for 7 the wizard
        // stands at y = 9 and the food at y = 2.
        VLLogWizard* pWizard = wizard(1.0f, 2.0f + c.distance, 10);
        ASSERT_NE(pWizard, nullptr);
        ASSERT_EQ(teleportOf(*pWizard), nullptr) << "the start portmanteau has no teleport";
        VLLogFoodObject* pFood = food(1.0f, 2.0f);
        EXPECT_FALSE(VLLogAIStateSteps::tryPickUp(*pWizard, nullptr, FOOD, 4.0f, false));
        EXPECT_EQ(orders(*pWizard), c.expected) << c.distance;
        // The pick-up order refers to the food, so the queue is emptied before the food leaves the
        // world.
        pWizard->strategyQueue().clear();
        pFood->removeFromWorld();
    }
}

TEST_F(AIStateStepsTest, ACreatureOfTheRaceNearTheObjectFetchesItEvenWhileTheWizardIsBusy)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f, 10);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 7.0f, 8.0f);
    // This goblin is nearer to the food, at a squared distance of 2.25 + 0.25 = 2.5 against 1 + 4
    // = 5 for the other, but of another race. A choice by nearness alone would leave pGoblin
    // without an order.
    makeMobile("goblin", 7.5f, 6.5f, RACE_2);
    food(6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_NE(pGoblin, nullptr);
    const MexPoint3d away(3.0f, 8.0f, groundAt(3.0f, 8.0f));
    // The wizard is 4 and 4 away from the food, a squared distance of 32 under the limit of 64 for
    // radius 4. Distance therefore does not rule it out, and the unchanged move order below means
    // something.
    pWizard->giveOrder(new VLLogMoveToOperation(pWizard, away, false, -1.0f), 0);
    ASSERT_FALSE(pWizard->isIdle());

    EXPECT_FALSE(VLLogAIStateSteps::tryPickUp(*pWizard, nullptr, FOOD, 4.0f, false));
    // Just the front order is compared here, so the test leaves open what is queued behind the
    // goblin's pick-up.
    EXPECT_EQ(orders(*pGoblin).first, "VLLogPickUpObjectOperation");
    EXPECT_EQ(orders(*pWizard), (Orders{"VLLogMoveToOperation", 1}));

    // Out of the goblin's reach, and the wizard busy: nobody goes.
    pGoblin->strategyQueue().clear();
    VLLogWizard* pOther = wizard(15.0f, 2.0f, 10, RACE_2);
    food(16.0f, 2.0f);
    ASSERT_NE(pOther, nullptr);
    pOther->giveOrder(new VLLogMoveToOperation(pOther, MexPoint3d(15.0f, 8.0f, groundAt(15.0f, 8.0f)), false, -1.0f), 0);
    ASSERT_FALSE(pOther->isIdle());
    // The food lies 1 away from this wizard, far inside the radius of 12.5, so it is the move
    // order that keeps it from going.
    EXPECT_FALSE(VLLogAIStateSteps::tryPickUp(*pOther, nullptr, FOOD, 12.5f, false));
    EXPECT_EQ(orders(*pOther), (Orders{"VLLogMoveToOperation", 1}));
}

// A clock is a variable of the caller, handed over by reference, that holds the earliest time of
// the next fetch. A fetch that is due sets it to the present time plus a fixed wait, and the three
// kinds of fetch keep separate clocks.
TEST_F(AIStateStepsTest, TheFetchClocks)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    ASSERT_NE(pWizard, nullptr);
    food(4.0f, 2.0f);
    // Zero makes the first fetch due at once, so the refusal that follows cannot come from the
    // clock.
    double nextFood = 0.0;

    // A single-player wizard at full health neither fetches food nor moves the time on.
    EXPECT_FALSE(VLLogAIStateSteps::pickUpFood(*pWizard, nullptr, nextFood));
    EXPECT_EQ(nextFood, 0.0);
    EXPECT_EQ(orders(*pWizard), NONE);
    // Outside single player it does; each fetch then waits 4.25 s.
    setGameType(VLLogGameType::SKIRMISH_GAME);
    // Wizard, food and clock are the same as in the refused call, so the game type alone makes the
    // difference.
    EXPECT_FALSE(VLLogAIStateSteps::pickUpFood(*pWizard, nullptr, nextFood));
    EXPECT_DOUBLE_EQ(nextFood, now_ + 4.25);
    EXPECT_EQ(orders(*pWizard), PICK_UP_THEN_STAND);
    pWizard->strategyQueue().clear();
    // 4.0 s is 0.25 s short of the wait. The wizard is idle again and its food was not fetched,
    // which leaves the clock as the reason for the empty queue.
    advance(4.0);
    EXPECT_FALSE(VLLogAIStateSteps::pickUpFood(*pWizard, nullptr, nextFood));
    EXPECT_EQ(orders(*pWizard), NONE) << "not before its time";

    // Enchanted items every 7.33 s, whether or not one lies near.
    double nextItem = now_;
    // The clock starts at exactly now_, so this also shows that a time equal to the present counts
    // as due.
    EXPECT_FALSE(VLLogAIStateSteps::pickUpEnchantedItems(*pWizard, nullptr, nextItem));
    EXPECT_DOUBLE_EQ(nextItem, now_ + 7.33);

    // Mana sprites every 5.1 s, never while picking something up (the time then stays).
    manaSprite(2.0f, 6.0f);
    double nextSprite = 0.0;
    pWizard->giveOrder(new VLLogPickUpObjectOperation(pWizard, food(3.0f, 3.0f)), 0);
    // The sprite lies 4 away and the clock stands at 0, so the pick-up under way is what stops
    // this fetch.
    EXPECT_FALSE(VLLogAIStateSteps::pickUpManaSprites(*pWizard, nextSprite));
    EXPECT_EQ(nextSprite, 0.0);
    pWizard->strategyQueue().clear();
    // No time passes between the two calls. Because the clock stayed at 0, the sprite is fetched
    // as soon as the pick-up is gone instead of 5.1 s later.
    EXPECT_FALSE(VLLogAIStateSteps::pickUpManaSprites(*pWizard, nextSprite));
    EXPECT_DOUBLE_EQ(nextSprite, now_ + 5.1);
    EXPECT_EQ(orders(*pWizard), PICK_UP_THEN_STAND);
}

TEST_F(AIStateStepsTest, FoodAndItemFetchesMayTeleportAnIdleWizardAManaSpriteFetchNever)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f, 10);
    ASSERT_NE(pWizard, nullptr);
    // The spell has to be added before it is looked up; without it teleportOf gives null, as the
    // first test asserts.
    pWizard->addSpell("teleport");
    VLLogSpell* pTeleport = teleportOf(*pWizard);
    ASSERT_NE(pTeleport, nullptr);
    EXPECT_FLOAT_EQ(pTeleport->range(), 20.0f);

    // Mana sprite: walks all the same.
    manaSprite(8.0f, 7.0f);
    // The sprite is 6 and 5 away, about 7.8 in all and inside the range of 20, and the spell is
    // handed over. Walking therefore follows from the kind of object, not from distance or a
    // missing spell.
    EXPECT_FALSE(VLLogAIStateSteps::tryPickUp(*pWizard, pTeleport, MANA_SPRITE, 20.0f, true));
    EXPECT_EQ(orders(*pWizard), PICK_UP_THEN_STAND);
    EXPECT_EQ(pWizard->globalTransform().position(), MexPoint3d(2.0f, 2.0f, groundAt(2.0f, 2.0f)));
    pWizard->strategyQueue().clear();

    // Food: the teleport is cast at it (the answer true). A teleporting wizard takes no orders, so
    // the pick-up offered then is refused and dropped.
    const float manaBefore = static_cast<float>(pWizard->mana());
    food(8.0f, 2.0f);
    // The cleared queue has left the wizard idle, and the food is 6 away, inside both the radius
    // of 12.5 and the spell's range of 20.
    EXPECT_TRUE(VLLogAIStateSteps::tryPickUp(*pWizard, pTeleport, FOOD, 12.5f, false));
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::TELEPORTING);
    EXPECT_EQ(orders(*pWizard), NONE);
    EXPECT_LT(static_cast<float>(pWizard->mana()), manaBefore) << "the teleport was paid for";

    EXPECT_FALSE(VLLogAIStateSteps::teleportTo(*pWizard, pTeleport, MexPoint3d(40.0f, 2.0f, 0.0f))) << "out of range";
}

// The radius goes in as the first one to try and comes out as the next one to try, so a caller
// that keeps the variable carries on where the last search stopped. One call tries at most five
// radii, 20 apart.
TEST_F(AIStateStepsTest, TheHuntSearchGrowsInRingsOf20UpToAHundredBeyondItsStart)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    ASSERT_NE(pWizard, nullptr);
    float radius = VLLogAIStateSteps::HUNT_SEARCH_RADIUS;
    EXPECT_EQ(VLLogAIStateSteps::findHuntTarget(*pWizard, radius), nullptr);
    EXPECT_FLOAT_EQ(radius, 125.0f) << "25, 45, 65, 85 and 105 tried";
    EXPECT_EQ(VLLogAIStateSteps::findHuntTarget(*pWizard, radius), nullptr);
    EXPECT_FLOAT_EQ(radius, 225.0f) << "125 to 205 tried";

    // From 1: the ring of 1 is empty, the ring of 21 holds the goblin 9 away.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 2.0f, 11.0f, RACE_2);
    // A goblin of the wizard's own race, about 1.4 away and so nearer than the enemy, must be
    // passed over.
    makeMobile("goblin", 3.0f, 3.0f, RACE_1);
    radius = 1.0f;
    EXPECT_EQ(VLLogAIStateSteps::findHuntTarget(*pWizard, radius), pGoblin);
    // The step of 20 is added after a hit as well: found at 21, left at 41. The radius afterwards
    // is not the one that found the target.
    EXPECT_FLOAT_EQ(radius, 41.0f);
}

TEST_F(AIStateStepsTest, TheHuntTakesWizardsFirstThenTheHigherMilitaryValue)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 2.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 2.0f, RACE_2);
    ASSERT_NE(pWolf, nullptr);
    float radius = 25.0f;
    EXPECT_EQ(VLLogAIStateSteps::findHuntTarget(*pWizard, radius), pWolf) << "65 before the nearer 50";
    pWolf->setHitPoints(pWolf->maxHitPoints() / 2, true);
    // The radius is not reset between the calls, so this search starts at 45. It still finds the
    // goblin 2 away, which shows that a search covers the whole circle and not just the newly
    // added ring.
    EXPECT_EQ(VLLogAIStateSteps::findHuntTarget(*pWizard, radius), pGoblin) << "a wounded wolf is worth less";

    // An enemy wizard, worth less than the healed wolf, before both.
    pWolf->setHitPoints(pWolf->maxHitPoints(), true);
    VLLogWizard* pEnemy = wizard(8.0f, 8.0f, 0, RACE_2);
    ASSERT_NE(pEnemy, nullptr);
    // This is a precondition: if the wizard were worth more than the wolf, the search could pick
    // it by value and the test would not show that wizards come first.
    EXPECT_LT(pEnemy->militaryValue(), pWolf->militaryValue());
    EXPECT_EQ(VLLogAIStateSteps::findHuntTarget(*pWizard, radius), pEnemy);
}

TEST_F(AIStateStepsTest, TheEscapeNeverLeavesTheLevelsInnerAreaAndIsDrawnFromItsGenerator)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    ASSERT_NE(pWizard, nullptr);
    const LevelInGame& level = *VLLogScenario::instance().gameData().level();
    // The margins are 15 % of the length on either side; a level 100 long would allow 15 to 85.
    const float xLow = 0.15f * static_cast<float>(level.xLength());
    const float xHigh = 0.85f * static_cast<float>(level.xLength());
    const float yLow = 0.15f * static_cast<float>(level.yLength());
    const float yHigh = 0.85f * static_cast<float>(level.yLength());
    int found = 0;
    for (int seed = 1; seed <= 60; ++seed)
    {
        MexBasicRandom random(seed);
        MexPoint3d point;
        // A draw may fail to find a point. Such a seed is skipped, as there is no result to
        // compare.
        if (!VLLogAIStateSteps::findEscapePoint(*pWizard, 20.0f, random, &point))
            continue;
        ++found;
        EXPECT_GE(point.x(), xLow) << seed;
        EXPECT_LE(point.x(), xHigh) << seed;
        EXPECT_GE(point.y(), yLow) << seed;
        EXPECT_LE(point.y(), yHigh) << seed;
    }
    // Without this count the loop would also pass if no seed gave a point; at least 51 of the 60
    // must.
    EXPECT_GT(found, 50);

    // Two generators of one seed find one point.
    MexBasicRandom a(7);
    MexBasicRandom b(7);
    MexPoint3d p;
    MexPoint3d q;
    ASSERT_TRUE(VLLogAIStateSteps::findEscapePoint(*pWizard, 20.0f, a, &p));
    ASSERT_TRUE(VLLogAIStateSteps::findEscapePoint(*pWizard, 20.0f, b, &q));
    // Exact equality is right here: the wizard has not moved, so equal generators lead through the
    // same arithmetic.
    EXPECT_EQ(p, q);
}

TEST_F(AIStateStepsTest, ManaCrisisZonesUsableFirstThenByTheDistanceOfTheirPlaceZonesWithoutOneLast)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
    scenario.addLogicalRace(VLLogRaceType::PC, 2, "foe");
    std::istringstream block("places\n{\n"
                             "place_of_power position 15 15 minimum_recommended_military_strength 200\n"
                             "place_of_power position 6 6 minimum_recommended_military_strength 200\n"
                             "place_of_power position 10 4 minimum_recommended_military_strength 200\n"
                             "place_of_power position 4 12 minimum_recommended_military_strength 200\n"
                             "}\n");
    UtlLineTokeniser tokeniser(block, SysPathName("places.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    ASSERT_FALSE(scenario.readPlacesBlock(tokeniser));
    const ctl_pvector<VLLogPlaceOfPower>& places = scenario.placesOfPower();
    ASSERT_EQ(places.size(), 4u);
    // The places come in the order of the block. Their squared distances from (2, 2) are 338 for
    // far, 32 for own, 68 for enemy and 104 for unknown, so the nearest is one that must not come
    // first.
    VLLogPlaceOfPower& far = *places[0];
    VLLogPlaceOfPower& own = *places[1];
    VLLogPlaceOfPower& enemy = *places[2];
    VLLogPlaceOfPower& unknown = *places[3];
    own.setOccupier(makeMobile("goblin", 6.0f, 6.0f, RACE_1));
    enemy.setOccupier(makeMobile("goblin", 10.0f, 4.0f, RACE_2));
    // Two zones without a place keep the manager's order.
    auto* pFirstBare = new VLLogIRoundStrategicZone(MexPoint2d(3.0f, 3.0f), 5.0f, 100.0f, string("bare1"));
    auto* pSecondBare = new VLLogIRoundStrategicZone(MexPoint2d(2.0f, 2.0f), 5.0f, 100.0f, string("bare2"));
    VLLogAIStateSteps::Zones zones{pFirstBare, &far.zone(), pSecondBare, &own.zone(), &unknown.zone(), &enemy.zone()};
    for (VLLogIStrategicZone* pZone : zones)
        pZone->raceData(1).enemySeenTime = now_;
    // Nobody occupies this place, so the cleared flag is what makes its zone unusable for race 1.
    unknown.zone().raceData(1).known = false;

    const MexPoint3d from(2.0f, 2.0f, 0.0f);
    std::vector<bool> usable;
    for (const VLLogIStrategicZone* pZone : zones)
        usable.push_back(VLLogAIStateSteps::isUsableForManaCrisis(*pZone, 1));
    EXPECT_EQ(usable, (std::vector<bool>{false, true, false, false, false, true})) << "free or held by an enemy";

    VLLogAIStateSteps::sortForManaCrisis(zones, 1, from);
    // The usable zones lead, enemy (68) before far (338); then own (32) before unknown (104). The
    // bare zones follow in the order they came in, although the second lies nearer to the start.
    const VLLogAIStateSteps::Zones expected{&enemy.zone(), &far.zone(), &own.zone(), &unknown.zone(), pFirstBare,
                                            pSecondBare};
    EXPECT_EQ(zones, expected);
    // Any order in, the same order out.
    std::reverse(zones.begin(), zones.end());
    // Reversing puts bare2 ahead of bare1, and swapping the ends restores their order: enemy,
    // bare1, unknown, own, far, bare2. This matters because the bare zones keep the order in which
    // they arrive.
    std::swap(zones[0], zones[5]);
    VLLogAIStateSteps::sortForManaCrisis(zones, 1, from);
    EXPECT_EQ(zones, expected);
    // The test made these two zones itself and must free them, after the last comparison that uses
    // their pointers. The other four belong to their places.
    delete pFirstBare;
    delete pSecondBare;
}
