// The enchantments that take a creature's conduct over: the stone of the stare with its periodic
// throw, fall and shatter; the lure's attackers; pestilence's drain, markers and infection; the
// flight of fear. Each reads back from its saved form.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/operation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/bodytypes.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/key.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texture.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "maths/transform3d.hpp"
#include "system/pathname.hpp"
#include "utility/pooledstring.hpp"
#include "testsupport/testfolder.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using acttest::MobileWorldTest;

namespace
{
// The name must be one that the loaded spell data holds, as the lookup's result is used at once.
// The index, not the name, is what each enchantment's constructor takes.
std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// Moves the simulation clock and the world time to the same t before it runs what is due, since
// the two are set apart and an event may read either. The clock is paused first, so that it stands
// at t while the events run. Unlike a bare at(), this makes scheduled blows and ground impacts
// happen: with an impact due at 1.0, a call with 0.99 leaves it pending and a call with 1.0 runs
// it.
void runEventsAt(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
    W4dManager::instance().setTime(t);
    SimManager::instance().executeDueEvents();
}

// Searches the entity itself, then its children, then the links of a composite, each by recursion,
// and stops at the first hit. The name is matched as a part of the file name, so "gorgan_stone" is
// found in "gorgan_stone.tga" whatever folder stands before it.
bool drawsTexture(const W4dEntity& entity, std::string_view name)
{
    if (entity.hasPhysicalObject())
    {
        const CtlCountedPtr<RenMaterialVec> materials = entity.physicalObject()->materials(0);
        for (std::size_t i = 0; materials.isSet() && i < materials->size(); ++i)
        for (std::size_t i = 0; materials.isSet() && i < materials->size(); ++i)
            if ((*materials)[i].texture().fileName().view().find(name) != std::string_view::npos)
                return true;
    }
    // Children and composite links are two separate lists, and a model may carry its textured
    // parts in either, so both are walked before the answer is no.
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (drawsTexture(*pChild, name))
            return true;
    if (entity.isComposite())
        for (const W4dEntity* pLink : entity.composite().links())
            if (drawsTexture(*pLink, name))
                return true;
    return false;
}

// Judges by the texture that is drawn and not by the enchantment that is borne, so that a test can
// tell a stare whose look was never laid, or never taken off, from one that works.
bool isStone(const VLLogActor& actor)
{
    return drawsTexture(*actor.pEntity(), "gorgan_stone");
}

// Looks at direct children only and compares the whole name. It counts instead of finding, because
// a statue bears the same name as its creature: the tests tell "creature and statue" (2) from
// "creature alone" (1) by the number.
std::size_t childrenNamed(const W4dEntity& parent, const char* name)
{
    std::size_t count = 0;
    for (const W4dEntity* pChild = parent.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        count += pChild->name().text() == name ? 1 : 0;
    return count;
}

// Inserts the line at the top of the class's block.
void addToClass(std::string& text, const std::string& className, const std::string& line)
{
    // The line breaks on both sides make the whole line match: "class wolf use_model goblin" is
    // not taken for the class goblin. The same line break that ends the class line begins the
    // "\n{\n" searched for next, and three characters past that match is the start of the block's
    // first line.
    std::size_t at = text.find("\nclass " + className + "\n");
    // A failed ASSERT leaves only this helper; the caller runs on with the text unchanged, though
    // the test is marked as failed.
    ASSERT_NE(at, std::string::npos) << className;
    const std::size_t brace = text.find("\n{\n", at + 1);
    text.insert(brace + 3, "    " + line + "\n");
}
} // namespace

class ControlEnchantmentTest : public MobileWorldTest
{
protected:
    // Edits the class data in the working folder and has the parser read it again, so the base's
    // set-up must come first and the tests' creatures after. The last two calls leave each test
    // with no pending event and the time at 0, which the times in the tests count from.
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        // The stone texture where the texture manager looks.
        std::filesystem::copy_file(testsupport::demoDir() / "models/textures/gorgan_stone.tga", "gorgan_stone.tga",
                                   std::filesystem::copy_options::overwrite_existing);
        // Goblins of 100 hit points that never resist an infection or a lure; wolves that always do.
        std::ifstream in("data/parmdata.dat");
        // Reads the whole file into one string; the stream is closed before the same path is
        // opened again for writing below.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // If the class line is missing, the inner search gives npos, a search from npos gives npos
        // again, and the assertion below catches both cases. The 12 characters replaced are
        // "hitpoints 30" without the line break, which therefore stays.
        const std::size_t hp = text.find("hitpoints 30\n", text.find("\nclass goblin\n"));
        ASSERT_NE(hp, std::string::npos);
        text.replace(hp, 12, "hitpoints 100");
        // A modifier of 200 either way outweighs the base values used here, so the outcome of an
        // infection or lure throw depends on the class and not on the dice.
        addToClass(text, "goblin", "saving_throw_modifiers\n    {\n        pestilenceinfection -200\n"
                                   "        lureinfluence -200\n    }");
        // The wolf already has modifiers, among them the one for fire, so the new ones go in
        // before that line instead of in a second block.
        const std::size_t fire = text.find("fire -2\n", text.find("\nclass wolf use_model goblin\n"));
        ASSERT_NE(fire, std::string::npos);
        text.insert(fire, "pestilenceinfection 200\n        lureinfluence 200\n        ");
        // The stream is a temporary: it is closed, and the text written out, at the end of this
        // statement. The reload on the next line would otherwise read an unfinished file.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
        VLLogPersistence::instance();
        SimManager::instance().clearEvents();
        at(0.0);
    }

    // The lure test hands race 2 to another driver, and that setting lives in a singleton that
    // outlasts the test. Putting it back here keeps later tests independent of it, even when a
    // test stops early.
    void TearDown() override
    {
        VLLogNetwork::instance().setLocalRace(2, true);
        MobileWorldTest::TearDown();
    }

    // Sets the base of a named throw. In the stare tests a base of 0 makes the throw fail and 100
    // makes it succeed, which takes the chance out of them.
    static void setThrow(const char* name, std::int32_t base) { VLPhysSavingThrowTable::instance().set(name, base); }
};

// The demo's body types for stone and iron skin: the claw bites a selectable victim under either
// with its multiplier, 0.2 and 0.5 of its damage 5, so that a blow takes at most 1 and 2 hit points
// (1 + trunc((ratio - 1) (5 m - 1)) for a ratio of rolls up to 2); an immobile actor, which is not
// selectable, keeps its class's body type under iron skin.
TEST_F(ControlEnchantmentTest, StoneAndIronSkinTakeTheClawsMultipliersOfTheDemoData)
{
    // The four blows of a case span 8 s, longer than the 5 s after which a stare makes its first
    // throw. A base of 0 keeps the victim stone for all of them.
    setThrow("gorgon_stare", 0);
    const struct
    {
        // The most per blow follows from the formula above at a ratio of 2: bare 1 + trunc(5 - 1)
        // = 5, under iron skin 1 + trunc(2.5 - 1) = 2, as stone 1 + trunc(1 - 1) = 1.
        const char* what;
        std::optional<VLLogEnchantmentCode> enchantment;
        const char* bodyType;
        float multiplier;
        std::int32_t mostPerBlow;
    } cases[] = {{"bare", std::nullopt, "HUMANOID", 1.0f, 5},
                 {"under iron skin", VLLogEnchantmentCode::IRON_SKIN, "IRON_SKIN", 0.5f, 2},
                 {"turned to stone", VLLogEnchantmentCode::GORGON_STARE, "TURNED_TO_STONE", 0.2f, 1}};
    constexpr std::int32_t blows = 4;
    double now = 1.0;
    // Each case makes a fresh pair, so that the loss is counted from 100 again. The time never
    // goes back: the cases start at 1, 19 and 37 s, four blows of 2 s and a pause of 10 s apart.
    for (const auto& c : cases)
    {
        at(now);
        VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f, RACE_1);
        VLLogMobileActor* pVictim = makeMobile("goblin", 5.0f, 4.0f, RACE_2);
        ASSERT_TRUE(pGoblin && pVictim);
        if (c.enchantment == VLLogEnchantmentCode::IRON_SKIN)
            pVictim->addEnchantment(new VLLogActorEnchantmentIronSkinI(spellIndex("iron_skin"), pVictim), false);
        if (c.enchantment == VLLogEnchantmentCode::GORGON_STARE)
            pVictim->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pVictim), false);
        EXPECT_EQ(bodyTypeName(pVictim->specialBodyType()), c.bodyType) << c.what;
        // The claw is taken by index below, so the test makes sure that it is the goblin's one
        // weapon.
        ASSERT_EQ(pGoblin->weaponCount(), 1u);
        VLLogWeapon& claw = pGoblin->weapon(0);
        EXPECT_FLOAT_EQ(claw.damageMultiplierAgainst(*pVictim), c.multiplier) << c.what;
        // The attack only starts the blow; the hit comes as an event, which is run 1 s later. The
        // loss is counted over all blows so far, so both bounds grow with the count: after the
        // third blow under iron skin it must lie between 3 and 6.
        for (std::int32_t blow = 1; blow <= blows; ++blow)
        {
            VLLogWeapon::FireTests fireTests;
            claw.setTarget(pVictim, fireTests);
            claw.attack(nullptr);
            runEventsAt(now + 1.0);
            now += 2.0;
            at(now);
            // Taken from the full 100 hit points that the fixture gives a goblin, not from the
            // value before the blow.
            const std::int32_t lost = 100 - pVictim->hitPoints();
            EXPECT_GE(lost, blow) << c.what << ": every blow lands";
            EXPECT_LE(lost, blow * c.mostPerBlow) << c.what;
        }
        now += 10.0;
    }

    VLLogImmobileActor* pTower = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_2), "tower",
                                                     MexTransform3d(MexPoint3d(10.0f, 10.0f, groundAt(10.0f, 10.0f))),
                                                     50, VLLogActor::ARTIFACT, &pTower));
    pTower->addEnchantment(new VLLogActorEnchantmentIronSkinI(spellIndex("iron_skin"), pTower), false);
    // The tower does bear the enchantment; this rules out that its body type stays merely because
    // the enchantment was refused.
    ASSERT_TRUE(pTower->hasEnchantment(VLLogEnchantmentCode::IRON_SKIN));
    EXPECT_EQ(bodyTypeName(pTower->specialBodyType()), "BUILDING") << "not selectable";
}

// Gorgon stare.

TEST_F(ControlEnchantmentTest, TheStareTurnsToStoneAndThrowsOncePerPeriodUntilOneSucceeds)
{
    // A base of 0 is set before the stare is laid, so that no throw can end it before the steps
    // below choose their own base.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    setThrow("gorgon_stare", 0);
    pGoblin->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pGoblin), false);
    EXPECT_TRUE(isStone(*pGoblin));
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::STONE);
    EXPECT_NE(pGoblin->specialBodyType(), pGoblin->physicalData().bodyType()) << "turned to stone";

    // The throw is due 5 s after the stare; every 5 s after a failure. A success ends it in the
    // update where it is rolled.
    const struct
    {
        double t;
        std::int32_t base;
        bool stoneAfter;
    } steps[] = {{4.9, 100, true}, {5.1, 0, true}, {9.9, 100, true}, {10.2, 100, false}};
    // Steps with base 100 show that no throw is made before it is due: at 4.9 and 9.9 one would
    // succeed, yet the goblin stays stone. At 5.1 a throw is due and fails with base 0. The next
    // is then due about 5 s later, and 10.2 lies past that whether it is counted from 5.0 or from
    // 5.1.
    for (const auto& step : steps)
    {
        at(step.t);
        setThrow("gorgon_stare", step.base);
        // The throw is made inside the update, so the base for the step has to be in the table
        // before this call.
        pGoblin->enchantments()->updateAll();
        EXPECT_EQ(pGoblin->hasEnchantment(VLLogEnchantmentCode::GORGON_STARE), step.stoneAfter) << step.t;
    }
    // The enchantment's end must undo each thing it did, so the look and the activity are checked
    // apart from the enchantment itself.
    EXPECT_FALSE(isStone(*pGoblin));
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE) << "it thinks again";
    EXPECT_EQ(childrenNamed(*pGoblin->pEntity(), "magic_resistance"), 1u) << "the flash of the success";
    EXPECT_FALSE(pGoblin->isInvisible());
}

// Compares event counts to show who falls: the walker's stare schedules one event and the flier's
// two. Then the clock is moved to just before and exactly to the impact.
TEST_F(ControlEnchantmentTest, AFlierTurnedToStoneFallsAndHitsTheGroundAfterTheFallButAWalkerDoesNot)
{
    setThrow("gorgon_stare", 0);
    VLLogMobileActor* pBat = makeMobile("bat", 6.0f, 4.0f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 4.0f);
    // The bat hovers 5 above the ground: not moving.
    W4dEntity& entity = *pBat->pEntity();
    MexTransform3d transform = entity.globalTransform();
    MexPoint3d up = transform.position();
    // The height is taken from the ground under the bat, not from zero, because the length of the
    // fall is what sets the time: 5 high at a drop speed of 5 is 1 s.
    up.setZ(groundAt(up.x(), up.y()) + 5.0f);
    transform.setPosition(up);
    entity.globalTransform(transform);
    // A hovering bat must not count as moving, so that the fall tested is that of a flier standing
    // in the air.
    ASSERT_FALSE(pBat->isMoving());

    // Making the creatures may have scheduled events of their own; with those cleared, the counts
    // below come from the two stares alone. The second count includes the first: 1 for the goblin
    // and 2 for the bat.
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pGoblin), true);
    EXPECT_EQ(SimManager::instance().eventCount(), 1u) << "only the end of the stare";
    pBat->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pBat), true);
    EXPECT_EQ(SimManager::instance().eventCount(), 3u) << "the end and the ground impact";

    // Drop speed 5: the impact after 1 s takes all of a stone flier's hit points.
    runEventsAt(0.99);
    EXPECT_GT(pBat->hitPoints(), 0);
    runEventsAt(1.0);
    EXPECT_EQ(pBat->hitPoints(), 0);
    // The walker, just as much stone, stands through the same moment and loses nothing.
    EXPECT_EQ(pGoblin->hitPoints(), 100);
}

// Follows a stoned creature past its death: its own entity is hidden, a statue of the same name
// and the shards stand beside it under the same parent, and both go at set times. A second
// creature, whose spell has no shatter, must leave no statue at all.
TEST_F(ControlEnchantmentTest, AStonedCreatureThatDiesShattersAndWithoutAShatterNothingStays)
{
    setThrow("gorgon_stare", 0);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    pGoblin->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pGoblin), true);
    // Laid after the stare, the bloodlust is the last in the list, which is how its glow is found
    // again after the death.
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pGoblin), true);
    // The entity, its parent and a copy of its name are taken before the death, as the checks look
    // among the parent's children afterwards and must not depend on what the dead actor still
    // refers to.
    W4dEntity* pEntity = pGoblin->pEntity();
    const W4dEntity& parent = *pEntity->pParent();
    const std::string name = pEntity->name().text().c_str();
    // Dying at 2.0 fixes the times of the steps: a third of 1.5 s is 0.5, so the statue goes at
    // 2.5, and the shards go at 3.5. Each limit is tried 0.01 s before and after.
    at(2.0);
    pGoblin->die();
    EXPECT_FALSE(pEntity->visible()) << "the creature's own entity is hidden";
    EXPECT_EQ(pGoblin->enchantments()->list().back()->victimEffect(), nullptr)
        << "the glow does not stay on the entity that the corpse takes";
    // The shatter lasts 1.5 s: the statue goes after a third of it, the shards at its end.
    const struct
    {
        double t;
        // This count includes the hidden creature, which has the same name: 2 is the creature with
        // its statue, 1 the creature alone.
        std::size_t statues;
        std::size_t shards;
    } steps[] = {{2.0, 2, 1}, {2.49, 2, 1}, {2.51, 1, 1}, {3.49, 1, 1}, {3.51, 1, 0}};
    for (const auto& step : steps)
    {
        at(step.t);
        // Entities that are due to go pass through the deletion queue, so they are counted only
        // after it has run for the step's time.
        W4dDeletionQueue::instance().update();
        EXPECT_EQ(childrenNamed(parent, name.c_str()), step.statues) << step.t << ": the creature and its statue";
        EXPECT_EQ(childrenNamed(parent, "stone_shards"), step.shards) << step.t;
    }

    // A stare of a spell without a shatter: the statue goes at once and the victim stays hidden.
    VLLogMobileActor* pOther = makeMobile("goblin", 8.0f, 4.0f);
    // The class makes it a stare, while the index points it to the data of another spell, one that
    // has no shatter. This is how the case is reached without changing the data.
    pOther->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("invisibility"), pOther), true);
    W4dEntity* pOtherEntity = pOther->pEntity();
    pOther->die();
    at(3.52);
    W4dDeletionQueue::instance().update();
    // Both goblins share the name, and the first one's statue went at 2.5. A statue left by the
    // second would make this 3.
    EXPECT_EQ(childrenNamed(parent, name.c_str()), 2u) << "the two dead goblins only";
    EXPECT_FALSE(pOtherEntity->visible());
}

// Lure.

TEST_F(ControlEnchantmentTest, TheLureDrawsOnlyCreaturesThatAreNotFriendsOfTheCasterAndLetsThemGoAtItsEnd)
{
    // Race 1 lures a race-2 goblin: its race-2 neighbours attack it, race 1's own never do.
    VLLogMobileActor* pVictim = makeMobile("goblin", 4.0f, 4.0f, RACE_2);
    // Each of the others differs in one point from this one, which stands 3 away and is drawn: the
    // next is of the caster's race, the third is 12 away, and the wolf, about 4.2 away, resists.
    VLLogMobileActor* pNeighbour = makeMobile("goblin", 7.0f, 4.0f, RACE_2);
    VLLogMobileActor* pOwn = makeMobile("goblin", 4.0f, 7.0f, RACE_1);
    VLLogMobileActor* pFar = makeMobile("goblin", 4.0f, 16.0f, RACE_2);
    VLLogMobileActor* pResisting = makeMobile("wolf", 7.0f, 7.0f, RACE_2);
    // The neighbour has to be idle beforehand, so that its later target and its two orders can
    // only come from the lure.
    ASSERT_TRUE(pNeighbour->isIdle());
    pVictim->addEnchantment(new VLLogActorEnchantmentLureI(spellIndex("lure"), pVictim, 1), true);
    // With a base of 0 the modifiers decide: the goblins' -200 fails and the wolf's 200 succeeds.
    setThrow("influencesavingthrow", 0);
    // Laying the lure is not what draws attackers here; the update looks for them, makes their
    // throws and gives the orders.
    pVictim->enchantments()->updateAll();

    EXPECT_EQ(pNeighbour->strategyQueue().currentTarget(), pVictim);
    EXPECT_EQ(pNeighbour->activity(), VLLogActivityCode::ATTACKING);
    EXPECT_EQ(pNeighbour->strategyQueue().size(), 2u) << "the attack, then standing where it stood";
    for (const VLLogMobileActor* pLeft : {pOwn, pFar, pResisting})
        EXPECT_EQ(pLeft->strategyQueue().currentTarget(), nullptr);
    // The success is remembered on the creature, so that it does not have to throw again at each
    // update of the lure.
    EXPECT_TRUE(pResisting->savingThrowStillValid(vlPhysKey("lureinfluence"))) << "left alone for 3 s";

    // Where the victim's race is driven elsewhere, nothing is ordered.
    VLLogMobileActor* pLater = makeMobile("goblin", 5.0f, 2.0f, RACE_2);
    // The later goblin stands about 2.2 from the victim, nearer than the neighbour that was drawn,
    // and is of the same race and class. Only the change of driver can keep it from being ordered.
    VLLogNetwork::instance().setLocalRace(2, false);
    pVictim->enchantments()->updateAll();
    EXPECT_EQ(pLater->strategyQueue().currentTarget(), nullptr);
    VLLogNetwork::instance().setLocalRace(2, true);

    // At the end, an attacker that is no enemy of the victim's race gives up.
    pVictim->removeEnchantment(VLLogEnchantmentCode::LURE, true);
    // The neighbour's queue is updated once after the lure is gone, before the test looks at
    // whether the attack was given up.
    pNeighbour->strategyQueue().update();
    EXPECT_NE(pNeighbour->strategyQueue().currentTarget(), pVictim);
    EXPECT_NE(pNeighbour->activity(), VLLogActivityCode::ATTACKING);
}

// Pestilence.

TEST_F(ControlEnchantmentTest, PestilenceDrainsInProportionCarriesFractionsAndStopsAtTheFloor)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f, RACE_2);
    // The numbers below are worked out for 100 hit points, at which a point lost is also a
    // hundredth of the health.
    ASSERT_EQ(pGoblin->maxHitPoints(), 100);
    // The pointer is kept after the actor has been given the enchantment, so that the test can
    // drive its updates one at a time.
    auto* pPestilence = new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), pGoblin, 1);
    pGoblin->addEnchantment(pPestilence, true);
    pPestilence->update();
    EXPECT_FALSE(pPestilence->isFirstUpdate());
    EXPECT_EQ(pGoblin->hitPoints(), 100) << "the first update only starts the clock";

    // 0.06 s at full health is 100 × 0.06 / 20 = 0.3 points: 0, 0, 0, then 1.
    const std::int32_t expected[] = {100, 100, 100, 99};
    // Hit points are whole, so the fractions add up until they make one: 0.3, 0.6 and 0.9 take
    // nothing, 1.2 takes one point and carries 0.2.
    for (int i = 0; i < 4; ++i)
    {
        at(0.06 * (i + 1));
        pPestilence->update();
        EXPECT_EQ(pGoblin->hitPoints(), expected[i]) << i;
    }
    // A 1 s step at 99 of 100 takes 99 × 1 / 20 = 4.95 and the carried 0.2.
    at(1.24);
    pPestilence->update();
    // 4.95 and 0.2 make 5.15: 5 points go, leaving 94, and about 0.15 is carried on. Without the
    // carry only 4 would go.
    EXPECT_EQ(pGoblin->hitPoints(), 94);
    EXPECT_EQ(pPestilence->healthLevel(), 0);

    // Long steps bring it down to 0.2 and no further; the marker turns below 0.7 and 0.4.
    std::int32_t levelAt50 = -1;
    // The drain slows as health falls, from about 4.7 points a second at 94 to 2.5 at 50, so the
    // floor is reached after some 30 s. The remaining steps, up to 200.24 s, show that it holds.
    for (int s = 2; s < 200; ++s)
    {
        at(1.24 + s);
        pPestilence->update();
        // Only the first time at or below 50 counts. A step there takes less than 3 points, so the
        // health read is still above 40 and the marker's level must be 1.
        if (pGoblin->hitPoints() <= 50 && levelAt50 < 0)
            levelAt50 = pPestilence->healthLevel();
    }
    EXPECT_EQ(levelAt50, 1);
    EXPECT_EQ(pGoblin->hitPoints(), 20);
    EXPECT_EQ(pPestilence->healthLevel(), 2);

    // An undead carrier takes nothing.
    VLLogMobileActor* pRaised = makeMobile("goblin", 12.0f, 12.0f, RACE_2);
    // The goblin counts as undead here by having no body type of its own any more; all else is as
    // with the first carrier.
    pRaised->clearBodyType();
    auto* pCarried = new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), pRaised, 1);
    pRaised->addEnchantment(pCarried, true);
    pCarried->update();
    // The first update started the clock at 200.24, so this step spans nearly 100 s. It would
    // bring a living goblin down to the floor of 20; the full 100 shows that nothing at all was
    // drained.
    at(300.0);
    pCarried->update();
    EXPECT_EQ(pRaised->hitPoints(), 100);
}

// Checks the choice of the next victim through the returned actor and through the throws that each
// creature remembers: a remembered throw shows that it was tried and resisted, none that it was
// passed over.
TEST_F(ControlEnchantmentTest, TheNearestFailingCandidateCatchesItAndOnesThatResistOrRecoveredAreSafe)
{
    VLLogMobileActor* pCarrier = makeMobile("goblin", 4.0f, 4.0f, RACE_2);
    VLLogMobileActor* pFar = makeMobile("goblin", 8.0f, 4.0f, RACE_2);
    VLLogMobileActor* pNear = makeMobile("goblin", 4.0f, 7.0f, RACE_2);
    // The ally is the nearest of all, about 1.1 away, and the wolf comes next at about 1.4.
    // Picking the goblin 3 away therefore takes both rules: the caster's race is left out, and a
    // creature that resists passes the infection on to the next.
    VLLogMobileActor* pAlly = makeMobile("goblin", 5.0f, 4.5f, RACE_1);
    VLLogMobileActor* pWolf = makeMobile("wolf", 3.0f, 5.0f, RACE_2);

    EXPECT_EQ(VLLogActorEnchantmentPestilenceI::spreadInfection(*pCarrier, 1), pNear) << "3 away, not 4";
    EXPECT_TRUE(pWolf->savingThrowStillValid(vlPhysKey("pestilenceinfection"))) << "it resisted";
    EXPECT_FALSE(pAlly->savingThrowStillValid(vlPhysKey("pestilenceinfection"))) << "never tried";
    EXPECT_EQ(VLPhysSavingThrowTable::instance().value(vlPhysKey("pestilenceinfectionsavingthrow")), 30);

    // One infected already is passed over; one that recovered is safe for 10 s.
    pNear->addEnchantment(new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), pNear, 1), true);
    pFar->addEnchantment(new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), pFar, 1), true);
    // Infected and cured at time 0, this goblin is safe until 10. The near one still bears the
    // pestilence, so no candidate is left and the result is null.
    pFar->removeEnchantment(VLLogEnchantmentCode::PESTILENCE, true);
    EXPECT_EQ(VLLogActorEnchantmentPestilenceI::spreadInfection(*pCarrier, 1), nullptr);
    // Just past the 10 s the far goblin can catch it again, while the near one is still infected
    // and so still passed over.
    at(10.01);
    EXPECT_EQ(VLLogActorEnchantmentPestilenceI::spreadInfection(*pCarrier, 1), pFar);
}

// Fear.

TEST_F(ControlEnchantmentTest, TheFlightRunsTheDurationAtSpeedPlusTheDistanceLongerTheWeakerTheResistance)
{
    const MexPoint2d p(10.0f, 10.0f);
    // A goblin of speed 2, 3 away from the point along x, fear lasting 10 s.
    const struct
    {
        std::int32_t modifier;
        float distance;
    } cases[] = {{0, 34.5f}, {100, 23.0f}, {-100, 46.0f}};
    // The base is 10 × 2 + 3 = 23, the way run in the time plus the distance already there. The
    // factors are 1.5 for a modifier of 0, 1 for 100 and 2 for -100, which gives 34.5, 23 and 46.
    // The distance is counted from the feared point, hence 10 + distance on x, while y stays as it
    // was.
    for (const auto& c : cases)
    {
        const MexPoint2d t = VLLogActorEnchantmentFearI::flightTarget(MexPoint2d(13.0f, 10.0f), p, 10.0, 2.0f,
                                                                      c.modifier);
        EXPECT_NEAR(t.x(), 10.0f + c.distance, 1e-4) << c.modifier;
        EXPECT_NEAR(t.y(), 10.0f, 1e-4) << c.modifier;
    }
    // On the point itself: (10 × 2 + 1) × 1.5 in some direction.
    const MexPoint2d drawn = VLLogActorEnchantmentFearI::flightTarget(p, p, 10.0, 2.0f, 0);
    EXPECT_NEAR(std::sqrt(drawn.sqrDistance(p)), 31.5f, 1e-3);
}

// Follows one fear from its orders through a renewal to its end, then lays two fears that must
// give no orders. The flight is known by the command id that it shares with the enchantment.
TEST_F(ControlEnchantmentTest, AFearedGoblinFleesUntilTheEndButACopyOrASecondFearGivesNoOrder)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 6.0f);
    const std::int32_t fear = spellIndex("fear");
    pGoblin->addEnchantment(new VLLogActorEnchantmentFearI(fear, pGoblin, MexPoint2d(6.0f, 6.0f), false), true);
    // The first fear stays the one in the list when a second is laid, so this pointer is still
    // good for the expiry check further down.
    const auto* pFear =
        static_cast<const VLLogActorEnchantmentFearI*>(pGoblin->enchantments()->list().front());
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::FLEEING);
    ASSERT_TRUE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::MOVE_TO));
    EXPECT_EQ(pGoblin->strategyQueue().size(), 2u) << "the flight, then back to where it stood";
    // The cast rests on the assertion above that the current operation is a move.
    const auto* pFlight = static_cast<const VLLogMoveToOperation*>(pGoblin->strategyQueue().front());
    EXPECT_EQ(pFlight->commandId(), pFear->commandId());
    EXPECT_EQ(pFear->commandId().actorId(), pGoblin->clientData());
    // The goblin starts 2 from the point, so a destination more than 2 away shows that it does not
    // run towards it.
    MexPoint2d to;
    ASSERT_TRUE(pGoblin->strategyQueue().destination(&to));
    EXPECT_GT(std::sqrt(to.sqrDistance(MexPoint2d(6.0f, 6.0f))), 2.0f) << "away from the point";

    // Again: the end moves, the orders stay as they are.
    at(5.0);
    // The second fear comes from the other side, at x 9 instead of 6. A new flight would have been
    // a new order, but the queue keeps its two, and only the end moves: 5 + 10 = 15.
    pGoblin->addEnchantment(new VLLogActorEnchantmentFearI(fear, pGoblin, MexPoint2d(9.0f, 6.0f), false), true);
    EXPECT_EQ(pGoblin->strategyQueue().size(), 2u);
    EXPECT_DOUBLE_EQ(pFear->expiryTime(), 15.0);

    // The end cancels the flight.
    pGoblin->removeEnchantment(VLLogEnchantmentCode::FEAR, true);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_FALSE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::MOVE_TO));

    // A copy, and a creature busy with another activity, bear the fear and do not flee.
    VLLogMobileActor* pCopy = makeMobile("goblin", 12.0f, 6.0f);
    pCopy->addEnchantment(new VLLogActorEnchantmentFearI(fear, pCopy, MexPoint2d(6.0f, 6.0f), true), true);
    VLLogMobileActor* pBusy = makeMobile("goblin", 12.0f, 9.0f);
    // The activity has to be set before the fear is laid, because it is when the fear is laid that
    // the choice to flee is made.
    pBusy->setActivity(VLLogActivityCode::CONVERSATION);
    pBusy->addEnchantment(new VLLogActorEnchantmentFearI(fear, pBusy, MexPoint2d(6.0f, 6.0f), false), true);
    for (VLLogMobileActor* pStill : {pCopy, pBusy})
    {
        EXPECT_TRUE(pStill->hasEnchantment(VLLogEnchantmentCode::FEAR));
        EXPECT_TRUE(pStill->strategyQueue().isEmpty());
    }
    EXPECT_EQ(pCopy->activity(), VLLogActivityCode::NONE);
    // A copy gave no flight, so taking its fear off has none to cancel; the removal must still go
    // through.
    pCopy->removeEnchantment(VLLogEnchantmentCode::FEAR, true);
    EXPECT_EQ(pBusy->activity(), VLLogActivityCode::CONVERSATION);
}

// Saved forms.

TEST_F(ControlEnchantmentTest, EachReadsBackWithItsFieldsAndTheStoneLookIsLaidAgain)
{
    // The lure and the pestilence get different races, 3 and 4, neither of them the goblin's own,
    // so that a mixed-up or defaulted field shows after loading.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f, RACE_2);
    setThrow("gorgon_stare", 0);
    pGoblin->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pGoblin), true);
    pGoblin->addEnchantment(new VLLogActorEnchantmentLureI(spellIndex("lure"), pGoblin, 3), true);
    auto* pPestilence = new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), pGoblin, 4);
    pGoblin->addEnchantment(pPestilence, true);
    at(2.0);
    // The first update only starts the clock; without it the next would be the first and the saved
    // flag would still be set.
    pPestilence->update();
    // A world time of its own, found again in the bytes below.
    at(2.5);
    // Only the world time moves, and the pestilence takes its step times from it. 123.75 has an
    // exact binary form, so it can be compared exactly and its eight bytes can be searched for in
    // the saved data.
    W4dManager::instance().setTime(123.75);
    pPestilence->update();
    const float carry = pPestilence->damageCarry();
    pGoblin->addEnchantment(new VLLogActorEnchantmentFearI(spellIndex("fear"), pGoblin, MexPoint2d(2.0f, 4.0f),
                                                           true),
                            true);
    // Saved through the base type, since it is read back through a pointer to that same type.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    const std::uint32_t id = pGoblin->clientData();
    // The goblin goes before its bytes are read, as the actor that comes back bears the same id.
    // What is compared later, the id and the carry, was copied out first.
    deleteWithProcess(pGoblin);

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // The order matters: the registrations are cleared before the load, and the references are
    // fixed up and the load finished after it, before anything of the actor is looked at.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->clientData(), id);
    const auto& list = pRead->enchantments()->list();
    ASSERT_EQ(list.size(), 4u);
    // The list keeps the order in which the enchantments were laid, so one pass through it with a
    // cast for each kind checks both the order and the types.
    auto it = list.begin();
    EXPECT_NE(dynamic_cast<const VLLogActorEnchantmentGorgonStareI*>(*it++), nullptr);
    const auto* pLure = dynamic_cast<const VLLogActorEnchantmentLureI*>(*it++);
    ASSERT_NE(pLure, nullptr);
    EXPECT_EQ(pLure->race(), 3);
    const auto* pBack = dynamic_cast<const VLLogActorEnchantmentPestilenceI*>(*it++);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->race(), 4);
    EXPECT_FALSE(pBack->isFirstUpdate());
    EXPECT_DOUBLE_EQ(pBack->lastUpdateTime(), 123.75);
    EXPECT_DOUBLE_EQ(pBack->lastSpreadTime(), 123.75) << "more than a second after 0";
    EXPECT_FLOAT_EQ(pBack->damageCarry(), carry);
    const auto* pFear = dynamic_cast<const VLLogActorEnchantmentFearI*>(*it++);
    ASSERT_NE(pFear, nullptr);
    EXPECT_EQ(pFear->fearPoint(), MexPoint2d()) << "the point is not saved";
    // The fear was laid as a copy, so false here shows that this mark is not carried in the saved
    // form either.
    EXPECT_FALSE(pFear->isCopy());
    EXPECT_TRUE(isStone(*pRead));
    deleteWithProcess(pRead);

    // The same with a step time that is not finite is refused.
    const double stepTime = 123.75;
    const std::size_t time = bytes.find(std::string(reinterpret_cast<const char*>(&stepTime), sizeof stepTime));
    ASSERT_NE(time, std::string::npos);
    std::string damaged = bytes;
    const double nan = std::nan("");
    // The replacement has the same size as the number it overwrites, so all that follows keeps its
    // place and the only thing wrong is the value.
    damaged.replace(time, sizeof nan, std::string(reinterpret_cast<const char*>(&nan), sizeof nan));
    VLLogPersistence::instance().clearLoadRegistrations();
    pRead = nullptr;
    EXPECT_NE(acttest::load(damaged, pRead).find("not finite"), std::string::npos);
    // A refused load may still have made the actor; it is then deleted with its process, so that
    // nothing of it stays for the next test.
    if (pRead)
        deleteWithProcess(pRead);
}

// The races 9 and -1 lie on either side of the valid ones, so both limits are tried. The
// enchantments are saved on their own, without a victim, as only the race matters.
TEST_F(ControlEnchantmentTest, ASavedPestilenceOrLureWithARaceOutsideTheRacesIsRefused)
{
    const struct
    {
        const char* what;
        VLLogActorEnchantmentI* pEnchantment;
    } cases[] = {
        {"lure of race 9", new VLLogActorEnchantmentLureI(spellIndex("lure"), nullptr, 9)},
        {"pestilence of race -1", new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), nullptr, -1)},
    };
    for (const auto& c : cases)
    {
        const std::string bytes = acttest::saved(c.pEnchantment);
        delete c.pEnchantment;
        // Starting from null makes the delete at the end harmless when the load gives nothing
        // back.
        VLLogActorEnchantmentI* pRead = nullptr;
        EXPECT_NE(acttest::load(bytes, pRead), "") << c.what;
        delete pRead;
    }
}
