// Spell tactic filters and ratings over the candidates the cheap tests cannot show on a bare field:
// enchanted actors, corpses, places of power and zones, and the immobile neighbours of a candidate.

#include "game/logic/orders/spelltacticfilter.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/orders/tests/standingorders.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Builds a filter from one line as it would stand in a tactic's scalars block: a name, a race
// word, then the filter words.
std::unique_ptr<VLLogSpellTacticFilterI> filterOf(const std::string& line)
{
    std::istringstream in(line + "\n");
    UtlLineTokeniser tokeniser(in, SysPathName("filter.txt"));
    for (const char* special : {":", ">", "<", "=", "(", ")"})
        tokeniser.addSpecialToken(special);
    // The special tokens are added once the tokeniser already exists on the line, so the line is
    // taken again for brackets and signs to come out as tokens of their own.
    tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    return VLLogSpellTacticFilterI::read(tokeniser.tokens());
}

// The name must be one the spell data holds, because the result is used without a check.
std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// Gives each test the demo level with races 1 and 2 as enemies, no tactics loaded and the clock at
// now_, plus helpers that place goblins and corpses and try a filter on a single candidate.
class TacticCandidatesTest : public ordtest::StandingOrdersTest
{
protected:
    void SetUp() override
    {
        StandingOrdersTest::SetUp();
        VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        VLLogSpellTactics::instance().clear();
        at(now_);
    }
    void TearDown() override
    {
        // Zones and tactics live in singletons that outlast the fixture, so they are emptied here,
        // before the base class takes the world down.
        VLLogScenario::instance().strategicZonesManager().clear();
        VLLogSpellTactics::instance().clear();
        StandingOrdersTest::TearDown();
    }

    // A goblin of the race at (x, y); every goblin made so far looks about again.
    VLLogMobileActor* goblin(float x, float y, VLPhysRace race = RACE_1, const char* className = "goblin")
    {
        VLLogMobileActor* pGoblin = mobile(className, race, x, y);
        goblins_.push_back(pGoblin);
        // An actor made later is not yet seen by the earlier ones, and some tests need the
        // candidate to have been seen by the caster's race.
        for (VLLogMobileActor* pActor : goblins_)
            pActor->navActor().updateSight();
        return pGoblin;
    }
    // A goblin of the class killed at (x, y): its corpse, lying.
    VLLogCorpse& corpseAt(float x, float y, const char* className = "goblin")
    {
        // Made through mobile and not goblin, so the dead actor never enters goblins_; otherwise
        // the next goblin call would ask a deleted actor to look about.
        VLLogMobileActor* pDead = mobile(className, RACE_2, x, y);
        pDead->takeDamage(pDead->hitPoints(), RACE_3, false);
        EXPECT_TRUE(pDead->hasCorpse());
        // The corpse is fetched while its actor still exists, since the dead actors are deleted on
        // the next line.
        VLLogCorpse& corpse = pDead->corpse();
        SimManager::instance().deleteDeadActors();
        // The corpse needs time and an update before it counts as lying. Each call therefore moves
        // the test's clock on by 2 seconds.
        now_ += 2.0;
        at(now_);
        corpse.update(0.01, 0);
        EXPECT_TRUE(corpse.isLying());
        return corpse;
    }
    // Evaluates with a count of 0 and an empty targeting result, so no earlier best target
    // influences the answer.
    static bool passes(const VLLogSpellTacticFilterI& filter, const VLLogActor& candidate, const VLLogActor& caster)
    {
        std::int32_t value = 0;
        return filter.evaluate(candidate, caster, value, VLLogSpellTacticTargetingResultI());
    }
    static void useTactics(const std::string& text)
    {
        std::istringstream in(text);
        // Clearing first leaves the given text as the only source of tactics in the store.
        VLLogSpellTactics::instance().clear();
        VLLogSpellTactics::instance().readFrom(in, SysPathName("data/ai_spell_tactics.dat"));
    }

    // The goblins made through goblin, kept so that all can look about again; none of them may be
    // killed and deleted while a test still calls goblin.
    std::vector<VLLogMobileActor*> goblins_;
};

TEST_F(TacticCandidatesTest, EnchantmentModesCountTheListedCodesTheCandidateBears)
{
    VLLogMobileActor* pCaster = goblin(10.0f, 10.0f);
    VLLogMobileActor* pBare = goblin(11.0f, 10.0f);
    VLLogMobileActor* pHasted = goblin(12.0f, 10.0f);
    VLLogMobileActor* pBoth = goblin(10.0f, 11.0f);
    ASSERT_TRUE(pCaster && pBare && pHasted && pBoth);
    pHasted->addEnchantment(new VLLogActorEnchantmentHasteI(spellIndex("haste"), pHasted), true);
    pBoth->addEnchantment(new VLLogActorEnchantmentHasteI(spellIndex("haste"), pBoth), true);
    pBoth->addEnchantment(new VLLogActorEnchantmentIronSkinI(spellIndex("iron_skin"), pBoth), true);
    ASSERT_TRUE(pBoth->hasEnchantment(VLLogEnchantmentCode::IRON_SKIN));

    // Two codes are listed and the hasted goblin bears one of them. It therefore passes
    // include_any and not_include_all, and fails include_all and not_include_any. The two negated
    // modes are the exact opposites of the plain ones for all three goblins.
    const struct
    {
        const char* mode;
        bool bare;
        bool hasted;
        bool both;
    } cases[] = {
        {"include_any", false, true, true},
        {"include_all", false, false, true},
        {"not_include_any", true, false, false},
        {"not_include_all", true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const auto pFilter = filterOf(std::string("e any_race enchantments ") + c.mode + " ( haste iron_skin )");
        EXPECT_EQ(passes(*pFilter, *pBare, *pCaster), c.bare);
        EXPECT_EQ(passes(*pFilter, *pHasted, *pCaster), c.hasted);
        EXPECT_EQ(passes(*pFilter, *pBoth, *pCaster), c.both);
    }
}

TEST_F(TacticCandidatesTest, AMagicEyeCountsOnlyAsTheCastersRacesOwn)
{
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC);
    VLLogMobileActor* pLawCaster = goblin(10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pThirdCaster = goblin(10.0f, 12.0f, RACE_3);
    // Both candidates are of race 2, so only the race that owns the eye can make the results
    // differ.
    VLLogMobileActor* pEyedByThird = goblin(11.0f, 11.0f, RACE_2);
    VLLogMobileActor* pEyedByFirst = goblin(9.0f, 11.0f, RACE_2);
    ASSERT_TRUE(pLawCaster && pThirdCaster && pEyedByThird && pEyedByFirst);
    const std::int32_t eye = spellIndex("magic_eye");
    pEyedByThird->addEnchantment(new VLLogActorEnchantmentMagicEyeI(eye, pEyedByThird, 3), true);
    pEyedByFirst->addEnchantment(new VLLogActorEnchantmentMagicEyeI(eye, pEyedByFirst, 1), true);
    // The eye's code depends on its owner: for race 3 it is 12 + 3 = 15. The filter word magic_eye
    // is matched against the code for the caster's race, which is why the same line gives opposite
    // answers to the two casters below.
    ASSERT_TRUE(pEyedByThird->hasEnchantment(static_cast<VLLogEnchantmentCode>(15)));

    const auto pEyed = filterOf("eye any_race enchantments include_any ( magic_eye )");
    EXPECT_TRUE(passes(*pEyed, *pEyedByThird, *pThirdCaster)) << "12 counts as 15 for race 3";
    EXPECT_FALSE(passes(*pEyed, *pEyedByFirst, *pThirdCaster));
    EXPECT_TRUE(passes(*pEyed, *pEyedByFirst, *pLawCaster));
    EXPECT_FALSE(passes(*pEyed, *pEyedByThird, *pLawCaster));
}

TEST_F(TacticCandidatesTest, CorpseFiltersIgnoreTheRaceWordAndKeepTheBestClass)
{
    VLLogMobileActor* pCaster = goblin(10.0f, 10.0f);
    ASSERT_NE(pCaster, nullptr);
    VLLogCorpse& goblinCorpse = corpseAt(12.0f, 10.0f);
    VLLogCorpse& archerCorpse = corpseAt(10.0f, 12.0f, "archer");
    ASSERT_TRUE(goblinCorpse.classData() && archerCorpse.classData());

    VLLogSpellTacticTargetingResultI none;
    // Starts at 3 to show that n_actors adds to the value handed in instead of replacing it: four
    // filters adding 1 each make 7.
    std::int32_t value = 3;
    for (const char* race : {"friends", "enemies", "self", "any_race"})
    {
        SCOPED_TRACE(race);
        EXPECT_TRUE(filterOf(std::string("c ") + race + " corpses n_actors")->evaluateCorpse(goblinCorpse, *pCaster,
                                                                                               value, none));
    }
    EXPECT_EQ(value, 3 + 4) << "one each, added to what was passed";
    EXPECT_FALSE(filterOf("c any_race n_actors")->evaluateCorpse(goblinCorpse, *pCaster, value, none))
        << "a filter without the corpses word";

    // The goblin is of chaos, the archer of law.
    const auto pChaos = filterOf("c any_race corpses n_actors_chaos");
    EXPECT_TRUE(pChaos->evaluateCorpse(goblinCorpse, *pCaster, value, none));
    EXPECT_FALSE(pChaos->evaluateCorpse(archerCorpse, *pCaster, value, none));

    // The best individual by the class value: goblin 50, archer 45.
    const auto pBest = filterOf("c enemies corpses best_individual_military_value");
    VLLogSpellTacticTargetingResultI best;
    // The best corpse so far is the goblin's, worth 50. The archer's 45 is lower and fails, adding
    // nothing to the value, while the goblin's own 50 ties and passes.
    best.pCorpse = &goblinCorpse;
    value = 0;
    EXPECT_FALSE(pBest->evaluateCorpse(archerCorpse, *pCaster, value, best));
    EXPECT_TRUE(pBest->evaluateCorpse(goblinCorpse, *pCaster, value, best)) << "an equal value passes";
    EXPECT_EQ(value, 50);
    // With the archer's 45 as the best so far, the goblin's 50 beats it.
    best.pCorpse = &archerCorpse;
    EXPECT_TRUE(pBest->evaluateCorpse(goblinCorpse, *pCaster, value, best));
}

TEST_F(TacticCandidatesTest, ACorpseSpellListsTheCorpsesItRatesButAssessesNothing)
{
    // The rule asks for strictly more than 45, so a goblin corpse worth 50 rates 30 and an archer
    // corpse worth 45 rates 0. The word friends does not shut out these race 2 corpses, as corpse
    // filters ignore the race.
    useTactics("tactic raise\n{\nassociated_spell raise_dead\ndiscriminate\n{\nscalars\n{\n"
               "dead friends corpses military_value\n}\nresult_modifiers\n{\n30 : dead > 45\n}\n}\n}\n");
    VLLogMobileActor* pCaster = goblin(10.0f, 10.0f);
    ASSERT_NE(pCaster, nullptr);
    VLLogCorpse& nearCorpse = corpseAt(13.0f, 10.0f);
    VLLogCorpse& lowCorpse = corpseAt(10.0f, 14.0f, "archer");
    // About 28 away from the caster, well beyond the spell's range of 8; the other two lie 3 and 4
    // away.
    corpseAt(30.0f, 30.0f);
    VLLogSpellTacticI& raise = *VLLogSpellTactics::instance().find("raise");
    auto pRaise = std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("raise_dead", RACE_1));
    ASSERT_FLOAT_EQ(pRaise->range(), 8.0f);

    VLLogSpellTacticTargetingResultI result;
    // Assessing the tactic gives 0 and picks no corpse although a suitable one is in range;
    // corpses turn up only through findTargets.
    EXPECT_EQ(pRaise->assessTactic(*pCaster, raise, result), 0);
    EXPECT_EQ(result.pCorpse, nullptr);

    VLLogSpellTacticTargetingResults found;
    pRaise->findTargets(*pCaster, raise, found);
    ASSERT_EQ(found.size(), 1u) << "the archer rates 0, the far goblin is out of range";
    EXPECT_EQ(found[0].pCorpse, &nearCorpse);
    EXPECT_EQ(found[0].rating, 30);

    // Rating a corpse directly records it in the result even when the rating is 0, whereas
    // findTargets leaves such a corpse out.
    pRaise->rateCorpseTarget(*pCaster, raise, result, lowCorpse);
    EXPECT_EQ(result.pCorpse, &lowCorpse);
    EXPECT_EQ(result.rating, 0);
}

TEST_F(TacticCandidatesTest, PlaceOfPowerWordsAskTheOccupierAndTheZonesOfTheCandidatesRace)
{
    VLLogMobileActor* pCaster = goblin(10.0f, 10.0f);
    VLLogMobileActor* pCandidate = goblin(12.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pCaster && pCandidate);

    const auto pOccupier = filterOf("p enemies pop_occupier");
    EXPECT_FALSE(passes(*pOccupier, *pCandidate, *pCaster));
    pCandidate->setOccupiesPlaceOfPower(true);
    EXPECT_TRUE(passes(*pOccupier, *pCandidate, *pCaster));
    pCandidate->setOccupiesPlaceOfPower(false);

    // A zone centred 4 east of the candidate, the distance asked 5 unless said.
    auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(16.0f, 10.0f), 3.0f, 100.0f, string("east"));
    VLLogScenario::instance().strategicZonesManager().addZone(pZone);
    // The distance runs from the candidate at x 12 to the zone's centre at x 16, which is 4, and
    // must be strictly below the limit: 4 fails and 4.01 passes. The zone's radius of 3 is not
    // taken off, or 4 would pass too. A zone that is inactive for the candidate's race, or unknown
    // to it, does not count.
    const struct
    {
        const char* distance;
        bool activeForCandidate;
        bool knownToCandidate;
        bool passes;
    } cases[] = {
        {"5", true, true, true},   {"4", true, true, false}, {"4.01", true, true, true},
        {"5", false, true, false}, {"5", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.distance) + (c.activeForCandidate ? " active" : "") +
                     (c.knownToCandidate ? " known" : ""));
        // Both flags are set on every pass, so no case depends on the one before it.
        pZone->setInactiveFor(2, !c.activeForCandidate);
        pZone->raceData(2).known = c.knownToCandidate;
        const auto pNear = filterOf(std::string("z enemies proximity_to_pop ( ") + c.distance + " ) n_actors");
        EXPECT_EQ(passes(*pNear, *pCandidate, *pCaster), c.passes);
    }
    // The zone is now inactive for the caster's race but active and known for the candidate's, and
    // the filter still passes.
    pZone->setInactiveFor(1, true);
    pZone->setInactiveFor(2, false);
    pZone->raceData(2).known = true;
    EXPECT_TRUE(passes(*filterOf("z enemies proximity_to_pop ( 5 )"), *pCandidate, *pCaster))
        << "the caster's own knowledge does not count";
}

TEST_F(TacticCandidatesTest, NeighbourWordsLookAtTheImmobileActorsOfTheCastersFriendsNearTheCandidate)
{
    VLLogMobileActor* pCaster = goblin(8.0f, 6.0f);
    VLLogMobileActor* pCandidate = goblin(14.0f, 6.0f, RACE_2);
    ASSERT_TRUE(pCaster && pCandidate);
    // The filters below are meant to be decided by the neighbours alone, so the candidate must
    // already be known to the caster's race.
    ASSERT_TRUE(pCandidate->wasRecentlySeenByRace(RACE_1));
    const auto pNoTower = filterOf("n enemies no_behaviour_actors_within ( 6 arrow_tower ) n_actors");
    const auto pNoCaster = filterOf("r enemies no_remote_casters_within ( 6 ) n_actors");
    EXPECT_TRUE(passes(*pNoTower, *pCandidate, *pCaster));
    EXPECT_TRUE(passes(*pNoCaster, *pCandidate, *pCaster));

    // An enemy tower, a friendly one beyond the radius, a friendly shrine within it.
    VLLogImmobileActor* pEnemyTower = makeImmobile("tower", RACE_2, 16.0f, 6.0f);
    VLLogImmobileActor* pFarTower = makeImmobile("tower", RACE_1, 22.5f, 6.0f);
    VLLogImmobileActor* pShrine = makeImmobile("shrine", RACE_1, 14.0f, 9.0f);
    ASSERT_TRUE(pEnemyTower && pFarTower && pShrine);
    EXPECT_TRUE(passes(*pNoTower, *pCandidate, *pCaster)) << "the towers are the enemy's or too far";
    EXPECT_FALSE(passes(*pNoCaster, *pCandidate, *pCaster)) << "the shrine casts remotely";
    EXPECT_TRUE(passes(*filterOf("n enemies no_behaviour_actors_within ( 6 arrow_tower pacifism )"), *pCandidate,
                       *pCaster))
        << "the shrine's behaviour is not listed";
    // The same shrine does block once its own behaviour, heal_visitors, is in the list.
    EXPECT_FALSE(passes(*filterOf("n enemies no_behaviour_actors_within ( 6 heal_visitors )"), *pCandidate, *pCaster));

    // About 2.2 from the candidate and of the caster's race, so the tower filter that passed until
    // now fails.
    VLLogImmobileActor* pNearTower = makeImmobile("tower", RACE_1, 12.0f, 5.0f);
    ASSERT_NE(pNearTower, nullptr);
    EXPECT_FALSE(passes(*pNoTower, *pCandidate, *pCaster));

    // The immobile actors themselves as candidates, seen by the caster's race.
    pCaster->navActor().updateSight();
    ASSERT_TRUE(pShrine->wasRecentlySeenByRace(RACE_1) && pNearTower->wasRecentlySeenByRace(RACE_1));
    const auto pRemote = filterOf("s any_race remote_caster");
    // The list of behaviours runs up to the closing bracket and needs no opening one. An opening
    // bracket is read as a name that matches no behaviour, so the bracketed form further down
    // gives the same answer.
    const auto pBehaviour = filterOf("b any_race behaviour arrow_tower )");
    EXPECT_TRUE(passes(*pRemote, *pShrine, *pCaster));
    EXPECT_FALSE(passes(*pBehaviour, *pShrine, *pCaster));
    EXPECT_FALSE(passes(*pRemote, *pNearTower, *pCaster));
    EXPECT_TRUE(passes(*pBehaviour, *pNearTower, *pCaster));
    EXPECT_TRUE(passes(*filterOf("b any_race behaviour ( arrow_tower )"), *pNearTower, *pCaster))
        << "an opening bracket is one more name";
}
} // namespace
