// Collectables that come back and those that go into the portmanteau: reading a regeneration
// clause, the delay by game type, re-creation after a pick-up (place, spread, any type, no free
// place), pending re-creations and regenerating objects in saved games; ingredient and talisman
// objects taken by the player's wizard alone, onto its shelf or into its banks.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/ingredientobject.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"
#include "game/logic/actors/talismanobject.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/ingredientdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Takes a collectable through its whole cycle: a data line is split into words, parsed into a
// record and made into an object; a pick-up schedules an event that makes a new object from the
// same record once the delay is over. Ingredients and talismans end differently, in the
// portmanteau of the player's wizard, with the world object left dead. Time moves only when a test
// sets the clock, and due events run only when eventsDue is called. Scenario, game data and event
// list are shared by the tests, so the fixture resets them on both sides.
UtlLineTokeniser::Tokens tokens(const std::string& line)
{
    UtlLineTokeniser::Tokens out;
    std::istringstream words(line);
    for (std::string word; words >> word;)
        out.push_back(string(word));
    return out;
}

// The shelf's ingredients of the name.
std::size_t onShelf(const VLLogWizard& wizard, const char* name)
{
    const VLLogIngredientShelf& shelf = wizard.portmanteau().ingredientShelf();
    std::size_t count = 0;
    // The empty test comes first because slot(i) is dereferenced right after it. The conditional
    // takes the whole && expression, so a slot adds 1 or 0.
    for (std::size_t i = 0; i < VLLogIngredientShelf::capacity(); ++i)
        count += !shelf.isSlotEmpty(i) && shelf.slot(i)->name() == name ? 1 : 0;
    return count;
}

// The talismans in the banks of the alignment.
std::size_t talismansOf(const VLLogWizard& wizard, Alignment alignment)
{
    std::size_t count = 0;
    // Banks of the same alignment are added together, so the tests compare the sum before and
    // after a pick-up and need not know which bank took the talisman.
    for (std::size_t position = 0; position < 3; ++position)
    {
        const VLLogTalismanBank& bank = wizard.portmanteau().talismanBank(position);
        count += bank.alignment() == alignment ? bank.size() : 0;
    }
    return count;
}

// Gives each test a wizard world at time 0 in a single-player game, where a record's delay counts
// as written, with no events pending.
class CollectablesTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        vlLogRegisterPersistentClasses();
        // An event left over from elsewhere would run at the first eventsDue and could add objects
        // to the counts.
        SimManager::instance().clearEvents();
        at(0.0);
        game().setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    }
    void TearDown() override
    {
        // Pending re-creations go before the world does, since running one later would put an
        // object into a world that is no longer there.
        SimManager::instance().clearEvents();
        // Puts back the default rates and game type, so that a zero rate set by one test does not
        // stretch the delays of the next.
        game() = VLLogGameData();
        WizardWorldTest::TearDown();
    }

    // Returned by reference: the tests write the rates straight into the scenario's own data.
    static VLLogGameData& game() { return VLLogScenarioImpl::instance().gameData(); }
    static const VLLogWorldObjectsStore::Objects& lying()
    {
        return VLLogScenario::instance().worldObjectsStore().handHeldObjects();
    }
    // The objects of the kind lying in the world.
    static std::vector<VLLogHandHeldObject*> lyingOfKind(VLLogHandHeldObjectType kind)
    {
        // A separate list of pointers, which stays valid as a list while the world's own changes.
        // The objects are not owned by it.
        std::vector<VLLogHandHeldObject*> found;
        for (VLLogHandHeldObject* pObject : lying())
            if (pObject->objectType() == kind)
                found.push_back(pObject);
        return found;
    }
    // Runs events due at t as well as those before it: one due at 120 runs at 120.0 and not at
    // 119.9.
    static void eventsDue(double t)
    {
        at(t);
        SimManager::instance().executeDueEvents();
    }
    // The record of the line, made at once where it says.
    static VLLogHandHeldObject* madeFrom(const std::string& line)
    {
        // The result may be null, so callers assert before using it. The parsed record is a
        // temporary; the tests read regenData() long after it has gone.
        return VLLogRegenHandHeldObjectI::parse(tokens(line)).createObject();
    }
};
} // namespace

TEST_F(CollectablesTest, ARegenerationClauseIsReadFromTheLineItsKindAndTheWordsAfterRegen)
{
    // One line and what its record must hold. The name is empty for a mana sprite, which has none,
    // and for any_type.
    struct Case
    {
        const char* line;
        VLLogHandHeldObjectType kind;
        float x, y;
        const char* name;
        float radius;
        double delay;
        bool regenerates;
        bool random;
    };
    // Without a usable "time" the delay is 120 s, and without a radius the spread is 0. In the
    // third line any_type wins over the name "wand", and the variable clause is stepped over
    // whether it stands before or after "regen". The talisman's "time 9" has no "regen" before it,
    // so its delay stays 120.
    const Case cases[] = {
        {"food apple position 10 20 regen", FOOD, 10, 20, "apple", 0, 120.0, true, false},
        {"mana_sprite position 10 20 regen time 30", MANA_SPRITE, 10, 20, "", 0, 30.0, true, false},
        {"enchanted_item wand position 1 2 variable v regen any_type radius 5", ENCHANTED_ITEM, 1, 2, "", 5, 120.0, true,
         false},
        {"food apple position 1 2 regen variable v random_location", FOOD, 1, 2, "apple", 0, 120.0, true, true},
        // A trailing word without its value changes nothing.
        {"food apple position 1 2 regen time 45 radius", FOOD, 1, 2, "apple", 0, 45.0, true, false},
        {"ingredient toadstool position 3 4 regen radius 2 time", INGREDIENT_OBJECT, 3, 4, "toadstool", 2, 120.0, true,
         false},
        // Without "regen": the line's own values and the defaults, never coming back.
        {"talisman talisman_law position 5 6 no_placement time 9", TALISMAN_OBJECT, 5, 6, "talisman_law", 0, 120.0,
         false, false},
        {"campaign_artefact crown position 7 8 regen", CAMPAIGN_ARTIFACT, 7, 8, "crown", 0, 120.0, true, false},
    };
    for (const Case& c : cases)
    {
        // Names the line in a failure message, since the checks below are the same for each case.
        SCOPED_TRACE(c.line);
        const VLLogRegenHandHeldObjectI record = VLLogRegenHandHeldObjectI::parse(tokens(c.line));
        EXPECT_EQ(record.objectType(), c.kind);
        EXPECT_EQ(record.position(), MexPoint3d(c.x, c.y, 0.0f));
        EXPECT_EQ(record.objectName(), c.name);
        EXPECT_FLOAT_EQ(record.radius(), c.radius);
        EXPECT_DOUBLE_EQ(record.delay(), c.delay);
        EXPECT_EQ(record.regenerates(), c.regenerates);
        EXPECT_EQ(record.randomLocation(), c.random);
    }
}

TEST_F(CollectablesTest, TheDelayIsStretchedByTheKindsRateOutsideSinglePlayer)
{
    const VLLogRegenHandHeldObjectI food = VLLogRegenHandHeldObjectI::parse(tokens("food apple position 10 20 regen"));
    const VLLogRegenHandHeldObjectI sprite =
        VLLogRegenHandHeldObjectI::parse(tokens("mana_sprite position 10 20 regen time 30"));
    const VLLogRegenHandHeldObjectI talisman =
        VLLogRegenHandHeldObjectI::parse(tokens("talisman talisman_law position 1 1 regen time 100"));
    // Rates of 0 would put the delay at its largest in the other game types, so an unchanged 120
    // shows that single player does not look at them.
    game().food_ = 0;
    game().manaSprites_ = 0;
    EXPECT_DOUBLE_EQ(food.regenerationDelay(), 120.0) << "single player takes the time as it is";

    struct Case
    {
        VLLogGameType type;
        std::uint32_t food, sprites, others;
        double foodDelay, spriteDelay, talismanDelay;
    };
    // The expected delays are the written time multiplied by 2 - rate / 100. Food at 50 gives 120
    // * 1.5 = 180, the talisman at 25 gives 100 * 1.75 = 175, and a rate of 100 changes nothing. A
    // rate of 0 does not double the time but gives a flat 10000000 s, in practice never.
    for (const Case c : {Case{VLLogGameType::SKIRMISH_GAME, 50, 100, 25, 180.0, 30.0, 175.0},
                         Case{VLLogGameType::SKIRMISH_GAME, 0, 0, 0, 10000000.0, 10000000.0, 10000000.0},
                         Case{VLLogGameType::MULTIPLAYER_GAME, 100, 100, 100, 120.0, 30.0, 100.0}})
    {
        game().setGameType(c.type);
        game().food_ = c.food;
        game().manaSprites_ = c.sprites;
        // The talisman's delay follows the enchanted items' rate.
        game().enchantedItems_ = c.others;
        EXPECT_DOUBLE_EQ(food.regenerationDelay(), c.foodDelay) << c.food;
        EXPECT_DOUBLE_EQ(sprite.regenerationDelay(), c.spriteDelay) << c.sprites;
        EXPECT_DOUBLE_EQ(talisman.regenerationDelay(), c.talismanDelay) << c.others;
    }
}

TEST_F(CollectablesTest, ATakenRegeneratingObjectComesBackAfterItsDelayAsANewObjectWithTheSameRecord)
{
    VLLogHandHeldObject* pApple = madeFrom("food apple position 15 7 regen variable apples");
    ASSERT_NE(pApple, nullptr);
    // Making the object from the record does not tie it to its variable; that takes this second
    // call with the same words.
    pApple->parseVariable(tokens("food apple position 15 7 regen variable apples"));
    // Kept now, because the first apple is not looked at again once it has been taken.
    const std::uint32_t firstId = pApple->clientData();
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    // The pick-up at time 0 schedules the re-creation for 0 + 120 s. The variable goes to 2 with
    // it.
    pGoblin->pickUpObject(*pApple, false);
    EXPECT_EQ(SimManager::instance().variable(string("apples"))->value(), 2);
    EXPECT_TRUE(lyingOfKind(FOOD).empty());

    eventsDue(119.9);
    EXPECT_TRUE(lyingOfKind(FOOD).empty()) << "not before its delay";
    eventsDue(120.0);
    const std::vector<VLLogHandHeldObject*> apples = lyingOfKind(FOOD);
    ASSERT_EQ(apples.size(), 1u);
    VLLogHandHeldObject& again = *apples[0];
    EXPECT_NE(again.clientData(), firstId) << "a new world id";
    EXPECT_EQ(again.typeData().name(), "apple");
    // The place is compared with a tolerance because it is where the object was put in the world;
    // the record below is carried over unchanged and must match exactly.
    EXPECT_NEAR(again.position().x(), 15.0f, 1e-3) << "at the recorded place";
    EXPECT_NEAR(again.position().y(), 7.0f, 1e-3);
    EXPECT_TRUE(again.regenData().regenerates()) << "the cycle repeats";
    EXPECT_EQ(again.regenData().position(), MexPoint3d(15.0f, 7.0f, 0.0f));

    // A line without "regen" is taken for good.
    VLLogHandHeldObject* pOnce = madeFrom("food bread position 15 3");
    ASSERT_NE(pOnce, nullptr);
    pGoblin->pickUpObject(*pOnce, false);
    // Far beyond the default 120 s. The one food object left is the apple that came back; a second
    // would be the bread.
    eventsDue(10000.0);
    EXPECT_EQ(lyingOfKind(FOOD).size(), 1u);
}

TEST_F(CollectablesTest, ASpreadPlacesInASquareClampedToTheLevelAndAnyTypeDrawsEachTime)
{
    // Near the level's corner, where a dragon stands anywhere (the hall's posts at y 12.5 keep it
    // 2.8 away, so a square reaching below y 15 may be moved that far): within 2 on each axis,
    // clamped onto the level's edges.
    bool onWest = false;
    bool onNorth = false;
    // x is drawn from -1 to 3 and y from 17 to 21, so a quarter of each range falls outside and
    // lands on the edge. With even draws, the chance that 40 tries miss one given edge is 0.75^40,
    // about 1 in 100000.
    for (int i = 0; i < 40; ++i)
    {
        VLLogHandHeldObject* pSprite = madeFrom("mana_sprite position 1 19 regen radius 2");
        ASSERT_NE(pSprite, nullptr);
        const MexPoint3d at = pSprite->position();
        EXPECT_GE(at.x(), 0.0f);
        EXPECT_LE(at.x(), 3.0f);
        EXPECT_GE(at.y(), 17.0f);
        EXPECT_LE(at.y(), 20.0f);
        // The exact comparison works because clamping gives the edge value itself.
        onWest = onWest || at.x() == 0.0f;
        onNorth = onNorth || at.y() == 20.0f;
        // Deleted at once, so that each draw meets the same world.
        delete pSprite;
    }
    EXPECT_TRUE(onWest && onNorth) << "a quarter of the draws on each axis fall off the level";
    // Any type keeps the empty name, so each enchanted item draws again.
    const VLLogRegenHandHeldObjectI record =
        VLLogRegenHandHeldObjectI::parse(tokens("enchanted_item fire_wand position 15 5 regen any_type"));
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i)
    {
        VLLogHandHeldObject* pItem = record.createObject();
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->objectType(), ENCHANTED_ITEM);
        EXPECT_TRUE(pItem->regenData().objectName().empty());
        // The name is copied because the item is deleted on the next line.
        names.emplace_back(pItem->typeData().name().c_str());
        delete pItem;
    }
    std::sort(names.begin(), names.end());
    // unique only drops neighbours that are equal, hence the sort before it. With five types drawn
    // evenly, 16 draws show fewer than three about 4 times in a million.
    EXPECT_GE(std::unique(names.begin(), names.end()) - names.begin(), 3) << "five types to draw from";
}

TEST_F(CollectablesTest, APendingReCreationAndARegeneratingObjectAreSavedWithTheirRecords)
{
    VLLogHandHeldObject* pSprite = madeFrom("mana_sprite position 14 6 regen time 30 radius 1");
    ASSERT_NE(pSprite, nullptr);
    VLLogHandHeldObject* pRead = nullptr;
    // An empty string means the load succeeded; otherwise it is the error. The original is still
    // alive here, so the object read is a second one and both are deleted.
    ASSERT_EQ(acttest::load(acttest::saved(pSprite), pRead), "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(pRead->regenData().regenerates()) << "the record comes with the object";
    EXPECT_DOUBLE_EQ(pRead->regenData().delay(), 30.0);
    EXPECT_FLOAT_EQ(pRead->regenData().radius(), 1.0f);
    delete pRead;
    delete pSprite;

    // With the clock at 10, a delay of 30 makes the event due at 40. The saved event keeps that
    // moment and does not start its 30 s again.
    at(10.0);
    const VLLogEventCreateObject* pEvent = VLLogEventCreateObject::schedule(
        30.0, VLLogRegenHandHeldObjectI::parse(tokens("ingredient toadstool position 12 4 regen random_location")));
    // Saved through the base pointer, matching the type it is read into; the cast after the load
    // shows that the real class came back.
    const std::string bytes = acttest::saved(static_cast<const SimDiscreteEvent*>(pEvent));
    // This ends the scheduled event, so pEvent must not be used from here on. It also leaves the
    // read copy as the only one that can make the toadstool.
    SimManager::instance().clearEvents();
    SimDiscreteEvent* pReadEvent = nullptr;
    ASSERT_EQ(acttest::load(bytes, pReadEvent), "");
    auto* pCreate = dynamic_cast<VLLogEventCreateObject*>(pReadEvent);
    ASSERT_NE(pCreate, nullptr);
    EXPECT_DOUBLE_EQ(pCreate->time(), 40.0) << "due when it was";
    EXPECT_TRUE(pCreate->record().randomLocation());
    EXPECT_EQ(pCreate->record().objectName(), "toadstool");
    // Reading an event does not schedule it. It is handed to the manager here, which owns it from
    // then on.
    SimManager::instance().add(SimDiscreteEvent::Ptr(pCreate));
    eventsDue(40.0);
    EXPECT_EQ(lyingOfKind(INGREDIENT_OBJECT).size(), 1u);
}

TEST_F(CollectablesTest, OnlyThePlayersWizardWithRoomOnItsShelfCollectsAnIngredient)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f, RACE_1);
    ASSERT_TRUE(pWizard->isLocalPlayerWizard());
    // The second wizard must belong to a computer race, so that its refusal comes from who it is
    // and not from a lack of room.
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::AI);
    VLLogWizard* pComputer = makeWizard("wizard_chaos", 14.0f, 6.0f, RACE_2);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 14.0f);

    VLLogIngredientObject* pToadstool =
        VLLogActorMaker::createIngredient("toadstool", MexTransform3d(MexPoint3d(8.0f, 8.0f, 0.0f)));
    ASSERT_NE(pToadstool, nullptr);
    EXPECT_FALSE(pToadstool->isCollectableBy(*pComputer));
    EXPECT_FALSE(pToadstool->isCollectableBy(*pGoblin));
    EXPECT_FALSE(pToadstool->isWantedBy(*pWizard)) << "never collected by itself";

    // Filled until no slot is free, whatever the wizard began with. Removing one mandrake then
    // opens exactly the room the toadstool needs.
    while (pWizard->hasFreeIngredientSlot())
        pWizard->addIngredient("mandrake");
    EXPECT_FALSE(pToadstool->isCollectableBy(*pWizard)) << "a full shelf";
    pWizard->removeFromPortmanteau("mandrake");
    ASSERT_TRUE(pToadstool->isCollectableBy(*pWizard));

    // Counted first because the wizard may already own toadstools.
    const std::size_t before = onShelf(*pWizard, "toadstool");
    pWizard->pickUpObject(*pToadstool, false);
    EXPECT_EQ(onShelf(*pWizard, "toadstool"), before + 1);
    // The pick-up only marks the object dead and takes it out of the world. Its memory stays until
    // the simulation deletes it, so the checks may still read it.
    EXPECT_TRUE(pToadstool->isDead()) << "the simulation deletes it";
    EXPECT_FALSE(pToadstool->isInWorld());
    EXPECT_FALSE(VLLogScenario::instance().worldObjectsStore().containsObject(pToadstool));

    // A received pick-up may name a creature: nothing is added anywhere, the object still ends.
    VLLogIngredientObject* pOther =
        VLLogActorMaker::createIngredient("moonpetal", MexTransform3d(MexPoint3d(4.0f, 16.0f, 0.0f)));
    ASSERT_NE(pOther, nullptr);
    // The goblin would fail isCollectableBy, and it has no portmanteau to receive the ingredient,
    // yet the pick-up must still end the object.
    pGoblin->pickUpObject(*pOther, true);
    EXPECT_TRUE(pOther->isDead());
    EXPECT_EQ(onShelf(*pWizard, "moonpetal"), 0u);

    // The crown is a known name, but of a campaign artifact; the maker looks among ingredients
    // only.
    EXPECT_EQ(VLLogActorMaker::createIngredient("crown", MexTransform3d()), nullptr) << "no such ingredient";
}

TEST_F(CollectablesTest, ATalismanIsAlwaysTakenByThePlayersWizardAndFiledByItsName)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f, RACE_1);
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::AI);
    VLLogWizard* pComputer = makeWizard("wizard_chaos", 14.0f, 6.0f, RACE_2);
    // The law bank is put second on purpose: the law talisman, picked up first, must pass over
    // bank 0. The counts are taken after this, since a change of alignment changes what they add
    // up.
    pWizard->portmanteau().talismanBank(0).setAlignment(CHAOS);
    pWizard->portmanteau().talismanBank(1).setAlignment(LAW);
    const std::size_t law = talismansOf(*pWizard, LAW);
    const std::size_t chaos = talismansOf(*pWizard, CHAOS);

    VLLogTalismanObject* pLaw = VLLogActorMaker::createTalisman("talisman_law", MexTransform3d(MexPoint3d(8, 8, 0)));
    VLLogTalismanObject* pChaos =
        VLLogActorMaker::createTalisman("talisman_chaos", MexTransform3d(MexPoint3d(10, 10, 0)));
    ASSERT_NE(pLaw, nullptr);
    ASSERT_NE(pChaos, nullptr);
    pLaw->parseVariable(tokens("talisman talisman_law position 8 8 variable law_talisman"));
    EXPECT_EQ(SimManager::instance().variable(string("law_talisman"))->value(), 1) << "lying in the world";
    EXPECT_FALSE(pLaw->isCollectableBy(*pComputer));
    EXPECT_FALSE(pLaw->isWantedBy(*pWizard));
    // The same full shelf that stops an ingredient. Talismans go into banks, so it must make no
    // difference here.
    while (pWizard->hasFreeIngredientSlot())
        pWizard->addIngredient("mandrake");
    EXPECT_TRUE(pLaw->isCollectableBy(*pWizard)) << "a full shelf does not matter";

    pWizard->pickUpObject(*pLaw, false);
    pWizard->pickUpObject(*pChaos, false);
    EXPECT_EQ(talismansOf(*pWizard, LAW), law + 1);
    EXPECT_EQ(talismansOf(*pWizard, CHAOS), chaos + 1);
    EXPECT_TRUE(pLaw->isDead() && pChaos->isDead());
    // From 1 while it lay in the world to 2 once taken, as with the apple's variable.
    EXPECT_EQ(SimManager::instance().variable(string("law_talisman"))->value(), 2);
}

TEST_F(CollectablesTest, IngredientAndTalismanObjectsAreSavedByNameAndAnUnknownNameFailsTheRead)
{
    // Neither object is ever put into the world, so nothing else deletes them and the test does so
    // at its end.
    auto* pToadstool = new VLLogIngredientObject("toadstool");
    auto* pTalisman = new VLLogTalismanObject("talisman_chaos");
    VLLogHandHeldObject* pRead = nullptr;
    ASSERT_EQ(acttest::load(acttest::saved(static_cast<VLLogHandHeldObject*>(pToadstool)), pRead), "");
    auto* pIngredient = dynamic_cast<VLLogIngredientObject*>(pRead);
    ASSERT_NE(pIngredient, nullptr);
    EXPECT_EQ(pIngredient->ingredientName(), "toadstool");
    // Both the stored name and the data record found through it must be back.
    EXPECT_EQ(pIngredient->typeData().name(), "toadstool");
    delete pRead;
    ASSERT_EQ(acttest::load(acttest::saved(static_cast<VLLogHandHeldObject*>(pTalisman)), pRead), "");
    auto* pReadTalisman = dynamic_cast<VLLogTalismanObject*>(pRead);
    ASSERT_NE(pReadTalisman, nullptr);
    EXPECT_EQ(pReadTalisman->typeData().name(), "talisman_chaos");
    delete pRead;

    // The names live at the end of the bytes: a changed name is one the data lack.
    std::string bytes = acttest::saved(static_cast<VLLogHandHeldObject*>(pToadstool));
    // The new name has the same nine letters in length, so the byte count is unchanged and the
    // read can fail only over the name itself.
    bytes.replace(bytes.rfind("toadstool"), 9, "toadstoop");
    // Cleared because it still points at the talisman deleted above.
    pRead = nullptr;
    EXPECT_NE(acttest::load(bytes, pRead), "");
    bytes = acttest::saved(static_cast<VLLogHandHeldObject*>(pTalisman));
    bytes.replace(bytes.rfind("talisman_chaos"), 14, "talisman_chaoz");
    EXPECT_NE(acttest::load(bytes, pRead), "");
    delete pToadstool;
    delete pTalisman;
}

TEST_F(CollectablesTest, AnIngredientObjectFollowsAReloadOfTheData)
{
    VLLogIngredientObject toadstool("toadstool");
    // Kept only to compare addresses. After the reload the record behind it is gone and must not
    // be read.
    const VLPhysHandHeldObjectData* pBefore = &toadstool.typeData();
    VLPhysDataParser::instance().reload();
    const VLPhysHandHeldObjectData* pAfter = VLPhysIngredientDataStore::instance().ingredient("toadstool");
    EXPECT_NE(pAfter, pBefore) << "the store made its records anew";
    // The object has to answer with the store's present record; a pointer kept from its
    // construction would dangle here.
    EXPECT_EQ(&toadstool.typeData(), pAfter);
}
