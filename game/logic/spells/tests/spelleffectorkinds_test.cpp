// What the heal, damaging, judgement, bury and raise-dead modules do to their victims on the demo
// level, and what a remote copy leaves alone.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spelleffectorkinds.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/spelldata.hpp"
#include "simulation/manager.hpp"
#include "world/deletionqueue.hpp"

namespace spelltest
{
namespace
{
// Spells come from the fixture's spell() without a caster, except where a test needs one. The
// results are read off the victims' hit points and flags, and off the growth of the deletion queue
// where a spell leaves an effect behind.
class EffectorTest : public SpellWorldTest
{
protected:
    // A registered test actor of the class (the goblin model renamed), not in the navigation space.
    acttest::TestActor* standIn(const std::string& className, VLPhysRace race = RACE_2)
    {
        acttest::TestActor* pActor = make(className, race);
        VLLogScenario::instance().addActor(pActor);
        return pActor;
    }
};

// Each row names one spell and the class of the module its kind must get, and the spell's name is
// printed with a failure. A summon has no module at all, so code that calls module() has to allow
// for null.
TEST_F(EffectorTest, TheFactoryMakesEachKindsModuleAndNoneForASummon)
{
    const struct
    {
        const char* spell;
        const char* module;
    } cases[] = {{"mend", "VLLogIHealSpellEffectorModule"},
                 {"nudge", "VLLogIDamagingSpellEffectorModule"},
                 {"judgement", "VLLogIJudgementSpellEffectorModule"},
                 {"bury", "VLLogIBurySpellEffectorModule"},
                 {"raise_dead", "VLLogIRaiseDeadSpellEffectorModule"},
                 {"tornado", "VLLogITornadoSpellEffectorModule"},
                 {"teleport", "VLLogITeleportSpellEffectorModule"},
                 {"fear", "VLLogIFearSpellEffectorModule"},
                 {"gooey_blob", "VLLogIGooeyBlobSpellEffectorModule"}};
    for (const auto& c : cases)
    {
        auto s = spell(c.spell);
        ASSERT_NE(s->impl().module(), nullptr) << c.spell;
        EXPECT_STREQ(s->impl().module()->className(), c.module);
    }
    EXPECT_EQ(spell("summon_goblin")->impl().module(), nullptr);
    // "zap" names "nudge" as its sub-spell, while "nudge" names none.
    EXPECT_TRUE(spell("zap")->impl().module()->hasSubSpell());
    EXPECT_FALSE(spell("nudge")->impl().module()->hasSubSpell());
}

// "echo" names itself, so its sub-spell is dropped at once. "ping" leads to "pong", which names
// "ping" again; there the chain stops, so one cast applies two spells and does not go round for
// ever.
TEST_F(EffectorTest, ASubSpellChainThatComesBackEndsBeforeTheSpellItLeftFrom)
{
    EXPECT_FALSE(spell("echo")->impl().module()->hasSubSpell()) << "its own sub-spell";
    auto ping = spell("ping");
    ASSERT_TRUE(ping->impl().module()->hasSubSpell());
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_2);
    at(10.0);
    ping->cast(pGoblin);
    // From 30 hit points ping takes 1 and pong takes 1, which leaves 28; a second ping would leave
    // 27 or less.
    EXPECT_EQ(pGoblin->hitPoints(), 28) << "ping, then pong without a sub-spell";
}

// The module's canTargetActor is asked before and after the wound, so the refusal at full hit
// points is seen apart from the cap: 10 + 25 would be 35, but the goblin stops at 30.
TEST_F(EffectorTest, HealRefusesAnUndamagedActorAndHealsUpToTheMaximum)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_1);
    auto heal = spell("heal", RACE_1);
    const VLLogISpellEffectorModule& module = *heal->impl().module();
    EXPECT_FALSE(module.canTargetActor(*pGoblin));
    pGoblin->setHitPoints(10);
    EXPECT_TRUE(module.canTargetActor(*pGoblin));
    // Only the growth from here on is compared, so whatever the queue already holds does not
    // matter.
    const std::size_t before = W4dDeletionQueue::instance().size();
    heal->cast(pGoblin);
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "25 more, at most the goblin's 30";
    EXPECT_EQ(W4dDeletionQueue::instance().size(), before + 2) << "the sparkle on its head, with its particles";

    // The cast above left the goblin at its maximum, where any heal is refused. It is wounded
    // again so that the answer depends on the race alone.
    pGoblin->setHitPoints(10);
    EXPECT_TRUE(spell("mend", NO_RACE)->impl().module()->canTargetActor(*pGoblin)) << "race 0 heals anyone";
}

TEST_F(EffectorTest, JudgementTakesAllFromChaosHalfFromNeutralAndRefusesLaw)
{
    acttest::TestActor* pWolf = standIn("wolf");
    // An odd maximum makes the half a fraction, 17.5, so the result shows which way it is rounded:
    // 35 - 17 leaves 18.
    pWolf->setMaxHitPoints(35);
    pWolf->setHitPoints(35);
    acttest::TestActor* pGoblin = standIn("goblin");
    acttest::TestActor* pArcher = standIn("archer");
    auto judgement = spell("judgement", RACE_1);
    at(10.0);
    for (VLLogActor* pVictim : {static_cast<VLLogActor*>(pWolf), static_cast<VLLogActor*>(pGoblin),
                                static_cast<VLLogActor*>(pArcher)})
        judgement->cast(pVictim);
    EXPECT_EQ(pWolf->hitPoints(), 18) << "0.5 of 35, truncated to 17; the sub-spell only goes to LAW";
    EXPECT_EQ(pGoblin->hitPoints(), 0);
    // The 1 is the damage of "nudge", judgement's sub-spell: a victim the main spell refuses is
    // still offered to the sub-spell. Had nudge reached the wolf as well, it would stand at 17.
    EXPECT_EQ(pArcher->damageTaken(), 1) << "refused, though the sub-spell reaches it";
    EXPECT_FALSE(judgement->impl().module()->canTargetActor(*pArcher));
}

TEST_F(EffectorTest, BuryKillsTheUndeadWhateverTheirHitPointsUnderATombstone)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_2);
    auto bury = spell("bury", RACE_1);
    EXPECT_FALSE(bury->impl().module()->canTargetActor(*pGoblin)) << "only the undead, body type 0";
    // Clearing the body type turns the same goblin into one of the undead, so the two answers of
    // canTargetActor differ by nothing else.
    pGoblin->clearBodyType();
    ASSERT_TRUE(bury->impl().module()->canTargetActor(*pGoblin));
    at(10.0);
    const std::size_t before = W4dDeletionQueue::instance().size();
    bury->cast(pGoblin);
    EXPECT_EQ(pGoblin->hitPoints(), 0);
    EXPECT_TRUE(pGoblin->isDead());
    EXPECT_EQ(W4dDeletionQueue::instance().size(), before + 1) << "the tombstone goes after its \"stone\"";
    // Calling buryVictim directly goes past canTargetActor, so the function itself has to leave
    // the dead alone. An unchanged queue size shows that no second tombstone was made.
    buryVictim(*pGoblin, RACE_1);
    EXPECT_TRUE(pGoblin->isDead()) << "the dead are not buried again";
    EXPECT_EQ(W4dDeletionQueue::instance().size(), before + 1);
}

TEST_F(EffectorTest, RaiseDeadStandsAFreshCorpseUpForTheCaster)
{
    VLLogMobileActor* pCaster = makeMobile("goblin", 3.0f, 3.0f, RACE_1);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_2);
    // This spell has a real caster of race 1, unlike most here, since the corpse is to rise for
    // that caster.
    std::unique_ptr<VLLogSpell> raise(VLLogSpell::create(pCaster, "raise_dead", VLLogCastMode::FREE_ABILITY));
    at(10.0);
    pGoblin->takeDamage(30, RACE_1, false);
    ASSERT_TRUE(pGoblin->hasCorpse());
    // The corpse is fetched while its actor is still there. After deleteDeadActors only this
    // reference is used, and pGoblin must not be touched again.
    VLLogCorpse& corpse = pGoblin->corpse();
    SimManager::instance().deleteDeadActors();
    ASSERT_TRUE(raise->impl().module()->canTargetCorpse(corpse));
    raise->impl().affectCorpse(corpse);
    EXPECT_TRUE(corpse.isRising());
    EXPECT_FALSE(raise->impl().module()->canTargetCorpse(corpse)) << "only once";
}

TEST_F(EffectorTest, ARemoteCopyShowsButChangesNoHitPoints)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_2);
    // The true stands where other tests pass a race and makes the spell a remote copy, as the next
    // assertion checks. An ordinary "nudge" would take 1 and leave 29.
    std::unique_ptr<VLLogSpell> copy(VLLogSpell::createCasterless("nudge", true));
    ASSERT_TRUE(copy->impl().module()->isRemoteCopy());
    at(10.0);
    copy->cast(pGoblin);
    EXPECT_EQ(pGoblin->hitPoints(), 30);
    EXPECT_EQ(pGoblin->lastEnchanterRace(), NO_RACE) << "race 0 is no enchanter";
}
} // namespace
} // namespace spelltest
