// Casting on the demo level: what the can-cast tests answer for casterless spells and for a
// wizard (mana before range, range, cover, a shrine as cast origin), the payment, a firebolt cast
// at a goblin, and the bursts of a multi-burst spell.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/spells/ispellctdptr.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/summonmissile.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/logic/scenario/characterdata.hpp"

#include "game/logic/services/persistence.hpp"

#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/weapondata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/target.hpp"
#include "navigation/terrain.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/process.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace
{
// A location spell of five bursts over 2.0 s within 3.0 of the point; each burst detonates on the
// spot, reaching every actor within 40 for 1 damage. "single_burst" is the same with one burst.
const char* const castSpells = R"(
spell
{
Name five_bursts
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
RangeIfNonProjectile 15
DamageValue 1
DetonationRadius 40
NumberInBurst 5
MultiBurstDuration 2.0
MultiBurstRadius 3.0
}

spell
{
Name single_burst
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 1
DetonationRadius 40
NumberInBurst 1
MultiBurstDuration 2.0
MultiBurstRadius 3.0
}
)";

// A saved game's casts and world are one item: the wizard's character comes before the actors.
struct CharacterAndActor
{
    // Both pointers start null and are filled by the read. The struct frees neither, so whoever
    // loads an item has to take over the character and the actor.
    VLLogCharacterData* pCharacter = nullptr;
    SimActor* pActor = nullptr;
    static const char* perClassName() { return "casttest::CharacterAndActor"; }
    // Character first and actor second is the order in which perRead takes them back. A change to
    // one of the two functions needs the same change in the other.
    friend void perWrite(PerOstream& out, const CharacterAndActor& item)
    {
        out << static_cast<const VLLogCharacterData*>(item.pCharacter) << static_cast<const SimActor*>(item.pActor);
    }
    friend void perRead(PerIstream& in, CharacterAndActor& item) { in >> item.pCharacter >> item.pActor; }
};

// The height is counted from the terrain at (x, y), not from zero, so above(x, y, 0) lies on the
// ground whatever its level there. It reads the scenario's navigation terrain, so the scenario has
// to exist first.
MexPoint3d above(float x, float y, float height)
{
    return MexPoint3d(x, y, VLLogScenario::instance().navigation().terrain().height(x, y) + height);
}

// Adds to the wizard world the burst spells, the effect and projectile models and the classes
// needed for saving, and keeps a clock that runTo moves on. The helpers turn a can-cast test into
// its result code, so that a test can name the exact reason for a refusal.
class CastTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, since what follows adds to the data file and to the
        // singletons it leaves behind.
        WizardWorldTest::SetUp();
        // Opened for appending, so the spells already in the file stay. The stream is a temporary
        // and closes at the end of the statement, which puts the text on disk before the code
        // below asks for it.
        std::ofstream("data/spells.dat", std::ios::app) << castSpells;
        for (const char* pModels : {"models/effects.enf", "models/projectiles.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / pModels).string()), true);
        vlLogRegisterSpellEvents(Persistence::instance());
        // The logic classes a saved game holds, the summon missile among them.
        vlLogRegisterPersistentClasses();
        // Stops the test here if the appended spells did not reach the store. Otherwise the burst
        // test would fail later with a less obvious cause.
        ASSERT_TRUE(VLPhysSpellDataStore::instance().contains("five_bursts"));
        // The firebolt test expects a loss of exactly 15 hit points, so the entry is fixed here
        // and does not depend on the table's data.
        VLPhysSavingThrowTable::instance().set("firebolt", 0);
    }

    // The caller owns the spell. It belongs to RACE_1 but has no actor behind it, so there is no
    // mana to pay and no position to measure from.
    static std::unique_ptr<VLLogSpell> casterless(const std::string& name)
    {
        return std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless(name, RACE_1));
    }

    // Hands out the spell held in the wizard's own book, which the caller must not delete. Spells
    // made with VLLogSpell::create are the caller's own instead.
    static VLLogSpell& known(VLLogWizard& wizard, const std::string& name)
    {
        VLLogSpell* pSpell = VLLogWizard::findSpellByName(wizard.spellBook(), name);
        EXPECT_NE(pSpell, nullptr) << name;
        return *pSpell;
    }

    // Also checks that the two answers agree: true has to come with SUCCEEDED and false with some
    // other code. The result starts as SUCCEEDED, so a refusal that forgets to set a reason fails
    // the check.
    static VLLogCastResult atActor(const VLLogSpell& spell, const VLLogActor& actor)
    {
        VLLogCastResult result = VLLogCastResult::SUCCEEDED;
        const bool can = spell.canCastAtActor(actor, &result);
        EXPECT_EQ(can, result == VLLogCastResult::SUCCEEDED);
        return result;
    }

    // The same agreement check as in atActor, for a point instead of an actor.
    static VLLogCastResult atPlace(const VLLogSpell& spell, const MexPoint3d& point)
    {
        VLLogCastResult result = VLLogCastResult::SUCCEEDED;
        const bool can = spell.canCastAtLocation(point, &result);
        EXPECT_EQ(can, result == VLLogCastResult::SUCCEEDED);
        return result;
    }

    // The simulation, the world's plans and the navigation space stepped to t.
    void runTo(double t)
    {
        // Goes in steps of at most 0.05 s, the last one cut to land on t: from 10.0 to 10.49 that
        // is nine steps to 10.45 and one of 0.04. The tolerance keeps rounding in the sum from
        // adding one more tiny step. A t that is not later than now_ does nothing.
        while (now_ + 1e-9 < t)
        {
            now_ = std::min(t, now_ + 0.05);
            // The clock is set before the three calls below, so that rendering, due events and
            // navigation all work at the new time.
            at(now_);
            W4dManager::instance().render();
            SimManager::instance().executeDueEvents();
            VLLogScenario::instance().navigation().update();
        }
    }

    // The time runTo has reached. Tests call at(now_) before a cast so that the clock agrees with
    // it; a direct at(arrival) moves the clock but leaves this value behind.
    double now_ = 10.0;
};

// With no caster the answer depends on the kind of target alone. The near and the far goblin must
// give the same code, and so must the two places.
TEST_F(CastTest, CasterlessSpellsPassEveryTargetOfTheirKindAtAnyDistance)
{
    VLLogMobileActor* pNear = makeMobile("goblin", 3.0f, 3.0f);
    VLLogMobileActor* pFar = makeMobile("goblin", 19.0f, 14.0f);
    // Hurt, so that heal may reach them.
    pNear->setHitPoints(10);
    pFar->setHitPoints(10);
    const MexPoint3d farPlace = above(19.0f, 3.0f, 0.0f);
    // Built directly and not with above(), so no terrain height is asked for at x = -400.
    const MexPoint3d offLevel(-400.0f, 3.0f, 0.0f);
    const struct
    {
        const char* name;
        VLLogCastResult atActors;
        VLLogCastResult atPlaces;
    } cases[] = {
        {"heal", VLLogCastResult::SUCCEEDED, VLLogCastResult::NOT_CASTABLE_AT_THIS},
        {"firebolt", VLLogCastResult::SUCCEEDED, VLLogCastResult::SUCCEEDED},
        {"frost_circle", VLLogCastResult::SUCCEEDED, VLLogCastResult::SUCCEEDED},
        {"raise_dead", VLLogCastResult::NOT_CASTABLE_AT_THIS, VLLogCastResult::NOT_CASTABLE_AT_THIS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto spell = casterless(c.name);
        EXPECT_EQ(atActor(*spell, *pNear), c.atActors);
        EXPECT_EQ(atActor(*spell, *pFar), c.atActors);
        EXPECT_EQ(atPlace(*spell, farPlace), c.atPlaces);
        EXPECT_EQ(atPlace(*spell, offLevel), c.atPlaces);
    }
}

// The three goblins stand 3, 5 and 14.8 from the wizard. The yard's one is well inside the range
// of 12, so only the wall can refuse it.
TEST_F(CastTest, AWizardsHealTestsManaBeforeRangeThenRangeThenCover)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 15.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    VLLogMobileActor* pOpen = makeMobile("goblin", 15.0f, 6.0f);
    VLLogMobileActor* pYard = makeMobile("goblin", 15.0f, 14.0f);
    VLLogMobileActor* pFar = makeMobile("goblin", 2.0f, 2.0f);
    for (VLLogMobileActor* pGoblin : {pOpen, pYard, pFar})
        pGoblin->setHitPoints(10);
    VLLogSpell& heal = known(*pWizard, "heal");
    pWizard->setMana(pWizard->maxMana());
    EXPECT_EQ(atActor(heal, *pOpen), VLLogCastResult::SUCCEEDED);
    EXPECT_EQ(atActor(heal, *pYard), VLLogCastResult::BEHIND_COVER) << "the yard's wall";
    EXPECT_EQ(atActor(heal, *pFar), VLLogCastResult::OUT_OF_RANGE) << "14.8 away, range 12";
    // The point is 3 away in the open and the mana is full, so the refusal can only come from heal
    // not taking places.
    EXPECT_EQ(atPlace(heal, above(15.0f, 6.0f, 1.0f)), VLLogCastResult::NOT_CASTABLE_AT_THIS);

    // One below the cost is the largest amount that still does not suffice. The goblins behind
    // cover and out of range now give the mana code too, which shows that mana is tested before
    // both.
    pWizard->setMana(heal.cost() - 1);
    for (VLLogMobileActor* pGoblin : {pOpen, pYard, pFar})
        EXPECT_EQ(atActor(heal, *pGoblin), VLLogCastResult::NOT_ENOUGH_MANA);
}

TEST_F(CastTest, AWizardPaysAtEveryCastAndAFreeCasterNever)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 15.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 15.0f, 6.0f);
    // Starts at 5 so that the full 25 points of healing show: 5 + 25 = 30.
    pGoblin->setHitPoints(5);
    VLLogSpell& heal = known(*pWizard, "heal");
    pWizard->setMana(pWizard->maxMana());
    const std::int32_t before = pWizard->mana();
    heal.cast(pGoblin);
    EXPECT_EQ(pWizard->mana(), before - heal.cost());
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "healed 25";

    // The same wizard and the same spell, but in the free mode. The mana expected afterwards is
    // the figure from after the first cast, so this cast must have taken nothing.
    std::unique_ptr<VLLogSpell> free(VLLogSpell::create(pWizard, "heal", VLLogCastMode::FREE_ABILITY));
    free->cast(pGoblin);
    EXPECT_EQ(pWizard->mana(), before - heal.cost());
}

// The can-cast test also stores where the cast would start from. castOrigin() and castPoint()
// therefore describe the latest test on that spell, and the order of tests and checks here
// matters.
TEST_F(CastTest, OutOfItsOwnRangeAWizardCastsFromAShrineOfItsRaceInRange)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 2.0f, 2.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    VLLogSpell& summon = known(*pWizard, "summon_goblin");
    // From (2, 2) to (18, 4) is the root of 16² + 2² = 260, about 16.1, just over the range of 15.
    // The shrine made below at (13, 4) is only 5 from the target.
    const MexPoint3d target = above(18.0f, 4.0f, 0.5f);
    EXPECT_EQ(atPlace(summon, target), VLLogCastResult::OUT_OF_RANGE) << "16.1 away, range 15";
    EXPECT_EQ(summon.impl().castOrigin(), nullptr);

    VLLogImmobileActor* pShrine = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "shrine",
                                                     MexTransform3d(MexPoint3d(13.0f, 4.0f, 0.0f)), 20,
                                                     VLLogActor::ARTIFACT, &pShrine));
    EXPECT_EQ(atPlace(summon, target), VLLogCastResult::SUCCEEDED);
    EXPECT_EQ(summon.impl().castOrigin(), pShrine);
    const MexPoint3d from = summon.impl().castPoint();
    // The squared distance is compared, so 4.0 means within 2 units. Using from's own z on both
    // sides leaves only the distance on the ground plane.
    EXPECT_LT(from.sqrEuclideanDistance(MexPoint3d(13.0f, 4.0f, from.z())), 4.0f) << "at the shrine";

    // One unit from the wizard, so it can cast from where it stands. The shrine stored by the test
    // before must be cleared, not kept.
    EXPECT_EQ(atPlace(summon, above(3.0f, 2.0f, 1.0f)), VLLogCastResult::SUCCEEDED);
    EXPECT_EQ(summon.impl().castOrigin(), nullptr) << "the wizard's own test keeps no origin";
}

TEST_F(CastTest, AWizardsFireboltCastAtAGoblinFliesToItsCentreAndHurtsIt)
{
    VLLogWizard* pWizard = makeWizard("wizard_chaos", 4.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    VLLogMobileActor* pGoblin = makeMobile("goblin", 9.0f, 9.0f, RACE_2);
    VLLogSpell& firebolt = known(*pWizard, "firebolt");
    ASSERT_TRUE(firebolt.impl().hasWeapon());
    // A spell with a weapon takes its range from the weapon's data.
    EXPECT_FLOAT_EQ(firebolt.range(), firebolt.impl().weapon()->weaponData().range());
    at(now_);
    ASSERT_EQ(atActor(firebolt, *pGoblin), VLLogCastResult::SUCCEEDED);
    const std::int32_t before = pGoblin->hitPoints();
    firebolt.cast(pGoblin);
    // Three seconds are ample for the 5 units between wizard and goblin. The damage comes when the
    // bolt lands, not at the cast, so the time has to be run before hit points are compared.
    runTo(now_ + 3.0);
    EXPECT_EQ(before - pGoblin->hitPoints(), 15);

    // A model change makes the weapon again.
    const VLLogProjectileWeapon* pOld = firebolt.impl().weapon();
    // pOld is only compared with the new pointer afterwards and never followed, since the weapon
    // it points to has been replaced by then.
    pWizard->refreshCastLinkAndWeapons();
    EXPECT_TRUE(firebolt.impl().hasWeapon());
    EXPECT_NE(firebolt.impl().weapon(), pOld);
}

// Five bursts over 2.0 s leave four gaps of 0.5 s, so they come at 0, 0.5, 1.0, 1.5 and 2.0. Each
// costs the goblin 1 point, because the detonation radius of 40 reaches it wherever within 3.0 of
// the point a burst falls.
TEST_F(CastTest, BurstsComeAtEvenIntervalsOverTheirDuration)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 9.0f, 9.0f);
    const struct
    {
        const char* name;
        std::int32_t bursts;
    } cases[] = {{"five_bursts", 5}, {"single_burst", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases use the same goblin, so each starts again from 30.
        pGoblin->setHitPoints(30);
        auto spell = casterless(c.name);
        at(now_);
        const double start = now_;
        spell->castAtLocation(above(9.0f, 9.0f, 0.0f));
        EXPECT_EQ(pGoblin->hitPoints(), 29) << "the first burst at once";
        for (std::int32_t i = 1; i < 5; ++i)
        {
            // Just before the interval i bursts have come, and on it i + 1. For five_bursts and i
            // = 1 that is 29 points at 0.49 s and 28 at 0.5 s; for i = 4 it is 26 and then 25. The
            // single burst is capped at one and stays at 29.
            runTo(start + 0.5 * i - 0.01);
            EXPECT_EQ(pGoblin->hitPoints(), 30 - std::min(i, c.bursts)) << i;
            runTo(start + 0.5 * i);
            EXPECT_EQ(pGoblin->hitPoints(), 30 - std::min(i + 1, c.bursts)) << i;
        }
        // Goes well past the last burst while the spell still exists, so that nothing of this case
        // falls into the next.
        runTo(now_ + 1.0);
    }
}
TEST_F(CastTest, ACastAtAnActorIsAnnouncedForAnyCasterAtAPlaceOrCorpseOnlyForAWizardAndNeverByACopy)
{
    using Kind = VLLogISpellImpl::CastKind;
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 9.0f, 6.0f);
    std::unique_ptr<VLLogSpell> byWizard(VLLogSpell::create(pWizard, "heal"));
    std::unique_ptr<VLLogSpell> byGoblin(VLLogSpell::create(pGoblin, "heal", VLLogCastMode::FREE_ABILITY));
    std::unique_ptr<VLLogSpell> copy(VLLogSpell::create(pWizard, "heal"));
    copy->impl().setRemoteCopy(true);
    std::unique_ptr<VLLogSpell> silent(VLLogSpell::create(pWizard, "heal"));
    silent->setNetworkAnnounce(false);
    auto none = casterless("heal");
    // The "elsewhere" column holds the answer for both a place and a corpse. The spells are
    // borrowed from the unique_ptrs above, which live to the end of the test.
    const struct
    {
        const char* what;
        const VLLogSpell* pSpell;
        bool atActor;
        bool elsewhere;
    } cases[] = {{"wizard", byWizard.get(), true, true},
                 {"goblin", byGoblin.get(), true, false},
                 {"remote copy", copy.get(), false, false},
                 {"announce off", silent.get(), false, false},
                 {"casterless", none.get(), false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pSpell->impl().announcesCast(Kind::AT_ACTOR), c.atActor);
        EXPECT_EQ(c.pSpell->impl().announcesCast(Kind::AT_LOCATION), c.elsewhere);
        EXPECT_EQ(c.pSpell->impl().announcesCast(Kind::AT_CORPSE), c.elsewhere);
        // Whether a cast is to be announced and whether there is anything to announce it through
        // are separate questions. The announcer is null even in the cases where announcesCast says
        // yes.
        EXPECT_EQ(c.pSpell->impl().announcer(Kind::AT_ACTOR), nullptr) << "no session";
    }
}

// Follows one missile through creation, the moment before arrival and the arrival itself. The
// creature exists from the start but is hidden and without a master until the missile's own update
// finds the arrival time reached.
TEST_F(CastTest, ASummonedGoblinWaitsHiddenUntilItsMissileArrivesAndServesTheWizard)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 2.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    // Where the spell is aimed a goblin stands already: the new one is made at a free spot by it.
    VLLogMobileActor* pThere = makeMobile("goblin", 12.0f, 9.0f);
    at(now_);
    VLLogSummonMissile* pMissile = VLLogSummonMissile::create(
        pWizard, "goblin", MexTransform3d(above(2.0f, 9.0f, 1.0f)), above(12.0f, 9.0f, 0.0f), 10.0f, 0.5f, 0.0);
    ASSERT_NE(pMissile, nullptr);
    VLLogActor* pGoblin = pMissile->summonedActor();
    ASSERT_NE(pGoblin, nullptr);
    EXPECT_TRUE(pGoblin->isMobile());
    const MexPoint3d placed = pGoblin->pEntity()->globalTransform().position();
    const MexPoint3d standing = pThere->pEntity()->globalTransform().position();
    // Measured on the ground plane only. The lower bound shows that the new goblin is not put on
    // top of the standing one, the upper that it is still placed close by.
    const float apart = std::hypot(placed.x() - standing.x(), placed.y() - standing.y());
    EXPECT_GT(apart, 0.3f);
    EXPECT_LT(apart, 3.0f);
    EXPECT_EQ(pWizard->raceObject().trackedActor(), pGoblin);
    EXPECT_FALSE(pGoblin->pEntity()->visible()) << "hidden while the missile flies";
    EXPECT_EQ(pMissile->launcher(), pWizard);
    const double arrival = pMissile->arrivalTime();
    EXPECT_GT(arrival, now_ + 0.5) << "10 units at 10 a second";

    // The goblin's first update is put off until its appearance is over, so it does not act while
    // hidden or still being summoned.
    EXPECT_DOUBLE_EQ(pGoblin->nextUpdateTime(), arrival + 1.5) << "after its 1.5 s \"Summon\"";
    EXPECT_TRUE(pMissile->pEntity()->visible() && pMissile->companionEntity()->visible()) << "the local race's";

    // An update just short of the arrival must change nothing: the missile lives on, the goblin
    // has no master and the burst stays hidden.
    at(arrival - 0.01);
    pMissile->update(0.0, 0);
    EXPECT_FALSE(pMissile->isDead());
    EXPECT_EQ(pGoblin->masterWizard(), nullptr);
    // The pointer is kept here because the missile gives up its burst on arrival. burstEntity() is
    // null from then on, while the entity itself lives until its queued deletion.
    W4dEntity* pBurst = pMissile->burstEntity();
    ASSERT_NE(pBurst, nullptr);
    EXPECT_FALSE(pBurst->visible());
    at(arrival);
    EXPECT_DOUBLE_EQ(pMissile->update(0.0, 0), 0.0);
    EXPECT_TRUE(pMissile->isDead()) << "ends at its first cycle at or after the arrival";
    EXPECT_EQ(pMissile->burstEntity(), nullptr);
    EXPECT_TRUE(pBurst->visible() && pBurst->isQueuedForDeletion()) << "shown, and gone 1.0 s later";
    EXPECT_TRUE(pGoblin->pEntity()->visible());
    EXPECT_EQ(pGoblin->masterWizard(), pWizard);
    EXPECT_EQ(pMissile->companionEntity(), nullptr);

    // The demo's shrine is an immobile class of the artifact type: made as an immobile actor. A
    // wizard's class is not made; such a missile still flies and ends.
    VLLogSummonMissile* pShrine = VLLogSummonMissile::create(
        pWizard, "shrine", MexTransform3d(above(2.0f, 9.0f, 1.0f)), above(12.0f, 4.0f, 0.0f), 10.0f, 0.5f, 0.0);
    EXPECT_NE(dynamic_cast<VLLogImmobileActor*>(pShrine->summonedActor()), nullptr);
    VLLogSummonMissile* pNothing = VLLogSummonMissile::create(
        pWizard, "wizard_law", MexTransform3d(above(2.0f, 9.0f, 1.0f)), above(12.0f, 12.0f, 0.0f), 10.0f, 0.5f, 0.0);
    EXPECT_EQ(pNothing->summonedActor(), nullptr);
    // With no creature to reveal, the update at the arrival must still go through and end the
    // missile.
    at(pNothing->arrivalTime());
    pNothing->update(0.0, 0);
    EXPECT_TRUE(pNothing->isDead()) << "it still flies and ends";
}

TEST_F(CastTest, AMissileOfALauncherTheLocalRaceCannotSeeFliesHiddenAndItsCreatureStaysSo)
{
    VLLogWizard* pWizard = makeWizard("wizard_chaos", 2.0f, 9.0f, RACE_2);
    ASSERT_NE(pWizard, nullptr);
    // Without this the checks for hidden entities would prove nothing, since a launcher in sight
    // has a visible missile.
    ASSERT_FALSE(pWizard->isSeenByRace(RACE_1));
    at(now_);
    VLLogSummonMissile* pMissile = VLLogSummonMissile::create(
        pWizard, "goblin", MexTransform3d(above(2.0f, 9.0f, 1.0f)), above(12.0f, 9.0f, 0.0f), 10.0f, 0.5f, 0.0);
    ASSERT_NE(pMissile->companionEntity(), nullptr);
    EXPECT_FALSE(pMissile->pEntity()->visible());
    EXPECT_FALSE(pMissile->companionEntity()->visible());
    VLLogActor* pGoblin = pMissile->summonedActor();
    ASSERT_NE(pGoblin, nullptr);
    at(pMissile->arrivalTime());
    pMissile->update(0.0, 0);
    EXPECT_TRUE(pMissile->isDead());
    EXPECT_FALSE(pGoblin->pEntity()->visible()) << "unseen by the local race on arrival";
    // Service to the wizard starts on arrival whether or not the local race can see the creature.
    EXPECT_EQ(pGoblin->masterWizard(), pWizard);
}

TEST_F(CastTest, AMissileHearsOfItsLaunchersDeletionAfterOtherNewsOfIt)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 2.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    at(now_);
    VLLogSummonMissile* pMissile = VLLogSummonMissile::create(
        pWizard, "goblin", MexTransform3d(above(2.0f, 9.0f, 1.0f)), above(12.0f, 9.0f, 0.0f), 10.0f, 0.5f, 0.0);
    ASSERT_NE(pMissile, nullptr);
    pWizard->setMana(pWizard->mana() + 5);
    // Neither the mana change nor this notice means that the launcher is going, so the missile
    // must keep its link through both. Only the deletion below may clear it.
    pWizard->notifyObservers(1, VLLogActor::WEAPONS_DELETED);
    EXPECT_EQ(pMissile->launcher(), pWizard);
    delete pWizard;
    EXPECT_EQ(pMissile->launcher(), nullptr);
}

TEST_F(CastTest, CastingASummonSpellLaunchesItsMissileFromTheWizard)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 2.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    at(now_);
    known(*pWizard, "summon_goblin").castAtLocation(above(8.0f, 9.0f, 0.0f));
    // The cast does not hand back the missile, so the goblin is found as the actor its race is
    // tracking. No time has passed since the cast, so it is still hidden.
    VLLogActor* pGoblin = pWizard->raceObject().trackedActor();
    ASSERT_NE(pGoblin, nullptr);
    EXPECT_EQ(pGoblin->physicalData().name(), "goblin");
    EXPECT_FALSE(pGoblin->pEntity()->visible());
}

// A spell already cast must not depend on the wizard or on the VLLogSpell that started it. Both
// are destroyed before the circle's delivery is run.
TEST_F(CastTest, ADeliveryPendingWhenItsWizardGoesCompletesWithoutACaster)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    VLLogMobileActor* pGoblin = makeMobile("goblin", 9.0f, 9.0f, RACE_2);
    std::unique_ptr<VLLogSpell> frost(VLLogSpell::create(pWizard, "frost_circle"));
    // Holds the spell's implementation beyond frost.reset(), so that it can still be asked whether
    // it has a caster.
    const VLLogISpellCtdPtr kept = frost->countedPointer();
    at(now_);
    frost->castAtLocation(above(9.0f, 9.0f, 0.0f));
    const std::int32_t paid = pWizard->maxMana() - pWizard->mana();
    EXPECT_EQ(paid, frost->cost());
    delete pWizard;
    frost.reset();
    EXPECT_FALSE(kept->hasCaster());
    runTo(now_ + 3.0);
    EXPECT_EQ(pGoblin->hitPoints(), 30 - 8) << "the circle reached the goblin";
}
TEST_F(CastTest, ALocationTargetingResultThatHoldsAnActorIsCastAtTheActor)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 6.0f, 6.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    VLLogMobileActor* pGoblin = makeMobile("goblin", 9.0f, 9.0f, RACE_2);
    std::unique_ptr<VLLogSpell> frost(VLLogSpell::create(pWizard, "frost_circle"));
    at(now_);
    VLLogSpellTacticTargetingResultI result;
    result.pActor = pGoblin;
    // About 8.6 from the goblin, so a circle placed here and one placed on the goblin can be told
    // apart by the damage.
    result.point = above(2.0f, 14.0f, 0.0f);
    result.rating = 1;
    castAtTargetingResult(*frost, result);
    runTo(now_ + 3.0);
    EXPECT_EQ(pGoblin->hitPoints(), 30 - 8) << "the circle centred on the goblin, not on the point";
}

// Saves a missile in flight, removes everything, loads it and lets it arrive. The links to
// launcher and creature must come back; the companion and burst entities are not restored, so the
// arrival has no burst to show.
TEST_F(CastTest, AMissileSavedInFlightRevealsItsCreatureOnTimeWithoutBurst)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 2.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    at(now_);
    VLLogSummonMissile* pMissile = VLLogSummonMissile::create(
        pWizard, "goblin", MexTransform3d(above(2.0f, 9.0f, 1.0f)), above(12.0f, 9.0f, 0.0f), 10.0f, 0.5f, 0.0);
    VLLogActor* pGoblin = pMissile->summonedActor();
    ASSERT_NE(pGoblin, nullptr);
    const double arrival = pMissile->arrivalTime();
    const double firstUpdate = pGoblin->nextUpdateTime();
    // The ids are noted now because the actors are deleted before the load. They are how the
    // loaded launcher and creature are matched with the old ones.
    const std::uint32_t wizardId = pWizard->clientData();
    const std::uint32_t goblinId = pGoblin->clientData();
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the output stream before target.str() is read.
        PerOstream out(target);
        out << CharacterAndActor{&pWizard->characterData(), pMissile};
    }
    // All three go before the load, so whatever the links point to afterwards was made by the load
    // and is not left over from before.
    delete pMissile;
    delete pGoblin;
    delete pWizard;

    // The registrations are emptied first so that this load starts with none from an earlier one.
    // The links are completed by fixUp() and finishLoad() after the read, so launcher() and
    // summonedActor() are looked at only then.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    CharacterAndActor item;
    in >> item;
    ASSERT_FALSE(in.failed()) << in.errorText();
    // The test owns the loaded character. It is released at the end of the test, after the
    // launcher has been deleted below.
    std::unique_ptr<VLLogCharacterData> character(item.pCharacter);
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogSummonMissile*>(item.pActor);
    ASSERT_NE(pBack, nullptr);
    // Fetched while the missile can be asked for it, and deleted last, since the missile is used
    // right up to that point.
    SimProcess* pProcess = &pBack->process();
    VLLogActor* pLauncher = pBack->launcher();
    VLLogActor* pCreature = pBack->summonedActor();
    ASSERT_TRUE(pLauncher && pCreature);
    EXPECT_EQ(pLauncher->clientData(), wizardId);
    EXPECT_EQ(pCreature->clientData(), goblinId);
    EXPECT_DOUBLE_EQ(pBack->arrivalTime(), arrival);
    EXPECT_DOUBLE_EQ(pCreature->nextUpdateTime(), firstUpdate);
    EXPECT_EQ(pBack->companionEntity(), nullptr);
    EXPECT_EQ(pBack->burstEntity(), nullptr);

    at(arrival - 0.01);
    pBack->update(0.0, 0);
    EXPECT_FALSE(pBack->isDead());
    at(arrival);
    pBack->update(0.0, 0);
    EXPECT_TRUE(pBack->isDead());
    EXPECT_EQ(pCreature->masterWizard(), pLauncher);
    ASSERT_TRUE(pCreature->hasEntity());
    EXPECT_TRUE(pCreature->pEntity()->visible());
    EXPECT_EQ(pBack->burstEntity(), nullptr) << "no burst";

    // Both links watch again: the actors going clear them.
    delete pCreature;
    EXPECT_EQ(pBack->summonedActor(), nullptr);
    delete pLauncher;
    EXPECT_EQ(pBack->launcher(), nullptr);
    delete pProcess;
}

TEST_F(CastTest, ASavedMissileThatWouldNeverArriveIsRefused)
{
    // An empty missile with no launcher or creature, which makes the arrival time the only thing
    // that changes between the two saves.
    VLLogSummonMissile never{PerConstructor{}};
    // A comparison with NaN is false, so no clock time would ever count as at or after this
    // arrival. The load must answer with an error text; an empty text means that it succeeded.
    never.setArrivalTime(std::numeric_limits<double>::quiet_NaN());
    SimActor* pRead = nullptr;
    EXPECT_NE(acttest::load(acttest::saved(static_cast<const SimActor*>(&never)), pRead), "");
    delete pRead;
    // The same object with an ordinary time loads, which shows that the refusal above was due to
    // the time alone.
    never.setArrivalTime(12.5);
    ASSERT_EQ(acttest::load(acttest::saved(static_cast<const SimActor*>(&never)), pRead), "");
    auto* pMissile = dynamic_cast<VLLogSummonMissile*>(pRead);
    ASSERT_NE(pMissile, nullptr);
    EXPECT_DOUBLE_EQ(pMissile->arrivalTime(), 12.5);
    EXPECT_EQ(pMissile->launcher(), nullptr);
    EXPECT_EQ(pMissile->summonedActor(), nullptr);
    delete pRead;
}
TEST_F(CastTest, AWizardCastsAtACorpseInRangeWhatMayTargetItAndPaysForIt)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 15.0f, 9.0f);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    VLLogMobileActor* pNear = makeMobile("goblin", 15.0f, 5.0f, RACE_2);
    VLLogMobileActor* pFar = makeMobile("goblin", 5.0f, 9.0f, RACE_2);
    at(now_);
    for (VLLogMobileActor* pGoblin : {pNear, pFar})
        pGoblin->takeDamage(30, RACE_1, false);
    ASSERT_TRUE(pNear->hasCorpse() && pFar->hasCorpse());
    // The corpses are fetched before the dead actors are deleted, because pNear and pFar must not
    // be used after that. The corpses themselves stay.
    VLLogCorpse& near = pNear->corpse();
    VLLogCorpse& far = pFar->corpse();
    SimManager::instance().deleteDeadActors();
    std::unique_ptr<VLLogSpell> raise(VLLogSpell::create(pWizard, "raise_dead"));
    // The counterpart of atActor and atPlace for corpses, with the same check that the answer and
    // the code agree.
    const auto atCorpse = [](const VLLogSpell& spell, const VLLogCorpse& corpse) {
        VLLogCastResult result = VLLogCastResult::SUCCEEDED;
        const bool can = spell.canCastAtCorpse(corpse, &result);
        EXPECT_EQ(can, result == VLLogCastResult::SUCCEEDED);
        return result;
    };
    EXPECT_EQ(atCorpse(*raise, near), VLLogCastResult::SUCCEEDED);
    EXPECT_EQ(atCorpse(*raise, far), VLLogCastResult::OUT_OF_RANGE) << "10 away, its range 8";
    EXPECT_EQ(atCorpse(known(*pWizard, "heal"), near), VLLogCastResult::NOT_CASTABLE_AT_THIS) << "actors only";
    // The far corpse is 10 away, too far for raise_dead but not for firebolt. A spell that can be
    // cast at a place also takes a corpse.
    EXPECT_EQ(atCorpse(known(*pWizard, "firebolt"), far), VLLogCastResult::SUCCEEDED) << "a place's spell";

    const std::int32_t before = pWizard->mana();
    raise->castAtCorpse(&near);
    EXPECT_TRUE(near.isRising());
    EXPECT_EQ(before - pWizard->mana(), raise->cost());
    EXPECT_FALSE(far.isRising());
    // Mana and distance were enough for the first cast; the corpse is now rising, and that alone
    // makes it an invalid target.
    EXPECT_EQ(atCorpse(*raise, near), VLLogCastResult::NOT_CASTABLE_AT_THIS) << "raised once";
}
} // namespace
