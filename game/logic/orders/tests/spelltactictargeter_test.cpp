/*
 * Checks how a targeter, built from a special ability record, decides when to look for a target
 * and whether to cast. The fixture adds two healing tactics to the data file, construct looks up
 * the record's tactic by name, and run acts once the time has passed nextCheck: it casts if the
 * tactic finds a target and sets the next check. One test lets an actor build and run its own
 * targeters through update. The tactic store, class data and error stream are shared singletons,
 * so a test must change them before it makes the targeter or actor that depends on them.
 */
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/orders/spelltactics.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "navigation/mobileactor.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
// Both rate a target 10 when its hit points are below 0.9 of the full amount: a goblin at 10 of 30
// has a ratio of 0.33 and counts, one at 30 of 30 does not. They differ in the race word of the
// scalar, so the same spell serves the self and the area abilities.
const char* const tactics = R"(
tactic mend_self
{
    associated_spell heal
    discriminate
    {
        scalars
        {
            me self hp_ratio_less_than ( 0.9 ) n_actors
        }
        result_modifiers
        {
            10 : me > 0
        }
    }
}
tactic mend_friends
{
    associated_spell heal
    discriminate
    {
        scalars
        {
            hurt friends hp_ratio_less_than ( 0.9 ) n_actors
        }
        result_modifiers
        {
            10 : hurt > 0
        }
    }
}
)";

class TargeterTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        // Appending keeps the tactics already in the file, which the archer test needs for
        // firebolt_enemy. The store is cleared after the write, so that a lookup is not answered
        // from tactics read before these two were added.
        std::ofstream("data/ai_spell_tactics.dat", std::ios::app) << tactics;
        VLLogSpellTactics::instance().clear();
        VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    }
    void TearDown() override
    {
        // Some tests point the error stream at a local string stream, and that pointer must not
        // survive into the next test.
        BaseUserError::instance().setStream(nullptr);
        MobileWorldTest::TearDown();
    }
    VLLogMobileActor* actor(const char* className, float x, float y, VLPhysRace race = RACE_1)
    {
        VLLogMobileActor* pActor = makeMobile(className, x, y, race);
        EXPECT_NE(pActor, nullptr);
        // Only the new actor looks about, so it can notice those made before it; the earlier ones
        // are not made to look again here.
        pActor->navActor().updateSight();
        return pActor;
    }
};

TEST_F(TargeterTest, AfterACastTheNextCheckWaitsTheLongerOfFrequencyAndRecharge)
{
    VLLogMobileActor* pGoblin = actor("goblin", 10.0f, 10.0f);
    // With a frequency of 2 and a run at 100, a cast waits max(2, 10) = 10, giving 110. An unhurt
    // goblin gets no cast, so the frequency alone gives 102. A recharge of 1 is shorter than the
    // frequency, so a cast still waits max(2, 1) = 2.
    const struct
    {
        double recharge;
        bool wounded;
        double next;
    } cases[] = {{10.0, true, 110.0}, {10.0, false, 102.0}, {1.0, true, 102.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.recharge);
        VLPhysSpecialAbilityData record(SpellTacticTargeter::SELF, 2.0, string("mend_self"));
        record.recharge(c.recharge);
        pGoblin->setHitPoints(c.wounded ? 10 : 30);
        auto pTargeter = SpellTacticTargeter::construct(*pGoblin, record, 97.0);
        ASSERT_NE(pTargeter, nullptr);
        EXPECT_DOUBLE_EQ(pTargeter->nextCheck(), 99.0);
        // Construction at 97 put the first check at 97 + 2 = 99. The comparison is strict, so a
        // run at exactly that time changes nothing.
        pTargeter->run(*pGoblin, 99.0);
        EXPECT_DOUBLE_EQ(pTargeter->nextCheck(), 99.0) << "not yet later than the check";
        pTargeter->run(*pGoblin, 100.0);
        EXPECT_DOUBLE_EQ(pTargeter->nextCheck(), c.next);
        EXPECT_EQ(pGoblin->hitPoints(), 30) << "healed when it was wounded";
        EXPECT_FALSE(pGoblin->isHeld()) << "no animation, no hold";
    }
}

TEST_F(TargeterTest, TheArchersOpponentAbilityWithoutATargetOnlyReschedules)
{
    VLLogMobileActor* pArcher = actor("archer", 10.0f, 10.0f);
    VLLogMobileActor* pEnemy = actor("goblin", 14.0f, 10.0f, RACE_2);
    // The record comes from the class data rather than being built here, so the test relies on the
    // archer having exactly one ability.
    ASSERT_EQ(pArcher->physicalData().specialAbilities().size(), 1u);
    const VLPhysSpecialAbilityData& record = *pArcher->physicalData().specialAbilities()[0];
    auto pTargeter = SpellTacticTargeter::construct(*pArcher, record, 50.0);
    ASSERT_NE(pTargeter, nullptr);
    EXPECT_EQ(pTargeter->tactic().name(), "firebolt_enemy");
    const std::int32_t full = pEnemy->hitPoints();
    // Steps of 0.3 are longer than the wait of 0.25, so every run is due, from 50.3 against a
    // first check at 50.25. The archer is never given a target, so the enemy 4 away keeps its hit
    // points.
    for (double t = 50.3; t < 52.0; t += 0.3)
    {
        pTargeter->run(*pArcher, t);
        EXPECT_DOUBLE_EQ(pTargeter->nextCheck(), t + 0.25);
    }
    EXPECT_EQ(pEnemy->hitPoints(), full);
}

TEST_F(TargeterTest, AnAreaAbilityWithALimitOfOneCastsOnlyAtItsBestTarget)
{
    VLLogMobileActor* pHealer = actor("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pOthers[] = {actor("goblin", 11.0f, 10.0f), actor("goblin", 12.0f, 10.0f),
                                  actor("goblin", 10.0f, 12.0f)};
    // A limit of 0 means no limit: one run then heals all three wounded goblins instead of one.
    for (std::int32_t limit : {1, 0})
    {
        SCOPED_TRACE(limit);
        // The pass before has healed some of them, so all are wounded again. The healer's own hit
        // points are never lowered.
        for (VLLogMobileActor* pOther : pOthers)
            pOther->setHitPoints(10);
        VLPhysSpecialAbilityData record(SpellTacticTargeter::AREA, 1.0, string("mend_friends"));
        record.castingLimit(limit);
        auto pTargeter = SpellTacticTargeter::construct(*pHealer, record, 0.0);
        ASSERT_NE(pTargeter, nullptr);
        pTargeter->run(*pHealer, 2.0);
        int healed = 0;
        for (VLLogMobileActor* pOther : pOthers)
            healed += pOther->hitPoints() > 10 ? 1 : 0;
        EXPECT_EQ(healed, limit == 1 ? 1 : 3);
        EXPECT_DOUBLE_EQ(pTargeter->nextCheck(), 3.0);
    }
}

TEST_F(TargeterTest, AnAbilityWhoseTacticIsMissingIsSkippedWithAWarning)
{
    std::ostringstream messages;
    BaseUserError::instance().setStream(&messages);
    VLLogMobileActor* pGoblin = actor("goblin", 10.0f, 10.0f);
    VLPhysSpecialAbilityData record(SpellTacticTargeter::SELF, 1.0, string("no_such_tactic"));
    EXPECT_EQ(SpellTacticTargeter::construct(*pGoblin, record, 0.0), nullptr);
    // The ability's own tactic exists this time; the unknown one belongs to its environment check,
    // and that is enough to reject the whole ability.
    VLPhysSpecialAbilityData environment(SpellTacticTargeter::SELF, 1.0, string("mend_self"));
    environment.environmentCheck(VLPhysSpecialAbilityData::VISUAL_CHECK, string("nor_this"), 0.0f);
    EXPECT_EQ(SpellTacticTargeter::construct(*pGoblin, environment, 0.0), nullptr);
    EXPECT_NE(messages.str().find("'goblin'"), std::string::npos);
    EXPECT_NE(messages.str().find("'no_such_tactic'"), std::string::npos);
    EXPECT_NE(messages.str().find("'nor_this'"), std::string::npos);
    // No targeter is made for kind 3, even though the tactic named does exist.
    VLPhysSpecialAbilityData unknownKind(3, 1.0, string("mend_self"));
    EXPECT_EQ(SpellTacticTargeter::construct(*pGoblin, unknownKind, 0.0), nullptr);
}

TEST_F(TargeterTest, AnActorMakesATargeterPerUsableAbilityInEntryOrderAndRunsThemInItsUpdate)
{
    std::ostringstream messages;
    BaseUserError::instance().setStream(&messages);
    // The wolf mends a friend (one at most) every second and itself every two, and names a
    // tactic the file lacks.
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string wolf = "class wolf use_model goblin\n{\n";
    text.insert(text.find(wolf) + wolf.size(),
                "    special_ability_area\n    {\n        frequency 1\n        spell_tactic mend_friends\n"
                "        casting_limit 1\n    }\n"
                "    special_ability_opponent\n    {\n        frequency 1\n        spell_tactic no_such_tactic\n"
                "    }\n"
                "    special_ability_self\n    {\n        frequency 2\n        spell_tactic mend_self\n    }\n");
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    // The abilities come from the class data, so the rewritten file has to be loaded before the
    // wolf is made.
    VLPhysDataParser::instance().reload();

    at(10.0);
    VLLogMobileActor* pWolf = actor("wolf", 10.0f, 10.0f);
    VLLogMobileActor* pFriends[] = {actor("goblin", 11.0f, 10.0f), actor("goblin", 10.0f, 11.0f)};
    // The opponent entry in the middle is dropped and leaves no gap, so the self ability moves up
    // to index 1.
    ASSERT_EQ(pWolf->spellTacticCount(), 2u);
    EXPECT_NE(messages.str().find("'no_such_tactic'"), std::string::npos);
    EXPECT_NE(dynamic_cast<AreaSpellTacticTargeter*>(&pWolf->spellTactic(0)), nullptr);
    EXPECT_NE(dynamic_cast<SelfSpellTacticTargeter*>(&pWolf->spellTactic(1)), nullptr);
    EXPECT_DOUBLE_EQ(pWolf->spellTactic(0).nextCheck(), 11.0);
    EXPECT_DOUBLE_EQ(pWolf->spellTactic(1).nextCheck(), 12.0);

    for (VLLogMobileActor* pFriend : pFriends)
        pFriend->setHitPoints(10);
    // At 11.5 the area check of 11 is past and the self check of 12 is not, so one update runs
    // only the first, which moves on to 11.5 + 1 = 12.5.
    at(11.5);
    pWolf->update(0.01, 0);
    int healed = 0;
    for (VLLogMobileActor* pFriend : pFriends)
        healed += pFriend->hitPoints() > 10 ? 1 : 0;
    EXPECT_EQ(healed, 1) << "one friend, the limit";
    EXPECT_DOUBLE_EQ(pWolf->spellTactic(0).nextCheck(), 12.5);
    EXPECT_DOUBLE_EQ(pWolf->spellTactic(1).nextCheck(), 12.0) << "not due yet";

    const std::int32_t full = pWolf->hitPoints();
    pWolf->setHitPoints(5);
    // Now the self check of 12 is past and moves on to 12.5 + 2 = 14.5, while the area check falls
    // exactly on the time and so does not run.
    at(12.5);
    pWolf->update(0.01, 0);
    EXPECT_EQ(pWolf->hitPoints(), full) << "healed by its self ability";
    EXPECT_DOUBLE_EQ(pWolf->spellTactic(1).nextCheck(), 14.5);
    EXPECT_DOUBLE_EQ(pWolf->spellTactic(0).nextCheck(), 12.5) << "the area check waits until after 12.5";
}

TEST_F(TargeterTest, AReceivedCastCoolsDownOnlyAnAbilityWithACastingLimit)
{
    VLLogMobileActor* pGoblin = actor("goblin", 10.0f, 10.0f);
    for (std::int32_t limit : {1, 0})
    {
        SCOPED_TRACE(limit);
        VLPhysSpecialAbilityData record(SpellTacticTargeter::AREA, 2.0, string("mend_friends"));
        record.recharge(10.0);
        record.castingLimit(limit);
        auto pTargeter = SpellTacticTargeter::construct(*pGoblin, record, 40.0);
        ASSERT_NE(pTargeter, nullptr);
        // With a limit the next check becomes 50 + 10 = 60, the time passed in plus the recharge.
        // Without one the call leaves the check at 40 + 2 = 42, as construction set it.
        pTargeter->applyCooldown(50.0);
        EXPECT_DOUBLE_EQ(pTargeter->nextCheck(), limit ? 60.0 : 42.0);
    }
}
} // namespace
