// The wizard: its mana and what the difficulty does to it, the creatures it controls, the
// regeneration of a computer wizard, its spell book and the handles in it, the cast link, the
// line test of a cast, the army that dies with it, and its saved form.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/ispellctdptr.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellobserver.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "game/data/heldweapon.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/terrain.hpp"
#include "simulation/manager.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using wiztest::Listener;
using wiztest::WizardWorldTest;

namespace
{
// Returns the live score, not a copy. The tests read a figure before an action and compare the
// difference, so earlier points do not matter.
VLLogScore& scoreOf(VLPhysRace race)
{
    return VLLogScenario::instance().raceScore(race);
}

// A multiset keeps duplicates, so a spell that was entered twice makes the comparison fail, while
// the order of the book is left open.
std::multiset<std::string> namesOf(const ctl_pvector<VLLogSpell>& book)
{
    std::multiset<std::string> names;
    for (const VLLogSpell* pSpell : book)
        names.insert(pSpell->name().c_str());
    return names;
}

// A point above the ground of the level.
MexPoint3d above(float x, float y, float height)
{
    return MexPoint3d(x, y, VLLogScenario::instance().navigation().terrain().height(x, y) + height);
}

// Counts the calls and leaves the pointer alone, since the spell it names is on its way out when
// the call comes.
class CountingObserver : public VLLogSpellObserver
{
public:
    void spellDeleted(VLLogSpell*) override { ++calls; }
    int calls = 0;
};

// Changes one cost in the data file before a wizard is made. The spell data must be read after
// this set-up for the new cost to count, and the test checks the cost of 50 before it builds on
// it.
class SpellCostTest : public WizardWorldTest
{
protected:
    // The tornado costs 50 in this test's data.
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        std::ifstream in("data/spells.dat");
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before the same file is opened again for writing below.
        in.close();
        const std::size_t at = text.find("Cost 40");
        // If the text is not there the set-up fails at once, instead of leaving the old cost for
        // the body to stumble over.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 7, "Cost 50");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything else can read it.
        std::ofstream("data/spells.dat", std::ios::trunc) << text;
    }
};
} // namespace

TEST_F(SpellCostTest, ManaStaysWithinItsBoundsNotifiesOnWholeChangesAndFeedsTheScore)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->characterData().setMaxMana(100);
    // Set before the listener is attached, so this change is not among those it sees.
    pWizard->setMana(30);
    Listener listener;
    pWizard->attach(&listener);
    // 150 is cut to the maximum of 100 and -5 is raised to 0. Each call changes the whole value
    // and so is announced once.
    pWizard->setMana(150);
    EXPECT_EQ(pWizard->mana(), 100);
    pWizard->setMana(-5);
    EXPECT_EQ(pWizard->mana(), 0);
    EXPECT_EQ(listener.seen, (std::vector<std::int32_t>{VLLogWizard::MANA_CHANGED, VLLogWizard::MANA_CHANGED}));

    pWizard->setMana(10);
    listener.seen.clear();
    const std::int32_t gathered = scoreOf(RACE_1).manaGained();
    // The pool goes 10.4, 10.8, 11.2. Its whole part changes at the third step alone, which gives
    // one notification and one point of mana gained in the score, though 1.2 was added.
    for (int i = 0; i < 3; ++i)
        pWizard->changeMana(0.4f);
    EXPECT_EQ(listener.seen.size(), 1u) << "only the third passes 11";
    EXPECT_EQ(pWizard->mana(), 11);
    // The ratio uses the exact pool and mana() its whole part, so the two can differ: 0.112 here
    // against 11 of 100.
    EXPECT_FLOAT_EQ(static_cast<float>(pWizard->manaRatio()), 11.2f / 100.0f);
    EXPECT_EQ(scoreOf(RACE_1).manaGained() - gathered, 1);
    // From 11.2 this leaves -8.8 and a ratio of -0.088. Callers of the ratio must allow for a
    // negative value, which setMana() would have cut to 0.
    pWizard->changeMana(-20.0f);
    EXPECT_LT(pWizard->manaRatio(), 0.0) << "a loss through changeMana has no lower bound";

    pWizard->addSpell("tornado");
    const VLLogSpell* pTornado = pWizard->spellBook().back();
    ASSERT_EQ(pTornado->cost(), 50);
    // 20 is less than the cost of 50, so the spell cannot be afforded, yet payForSpell() below
    // does not refuse. Whether a cast may happen has to be asked before paying.
    pWizard->setMana(20);
    EXPECT_FALSE(pWizard->canAfford(*pTornado));
    const std::int32_t used = scoreOf(RACE_1).manaUsed();
    const std::int32_t cast = scoreOf(RACE_1).spellsCast();
    // The pool is lifted from 20 to 50 and then charged 50. It ends at 0 and not at -30, and the
    // score books the full cost.
    pWizard->payForSpell(pTornado->impl());
    EXPECT_EQ(pWizard->mana(), 0);
    EXPECT_EQ(scoreOf(RACE_1).manaUsed() - used, 50) << "the short pool was raised to the cost first";
    EXPECT_EQ(scoreOf(RACE_1).spellsCast() - cast, 1);
    // The listener is a local object, so it is detached before it goes out of scope; the wizard
    // must not keep a pointer to it.
    pWizard->detach(&listener);
}

TEST_F(WizardWorldTest, DifficultyScalesTheMaximaOutsideAMultiplayerGameAndTheGainsInsideIt)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    VLLogGameData& game = scenario.gameData();
    VLLogWizard* pLocal = makeWizard("wizard_law", 4.0f, 4.0f, RACE_1);
    VLLogWizard* pOther = makeWizard("wizard_law", 8.0f, 4.0f, RACE_2);
    ASSERT_TRUE(pLocal && pOther);
    // The unscaled values are 120 mana and a limit of 25, as the ally shows. A neutral race at the
    // wizard level gets one and a half times both: 180, and 37.5 cut to 37. An enemy at the
    // apprentice level gets three quarters: 90, and 18.75 cut to 18. The adept row raises the mana
    // alone, by a fifth, and the party member gains a quarter at the level where an enemy loses
    // one.
    const struct
    {
        Disposition disposition;
        DifficultyLevel level;
        VLLogGameType type;
        std::int32_t maxMana;
        std::int32_t controlLimit;
    } cases[] = {
        {Disposition::ENEMY, DIFFICULTY_ADEPT, VLLogGameType::SKIRMISH_GAME, 144, 25},
        {Disposition::NEUTRAL, DIFFICULTY_WIZARD, VLLogGameType::SKIRMISH_GAME, 180, 37},
        {Disposition::ALLY, DIFFICULTY_WIZARD, VLLogGameType::SKIRMISH_GAME, 120, 25},
        {Disposition::PARTY_MEMBER, DIFFICULTY_APPRENTICE, VLLogGameType::SINGLE_PLAYER_GAME, 150, 25},
        {Disposition::ENEMY, DIFFICULTY_APPRENTICE, VLLogGameType::SINGLE_PLAYER_GAME, 90, 18},
        {Disposition::ENEMY, DIFFICULTY_WIZARD, VLLogGameType::MULTIPLAYER_GAME, 120, 25},
    };
    for (const auto& c : cases)
    {
        // Disposition, level and game type are set anew for each row, since the scenario keeps
        // them from one row to the next. The wizard itself stays the same, so its maxima must be
        // worked out when asked and not when it was made.
        scenario.setDisposition(1, 2, c.disposition);
        game.difficulty_ = c.level;
        game.setGameType(c.type);
        SCOPED_TRACE(dispositionName(c.disposition) + std::string(" level ") + std::to_string(c.level));
        EXPECT_EQ(pOther->maxMana(), c.maxMana);
        EXPECT_EQ(pOther->controlLimit(), c.controlLimit);
    }
    game.setGameType(VLLogGameType::SKIRMISH_GAME);
    game.difficulty_ = DIFFICULTY_WIZARD;
    // At the level where a neutral or enemy race would be raised, the player's own wizard keeps
    // 120.
    EXPECT_EQ(pLocal->maxMana(), 120) << "the local wizard is its own race's friend";

    // Gains: unscaled outside a multiplayer game, by "mana_increment" inside it; losses never.
    scenario.setDisposition(1, 2, Disposition::ENEMY);
    // The pool starts below the multiplayer maximum of 120, so that a scaled gain is not hidden by
    // the upper bound.
    pOther->setMana(100);
    pOther->changeMana(4.0f);
    EXPECT_EQ(pOther->mana(), 104);
    game.setGameType(VLLogGameType::MULTIPLAYER_GAME);
    pOther->setMana(100);
    pOther->changeMana(4.0f);
    // Four points bring 105 as the whole part, so the gain was scaled to at least 5 and less than
    // 6.
    EXPECT_EQ(pOther->mana(), 105);
    // The loss takes exactly 4. Had it been scaled like the gain, the pool would be back at 100
    // and not at 101.
    pOther->spendMana(4.0f);
    EXPECT_EQ(pOther->mana(), 101);
}

TEST_F(WizardWorldTest, TheControlledCountAndTheRegenerationOfAComputerWizard)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_NE(makeMobile("goblin", 9.0f, 6.0f), nullptr);
    ASSERT_NE(makeMobile("goblin", 9.0f, 9.0f), nullptr);
    VLLogImmobileActor* pShrine = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "shrine",
                                                     MexTransform3d(MexPoint3d(3.0f, 9.0f, 0.0f)), 20,
                                                     VLLogActor::ARTIFACT, &pShrine));
    // These masses are a number kept by the race object and not actors, but they use up the
    // control limit in the same way.
    pWizard->raceObject().setGooeyBlobCount(2);
    EXPECT_EQ(pWizard->controlledCount(), 5) << "three mobile actors less the wizard, a shrine, two masses";
    makeMobile("goblin", 12.0f, 6.0f, RACE_2);
    EXPECT_EQ(pWizard->controlledCount(), 5) << "another race's creature";

    // Two mana a second from the world time; the stamp starts at -1.
    VLLogWizardImpl& impl = pWizard->wizardImpl();
    pWizard->setMana(50);
    at(20.0);
    // From the stamp at -1 to 20.0 is 21 s, worth 42 points, and 50 + 42 = 92.
    impl.regenerateMana();
    EXPECT_EQ(pWizard->mana(), 92);
    at(20.3);
    impl.regenerateMana();
    EXPECT_EQ(pWizard->mana(), 92);
    // 0.3 s is worth 0.6, less than a whole point, so nothing is added and the stamp must stay.
    // Moving it here would lose the time, and a wizard updated often would never regenerate.
    EXPECT_DOUBLE_EQ(impl.regenerationStamp_, 20.0) << "0.6 mana waits";
    at(20.6);
    impl.regenerateMana();
    // Counted from 20.0 again, 0.6 s is worth 1.2. The whole amount is added with its fraction,
    // and the stamp moves up to the present.
    EXPECT_FLOAT_EQ(impl.mana_, 93.2f);
    EXPECT_DOUBLE_EQ(impl.regenerationStamp_, 20.6);
    pWizard->setMana(120);
    at(22.0);
    impl.regenerateMana();
    // The stamp moves even though the pool is full. Had it stayed at 20.6, the call at 22.4 would
    // add 1.8 s worth, 3.6 points, to the 100; as it is, 0.4 s is worth 0.8 and waits.
    EXPECT_DOUBLE_EQ(impl.regenerationStamp_, 22.0) << "a full pool stores nothing up";
    pWizard->setMana(100);
    at(22.4);
    impl.regenerateMana();
    EXPECT_EQ(pWizard->mana(), 100);
}

TEST_F(WizardWorldTest, TheSpellBookHoldsEachSpellOfTheTalismansOnceAndARebuildLeavesTheOldSpellsCasterless)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    const std::multiset<std::string> start{"firebolt", "heal", "summon_goblin"};
    EXPECT_EQ(namesOf(pWizard->spellBook()), start);
    for (const VLLogSpell* pSpell : pWizard->spellBook())
    {
        EXPECT_TRUE(pWizard->knowsSpell(pSpell->index()));
        // The book and the lookup by index hold the same handle, not two handles for one spell.
        EXPECT_EQ(pWizard->spell(pSpell->index()), pSpell);
        EXPECT_EQ(pSpell->caster(), pWizard);
        EXPECT_EQ(pSpell->casterMana(), pWizard->mana());
    }
    const VLPhysSpellDataStore& store = VLPhysSpellDataStore::instance();
    const std::int32_t tornado = store.spellData("tornado")->index();
    EXPECT_FALSE(pWizard->knowsSpell(tornado));
    EXPECT_EQ(pWizard->spell(tornado), nullptr);

    // A second talisman of a spell already given adds nothing.
    auto* pTalisman = new VLLogTalisman(LAW);
    pTalisman->setIngredient(new VLLogIngredient(string("toadstool")));
    ASSERT_TRUE(pWizard->portmanteau().addTalisman(LAW, pTalisman));
    ASSERT_TRUE(pTalisman->hasSpell());
    // Checks the premise: if the ingredient gave a new spell, the comparison after the rebuild
    // would say nothing about duplicates.
    EXPECT_EQ(start.count(pTalisman->spellName().c_str()), 1u) << pTalisman->spellName();
    VLLogSpell* pOld = pWizard->spellBook().front();
    CountingObserver observer;
    pOld->setDeletionObserver(&observer);
    // Stands for something that still needs the spell after its handle is gone, such as a delivery
    // under way.
    const VLLogISpellCtdPtr kept = pOld->countedPointer();
    // The rebuild deletes the old handles, so pOld must not be used from here on. The spell behind
    // it lives on through the counted pointer, which is why that pointer is asked below.
    pWizard->rebuildSpellBook();
    EXPECT_EQ(namesOf(pWizard->spellBook()), start);
    pWizard->rebuildSpellBook();
    EXPECT_EQ(namesOf(pWizard->spellBook()), start);
    // Still one after two rebuilds: the observer belonged to the first handle and was not carried
    // over to the new ones.
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(kept->referenceCount(), 1) << "the delivery's pointer outlives the handle";
    EXPECT_FALSE(kept->hasCaster()) << "the rebuild's notification (1, 16) took the caster";

    // Indexes from the network: an unknown one below 512 adds its spell, one beyond the store none.
    pWizard->addSpellByIndex(tornado);
    EXPECT_TRUE(pWizard->knowsSpell(tornado));
    const std::size_t size = pWizard->spellBook().size();
    // The index is within the permitted range but the store has no spell there, so the book must
    // keep its size and gain no empty entry.
    pWizard->addSpellByIndex(511);
    EXPECT_EQ(pWizard->spellBook().size(), size);
    // A second handle of a known spell stays behind the map's first.
    VLLogSpell* pFirst = pWizard->spell(tornado);
    // Unlike the rebuild, addSpell() does not look for duplicates, and the book now holds two
    // handles for the tornado.
    pWizard->addSpell("tornado");
    EXPECT_EQ(pWizard->spell(tornado), pFirst);
    // With two handles the searches disagree: by index comes the first, by name the last. Code
    // that mixes them may show a cost on one handle and clear it on the other.
    EXPECT_EQ(VLLogWizard::findSpellByName(pWizard->spellBook(), "tornado"), pWizard->spellBook().back());
    EXPECT_EQ(VLLogWizard::findSpellByName(pWizard->spellBook(), "none"), nullptr);

    // The pending cost on the display, and the control limit.
    pFirst->showCostOnCaster();
    EXPECT_EQ(pWizard->pendingManaCost(), pFirst->cost());
    pFirst->clearCostOnCaster();
    EXPECT_EQ(pWizard->pendingManaCost(), 0);
    EXPECT_FALSE(pFirst->casterAtControlLimit());
    // This wizard has no creatures, so 0 controlled against a limit of 0 counts as reached: the
    // test is "at or above", not "above".
    pWizard->characterData().setControlLimit(0);
    EXPECT_TRUE(pFirst->casterAtControlLimit());
}

TEST_F(WizardWorldTest, AHandleTellsItsObserverOnceAndTheImplementationLivesWhileCounted)
{
    CountingObserver observer;
    // Without a caster the handle still answers: it has a race, no mana, and a control limit that
    // counts as reached, so callers need not test for a caster first.
    VLLogSpell* pSpell = VLLogSpell::createCasterless("heal", RACE_2);
    EXPECT_FALSE(pSpell->hasCaster());
    EXPECT_EQ(pSpell->impl().race(), RACE_2);
    EXPECT_EQ(pSpell->casterMana(), 0);
    EXPECT_TRUE(pSpell->casterAtControlLimit());
    EXPECT_EQ(pSpell->cost(), 10);
    pSpell->setDeletionObserver(&observer);
    EXPECT_TRUE(pSpell->isDeletionObserver(&observer));
    VLLogISpellCtdPtr first = pSpell->countedPointer();
    VLLogISpellCtdPtr second = first;
    // Assigning a pointer to itself must leave the count alone. A release before the new hold
    // could destroy the spell in between.
    second = second;
    // One reference for the handle and one for each of the two pointers.
    EXPECT_EQ(first->referenceCount(), 3);
    // The handle tells its observer and gives up its one reference, 3 to 2. The name can still be
    // read because the implementation holds it.
    delete pSpell;
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(first->name(), "heal");
    // Assigning an empty pointer releases the reference without waiting for the end of the scope.
    second = VLLogISpellCtdPtr();
    EXPECT_EQ(first->referenceCount(), 1);

    // Without an observer nothing is told.
    delete VLLogSpell::createCasterless("heal", true);
    EXPECT_EQ(observer.calls, 1);
}

TEST_F(WizardWorldTest, TheCastLinkIsAHandLinkElseTheHipAndAWizardsSpellsFollowItsRace)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_TRUE(pWizard->hasCastLink());
    EXPECT_EQ(pWizard->castLink()->name().text(), "r_hand");
    EXPECT_EQ(pWizard, VLLogScenario::instance().raceController(RACE_1).wizard()) << "the controller took it";
    EXPECT_EQ(pWizard->masterWizard(), pWizard);
    EXPECT_TRUE(pWizard->characterData().hasWizard());

    // Wizards on the bat's model (a "hip") and the goblin's (none of the links), without weapons.
    const struct
    {
        const char* model;
        const char* link;
    } cases[] = {{"bat", "hip"}, {"goblin", nullptr}};
    // Two bodies for the same character: what changes between the rounds is the model, so a
    // different link must come from the model.
    for (const auto& c : cases)
    {
        CtlCountedPtr<W4dEntity> model;
        W4dEntityRepository::instance().prototypeEntity(&model, string(c.model));
        ASSERT_TRUE(model.isSet());
        // The repository's prototype stays untouched; the wizard gets an entity of its own built
        // from it.
        auto* pEntity = new W4dEntity(*model, pDomain_.get(), MexTransform3d(MexPoint3d(3.0f, 3.0f, 0.0f)));
        pEntity->name(string("wizard_chaos"));
        VLLogWizard* pOther =
            VLLogActorMaker::newWizard(&VLLogScenario::instance().raceProcess(RACE_2), pEntity, character("wizard_chaos"));
        pOther->deleteWeapons();
        pOther->refreshCastLinkAndWeapons();
        SCOPED_TRACE(c.model);
        // A null link in the table means that none is expected. Callers have to ask hasCastLink()
        // first, as such a wizard has no link to return.
        if (c.link)
            EXPECT_EQ(pOther->castLink()->name().text(), c.link);
        else
            EXPECT_FALSE(pOther->hasCastLink());
    }

    // A spell weapon whose data name no link of the model leaves from the one named as the cast
    // link.
    VLLogLinearProjectileWeapon firebolt(pWizard, new VLPhysWeapon(string("firebolt")), pWizard->pEntity(),
                                         VLLogProjectileWeapon::EffectorPtr());
    ASSERT_TRUE(firebolt.hasLink());
    EXPECT_EQ(firebolt.link()->name().text(), "r_hand");

    pWizard->raceChanged(RACE_3);
    // The race is kept in the implementation that handles and counted pointers share, so a spell
    // already handed out changes with the wizard.
    for (const VLLogSpell* pSpell : pWizard->spellBook())
        EXPECT_EQ(pSpell->impl().race(), RACE_3);
}

TEST_F(WizardWorldTest, ACastLineIsOutOfRangeBeyondTheRangeBehindCoverBeforeItsEndAndClearOtherwise)
{
    NavManager& space = VLLogScenario::instance().navigation();
    const MexPoint3d from = above(15.0f, 9.0f, 2.0f);
    const MexPoint3d open = above(15.0f, 5.0f, 2.0f);
    const MexPoint3d yard = above(15.0f, 14.0f, 2.0f);
    const float range = 100.0f;
    // castLineTest() takes the square of the range. The line is 4 long over level ground, so this
    // is 16, and the 100 above stands for a reach of 10.
    const float squared = from.sqrEuclideanDistance(open);
    // A distance equal to the range still succeeds, and a range smaller by 0.01 fails. The value
    // is computed by the same function as the distance, so the equality does not suffer from
    // rounding.
    EXPECT_EQ(VLLogWizard::castLineTest(from, open, squared, 0), VLLogCastResult::SUCCEEDED) << "at the range";
    EXPECT_EQ(VLLogWizard::castLineTest(from, open, squared - 0.01f, 0), VLLogCastResult::OUT_OF_RANGE);
    // The yard is 5 away, 25 against 100, so the range cannot be the reason for the refusal.
    EXPECT_EQ(VLLogWizard::castLineTest(from, yard, range, 0), VLLogCastResult::BEHIND_COVER) << "the yard's wall";

    // A stone just before the end: within 0.25 of it the hit does not block.
    W4dEntity target(nullptr, MexTransform3d());
    target.clientData(77);
    const struct
    {
        float centreY;
        std::uint32_t ignore;
        VLLogCastResult result;
    } cases[] = {
        {5.55f, 0, VLLogCastResult::BEHIND_COVER},  // its face at 5.75, 0.75 from the end
        {4.9f, 0, VLLogCastResult::SUCCEEDED},      // its face at 5.1, 0.1 from the end
        {5.55f, 77, VLLogCastResult::SUCCEEDED},    // the target's own obstacle
        {5.55f, 78, VLLogCastResult::BEHIND_COVER}, // another's
    };
    for (const auto& c : cases)
    {
        // The line comes from y = 9 down to y = 5, so it meets the stone at its centre plus the
        // radius: 5.55 + 0.2 = 5.75, or 4.9 + 0.2 = 5.1. The stone is local to the loop body, as
        // two rows with their own stones must not mix.
        NavCircleObstacle stone(space, 15.0f, c.centreY, 0.2f, 0.0f, 5.0f, MexTransform3d(), 0);
        stone.setEntity(&target);
        SCOPED_TRACE(c.centreY);
        SCOPED_TRACE(c.ignore);
        EXPECT_EQ(VLLogWizard::castLineTest(from, open, range, c.ignore), c.result);
        stone.clearEntity();
    }
}

TEST_F(WizardWorldTest, TheArmyOfADeletedWizardDiesWithinTheWindowAndManaGoesToTheMaster)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    std::vector<VLLogMobileActor*> army;
    for (int i = 0; i < 5; ++i)
    {
        army.push_back(makeMobile("goblin", 9.0f + 2.0f * static_cast<float>(i), 9.0f));
        ASSERT_NE(army.back(), nullptr);
        // The link that the wizard's deletion has to undo; a creature that kept it would point to
        // a deleted wizard.
        army.back()->setMasterWizard(pWizard);
    }
    pWizard->setMana(10);
    army.front()->giveManaToMasterWizard(5.0f);
    EXPECT_EQ(pWizard->mana(), 15);

    at(30.0);
    // Cleared just before the deletion, so that the count below is one event for each creature of
    // the army and nothing older.
    SimManager::instance().clearEvents();
    // The army does not die along with the wizard: its links are cut at once and its deaths are
    // scheduled as events.
    delete pWizard;
    for (VLLogMobileActor* pGoblin : army)
        EXPECT_FALSE(pGoblin->hasMasterWizard());
    EXPECT_FALSE(VLLogScenario::instance().raceController(RACE_1).hasWizard());
    ASSERT_EQ(SimManager::instance().eventCount(), army.size());
    // The window opens 1.5 s after the deletion at 30.0 and closes at 34.5. The test checks its
    // two edges and leaves open when a single goblin falls in between.
    at(31.5 - 1e-9);
    SimManager::instance().executeDueEvents();
    for (VLLogMobileActor* pGoblin : army)
        EXPECT_FALSE(pGoblin->isDead());
    at(34.5);
    SimManager::instance().executeDueEvents();
    for (VLLogMobileActor* pGoblin : army)
        EXPECT_TRUE(pGoblin->isDead());
}

TEST_F(WizardWorldTest, AWizardReadBackRebuildsItsBookAndFindsItsCastLinkAgain)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(77);
    pWizard->setInitialAIState(string("quickbattle_default"));
    pWizard->setNextSummonTime(42.0);
    const std::uint32_t id = pWizard->clientData();
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pWizard));
    // The original goes before the load, since the wizard that is read back takes the same id and
    // the place as wizard of its race.
    delete pWizard;

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // The references are resolved first, then finishLoad() completes the actors; the book, the
    // cast link and the master are checked after both.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogWizard*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->clientData(), id);
    EXPECT_EQ(pBack->mana(), 77);
    EXPECT_EQ(pBack->aiStateName(), "quickbattle_default");
    EXPECT_DOUBLE_EQ(pBack->nextSummonTime(), 42.0);
    // The pending cost belongs to the display and starts at zero after a load.
    EXPECT_EQ(pBack->pendingManaCost(), 0);
    EXPECT_EQ(namesOf(pBack->spellBook()), (std::multiset<std::string>{"firebolt", "heal", "summon_goblin"}));
    ASSERT_TRUE(pBack->hasCastLink());
    EXPECT_EQ(pBack->castLink()->name().text(), "r_hand");
    EXPECT_EQ(pBack->masterWizard(), pBack);
    EXPECT_EQ(&pBack->characterData().wizard(), pBack);
    // Here just the length is compared, so this shows that no field was lost or added and says
    // nothing about the order or content of the bytes.
    EXPECT_EQ(acttest::saved(pRead).size(), bytes.size());
    // Taken while the wizard can still be asked for it. The pointer frees the character data at
    // the end of the scope, after the wizard that refers to it is gone.
    std::unique_ptr<VLLogCharacterData> readCharacter(&pBack->characterData());
    deleteWithProcess(pRead);
}

TEST_F(WizardWorldTest, AWizardOutOfReachCastsFromTheNearestOfItsRacesShrines)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 19.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    VLLogMobileActor* pArcher = makeMobile("archer", 4.0f, 6.0f);
    ASSERT_TRUE(pArcher && pArcher->hasWeapons());
    auto* pBow = dynamic_cast<VLLogProjectileWeapon*>(&pArcher->weapon(0));
    ASSERT_NE(pBow, nullptr);
    const MexPoint3d target = above(16.0f, 4.0f, 0.5f);
    VLLogActor* pLauncher = nullptr;
    W4dEntity* pHit = nullptr;
    MexPoint3d end;
    // With no shrine in the race the answer is 0; the wizard does not offer itself as the
    // launcher.
    EXPECT_EQ(pWizard->bestLauncherForPoint(target, &pLauncher, *pBow, &pHit, &end), 0) << "no shrines yet";

    VLLogImmobileActor* pFar = nullptr;
    VLLogImmobileActor* pNear = nullptr;
    VLLogProcess* pProcess = &VLLogScenario::instance().raceProcess(RACE_1);
    // The farther shrine, 6 from the target, is made first and the nearer one, 3 away, second.
    // Picking the nearer one therefore cannot come from the order of creation.
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(pProcess, "shrine", MexTransform3d(MexPoint3d(10.0f, 4.0f, 0.0f)),
                                                     20, VLLogActor::ARTIFACT, &pFar));
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(pProcess, "shrine", MexTransform3d(MexPoint3d(13.0f, 4.0f, 0.0f)),
                                                     20, VLLogActor::ARTIFACT, &pNear));
    // Both shrines must be registered with the race, because that list is where the wizard looks
    // for launchers.
    ASSERT_EQ(pWizard->raceObject().usableObjects().size(), 2u);
    EXPECT_EQ(pWizard->bestLauncherForPoint(target, &pLauncher, *pBow, &pHit, &end), ATTACK_CLEAR);
    EXPECT_EQ(pLauncher, pNear);

    // Out of the wizard's own range, within a shrine's: the first shrine that reaches it.
    VLLogActor* pOrigin = pWizard;
    // The range is squared again. Seen from above, the wizard is 9 + 25 = 34 from the target and
    // beyond 16, the far shrine is at 36, and the near one at 9 is within reach.
    EXPECT_EQ(pWizard->castOriginTest(target, 16.0f, &pOrigin, 0), VLLogCastResult::SUCCEEDED);
    EXPECT_EQ(pOrigin, pNear);
    // The origin is both read and written by the call, so it is set again before the next one.
    pOrigin = pWizard;
    EXPECT_EQ(pWizard->castOriginTest(target, 1.0f, &pOrigin, 0), VLLogCastResult::OUT_OF_RANGE);
    // A failure clears the origin, so a caller must look at the result before using it.
    EXPECT_EQ(pOrigin, nullptr);
    pOrigin = pFar;
    // At 400 the wizard reaches the target itself. The origin was set to the far shrine beforehand
    // so that an unchanged value can be told from one written by the call.
    EXPECT_EQ(pWizard->castOriginTest(target, 400.0f, &pOrigin, 0), VLLogCastResult::SUCCEEDED);
    EXPECT_EQ(pOrigin, pFar) << "the wizard's own success leaves the origin as it was";
}
