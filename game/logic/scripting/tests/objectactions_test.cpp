// The actions that make hand-held objects and move them between inventories, among mobile actors
// and a tower on the demo level.

#include "game/logic/scripting/objectactions.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace scripttest;

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// The tests of this fixture share one starting state: the base fixture's world, the props' models
// and two AI races, law added under number 1 and chaos under number 2. A test writes an action as
// script text, parses it, performs it by hand and then reads the outcome from an inventory, a
// wizard's shelf or the store of objects lying in the world.
class ObjectActions : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        // The props' models give the tower its obstacles.
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
        scenario().addLogicalRace(VLLogRaceType::AI, 1, "law");
        scenario().addLogicalRace(VLLogRaceType::AI, 2, "chaos");
        at(10.0);
    }
    void TearDown() override
    {
        // The simulation's objects go while the base fixture's world still stands. Actions that a
        // test holds in its own unique_ptr are already gone, because the locals of a test body end
        // before TearDown runs.
        SimManager::instance().deleteAll();
        acttest::MobileWorldTest::TearDown();
    }

    static MexPoint3d positionOf(const VLLogActor& actor)
    {
        MexPoint3d point;
        actor.position(&point);
        return point;
    }
    // The wizard's shelf slots holding the ingredient.
    static std::size_t onShelf(const VLLogWizard& wizard, const char* name)
    {
        const VLLogIngredientShelf& shelf = wizard.portmanteau().ingredientShelf();
        std::size_t count = 0;
        // The empty check comes first, and && stops there, so name() is reached only for a slot
        // that holds something. The whole && expression is the condition of the ?:, so each
        // matching slot adds 1 and any other adds 0.
        for (std::size_t i = 0; i < VLLogIngredientShelf::capacity(); ++i)
            count += !shelf.isSlotEmpty(i) && shelf.slot(i)->name() == name ? 1 : 0;
        return count;
    }
    // The hand-held objects lying in the world, in the store's order.
    static std::vector<VLLogHandHeldObject*> lying()
    {
        // The result is a snapshot of plain pointers that own nothing, so it has to be taken again
        // after each performance. Tests compare its size before and after, and take back() as the
        // newest object, which relies on the store listing a new object last.
        std::vector<VLLogHandHeldObject*> objects;
        for (VLLogHandHeldObject* pObject : scenario().worldObjectsStore().handHeldObjects())
            objects.push_back(pObject);
        return objects;
    }
};

// Wraps property lines into a complete action block named o. Each line passed in must bring its
// own newline: "type food apple\n" gives a header line, an opening brace, the type line and a
// closing brace, each on its own line.
std::string createBlock(const std::string& lines)
{
    return "create_object o always\n{\n" + lines + "}\n";
}

// This is the braced block that follows a keyword line such as near, give_to or from. It finds the
// goblins that tests make with RACE_2, as chaos is the race added under number 2.
const std::string goblinReference = "{\nname goblin\nrace chaos\n}\n";
} // namespace

// Each case gives a centre and a range of distances from it. An exact point allows 0.01, the
// goblin allows up to 4, and the tower demands at least 1.0 + 1.5 - 0.01 = 2.49 and at most 6, so
// an object put on the tower's own spot fails.
TEST_F(ObjectActions, AnObjectIsMadeAtThePointOrBesideItsActorOutsideABuildingsFootprint)
{
    VLLogImmobileActor* pTower = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&scenario().raceProcess(RACE_2), "tower",
                                                     MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 50,
                                                     VLLogActor::ARTIFACT, &pTower));
    // The tower case says something about footprints only if the tower has an obstacle to keep
    // clear of, so the test stops here without one.
    ASSERT_GT(pTower->obstacleCount(), 0u);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 14.0f, RACE_2);
    struct Case
    {
        const char* what;
        std::string lines;
        float x, y;
        float nearest, farthest;
    };
    const Case cases[] = {
        {"at a point", "type food apple\nposition 15 4\n", 15.0f, 4.0f, 0.0f, 0.01f},
        {"beside the goblin", "type food apple\nnear\n" + goblinReference, 4.0f, 14.0f, 0.0f, 4.0f},
        {"beside the tower, as beside a dragon", "type campaign_artifact crown\nnear_to\n{\nname tower\nrace chaos\n}\n",
         10.0f, 10.0f, 1.0f + 1.5f - 0.01f, 6.0f},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<SimAction> pAction = parse(createBlock(c.lines));
        ASSERT_NE(pAction, nullptr) << c.what;
        // Objects from earlier cases stay in the world, so the count is compared with the one just
        // before: the third case begins with two objects already lying there.
        const std::size_t before = lying().size();
        perform(*pAction);
        ASSERT_EQ(lying().size(), before + 1) << c.what;
        const MexPoint3d at = lying().back()->position();
        // The distance is taken over x and y alone, so the height of the ground under the object
        // plays no part.
        const float away = std::hypot(at.x() - c.x, at.y() - c.y);
        EXPECT_GE(away, c.nearest) << c.what;
        EXPECT_LE(away, c.farthest) << c.what;
    }
    // The last case made the crown, so the newest object has to be of the artifact kind rather
    // than food.
    EXPECT_EQ(lying().back()->objectType(), CAMPAIGN_ARTIFACT);

    // A near actor gone leaves its last position; the mana sprite needs no name.
    std::unique_ptr<SimAction> pNear = parse(createBlock("type mana_sprite\nnear\n" + goblinReference));
    auto& near = dynamic_cast<VLLogActionCreateHandHeldObject&>(*pNear);
    EXPECT_EQ(near.objectKind(), MANA_SPRITE);
    EXPECT_EQ(near.objectName(), string("undefined object"));
    EXPECT_EQ(near.nearActor(), pGoblin);
    // The action outlives the goblin it refers to. It answers the deletion by turning into an
    // action at a fixed location, 4 and 14, so that a later performance does not need the actor.
    delete pGoblin;
    EXPECT_EQ(near.placement(), VLLogActionCreateHandHeldObject::AT_LOCATION);
    EXPECT_FLOAT_EQ(near.position().x(), 4.0f);
    EXPECT_FLOAT_EQ(near.position().y(), 14.0f);
    // The action is saved after the goblin has gone, so what has to survive is the stored position
    // and the kind, not a reference to an actor.
    std::unique_ptr<SimAction> pRead = roundTrip(near);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(dynamic_cast<VLLogActionCreateHandHeldObject&>(*pRead).objectKind(), MANA_SPRITE);
    EXPECT_FLOAT_EQ(dynamic_cast<VLLogActionCreateHandHeldObject&>(*pRead).position().y(), 14.0f);
}

TEST_F(ObjectActions, AGiveToActorPicksTheObjectUpAtOnceAndTheVariableIsBoundUnset)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 14.0f, RACE_2);
    SimVariableHolder variables;
    // The holder and its variable exist before the block is parsed, because variable() is checked
    // before the action is performed. The starting 7 differs from the 2 expected at the end, so a
    // variable that nobody wrote to would be noticed.
    variables.add(new SimMetaVariable("food_state", 7));
    std::unique_ptr<SimAction> pAction = parse(
        createBlock("type food apple\ngive_to\n" + goblinReference + "variable food_state\nsuppress_pick_up_animation\n"));
    auto& give = dynamic_cast<VLLogActionCreateHandHeldObject&>(*pAction);
    EXPECT_EQ(give.placement(), VLLogActionCreateHandHeldObject::GIVE_TO_ACTOR);
    ASSERT_NE(give.variable(), nullptr);
    EXPECT_NE(printed(give).find("VLLogActionCreateHandHeldObject GIVE_TO_ACTOR give to actor goblin position "),
              std::string::npos)
        << printed(give);
    // The order inside the performance matters: the object gets its variable first and is picked
    // up afterwards. The other way round, the pick-up could not leave its 2 in the variable.
    perform(give);
    ASSERT_EQ(pGoblin->inventory().nUseableObjects(), 1u);
    VLLogUseableInventoryObject* pApple = pGoblin->inventory().useableObjects().front();
    EXPECT_TRUE(pApple->isQuietPickUp());
    EXPECT_EQ(pApple->variable(), give.variable());
    EXPECT_EQ(give.variable()->value(), 2) << "picked up after it was bound";
    EXPECT_TRUE(lying().empty());
}

// A name that does not suit its kind, or a missing name, still gives an action that knows its
// kind, and the refusal shows only when it is performed: nothing new lies in the world. A crown is
// no ingredient and a toadstool no talisman.
TEST_F(ObjectActions, EnchantedItemsIngredientsAndTalismansAreMadeAndLieWhereTheReceiverCannotTakeThem)
{
    struct Case
    {
        const char* line;
        bool made;
        VLLogHandHeldObjectType kind;
    };
    const Case cases[] = {
        {"type enchanted_item frost_orb\n", true, ENCHANTED_ITEM},
        {"type ingredient toadstool\n", true, INGREDIENT_OBJECT},
        {"type talisman talisman_law\n", true, TALISMAN_OBJECT},
        {"type ingredient crown\n", false, INGREDIENT_OBJECT},
        {"type talisman toadstool\n", false, TALISMAN_OBJECT},
        {"type enchanted_item\n", false, ENCHANTED_ITEM},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<SimAction> pAction = parse(createBlock(std::string(c.line) + "position 15 4\n"));
        ASSERT_NE(pAction, nullptr) << c.line;
        EXPECT_EQ(dynamic_cast<VLLogActionCreateHandHeldObject&>(*pAction).objectKind(), c.kind) << c.line;
        const std::size_t before = lying().size();
        perform(*pAction);
        ASSERT_EQ(lying().size(), before + (c.made ? 1 : 0)) << c.line;
        if (c.made)
        {
            EXPECT_EQ(lying().back()->objectType(), c.kind) << c.line;
            EXPECT_NEAR(lying().back()->position().x(), 15.0f, 0.01f) << c.line;
        }
    }

    // Given to the local player's wizard: picked up while its shelf has room, else left beside it.
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f, RACE_1);
    ASSERT_TRUE(pWizard->isLocalPlayerWizard());
    std::unique_ptr<SimAction> pGive =
        parse(createBlock("type ingredient toadstool\ngive_to\n{\nname wizard_law\nrace law\n}\n"));
    const std::size_t lyingBefore = lying().size();
    // The count before the gift is kept and compared, so the check does not depend on what the
    // wizard's shelf holds from the start.
    const std::size_t shelved = onShelf(*pWizard, "toadstool");
    perform(*pGive);
    EXPECT_EQ(onShelf(*pWizard, "toadstool"), shelved + 1);
    EXPECT_EQ(lying().size(), lyingBefore);
    // Filling the shelf with a different ingredient takes away the last free slot without changing
    // the number of toadstools. The same action, performed again, makes a second toadstool, which
    // now has to stay on the ground.
    while (pWizard->hasFreeIngredientSlot())
        pWizard->addIngredient("mandrake");
    perform(*pGive);
    ASSERT_EQ(lying().size(), lyingBefore + 1) << "no room on the shelf";
    EXPECT_EQ(lying().back()->objectType(), INGREDIENT_OBJECT);
    const MexPoint3d at = lying().back()->position();
    EXPECT_LE(std::hypot(at.x() - 6.0f, at.y() - 6.0f), 4.0f);

    // A talisman: the local player's wizard takes it at once, another race's wizard leaves it
    // lying beside it.
    VLLogWizard* pRival = makeWizard("wizard_chaos", 20.0f, 6.0f, RACE_2);
    ASSERT_FALSE(pRival->isLocalPlayerWizard());
    struct Receiver
    {
        const char* reference;
        bool takes;
        float x;
    };
    for (const Receiver r : {Receiver{"name wizard_law\nrace law\n", true, 6.0f},
                             Receiver{"name wizard_chaos\nrace chaos\n", false, 20.0f}})
    {
        std::unique_ptr<SimAction> pTalisman =
            parse(createBlock(std::string("type talisman talisman_law\ngive_to\n{\n") + r.reference + "}\n"));
        const std::size_t lyingNow = lying().size();
        perform(*pTalisman);
        ASSERT_EQ(lying().size(), lyingNow + (r.takes ? 0 : 1)) << r.reference;
        // A talisman that was taken leaves nothing new on the ground, so back() would be an older
        // object and the checks below apply only to the receiver that leaves it lying.
        if (r.takes)
            continue;
        EXPECT_EQ(lying().back()->objectType(), TALISMAN_OBJECT);
        const MexPoint3d beside = lying().back()->position();
        EXPECT_LE(std::hypot(beside.x() - r.x, beside.y() - 6.0f), 4.0f);
    }
}

// The goblin starts with two apples among its useable objects and a crown among the others, so
// both lists are exercised. The type line of this action holds an object's name, such as apple,
// without the kind that create_object puts before it.
TEST_F(ObjectActions, TransferOwnershipMovesTheFirstObjectOfTheNameOfEachListPerPerformance)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 14.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 8.0f, 14.0f, RACE_1);
    std::unique_ptr<SimAction> pMake = parse(createBlock("type food apple\ngive_to\n" + goblinReference));
    perform(*pMake);
    perform(*pMake);
    std::unique_ptr<SimAction> pCrown = parse(createBlock("type campaign_artifact crown\ngive_to\n" + goblinReference));
    perform(*pCrown);
    ASSERT_EQ(pGoblin->inventory().nUseableObjects(), 2u);
    ASSERT_EQ(pGoblin->inventory().nNonUseableObjects(), 1u);
    // The first apple's address is kept so that the test can tell which of the two equal apples
    // moves, and that the object itself changes hands rather than a copy.
    VLLogUseableInventoryObject* pFirst = pGoblin->inventory().useableObjects().front();

    std::unique_ptr<SimAction> pApples =
        parse("transfer_ownership t always\n{\ntype apple\nfrom\n" + goblinReference +
              "give_to\n{\nname wolf\nrace law\n}\n}\n");
    auto& apples = dynamic_cast<VLLogActionInventoryTransferOwnership&>(*pApples);
    EXPECT_EQ(apples.fromActor(), pGoblin);
    EXPECT_EQ(apples.giveToActor(), pWolf);
    perform(apples);
    EXPECT_EQ(pGoblin->inventory().nUseableObjects(), 1u);
    EXPECT_TRUE(pWolf->inventory().containsUseable(pFirst)) << "the first of the two";
    EXPECT_FALSE(pFirst->isQuietPickUp());
    EXPECT_EQ(pGoblin->inventory().nNonUseableObjects(), 1u) << "no crown is an apple";
    // One performance moves one apple, so the second is needed to bring the wolf from 1 to 2 and
    // the goblin from 1 to 0.
    perform(apples);
    EXPECT_EQ(pWolf->inventory().nUseableObjects(), 2u);

    std::unique_ptr<SimAction> pCrowns =
        parse("transfer_ownership t always\n{\ntype crown\nfrom\n" + goblinReference +
              "give_to\n{\nname wolf\nrace law\n}\n}\n");
    perform(*pCrowns);
    EXPECT_EQ(pWolf->inventory().nNonUseableObjects(), 1u);
    // Deleting the receiver clears the action's reference to it, and the action can still be
    // performed with no one to give to.
    delete pWolf;
    EXPECT_EQ(apples.giveToActor(), nullptr);
    perform(apples);
    EXPECT_EQ(pGoblin->inventory().nUseableObjects(), 0u);

    // Saved without its actors it keeps the name.
    delete pGoblin;
    std::unique_ptr<SimAction> pRead = roundTrip(*pCrowns);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(dynamic_cast<VLLogActionInventoryTransferOwnership&>(*pRead).objectName(), string("crown"));
    EXPECT_EQ(dynamic_cast<VLLogActionInventoryTransferOwnership&>(*pRead).fromActor(), nullptr);
}
