// The modules of the demo's enchanting spells on goblins of the demo level: each lays its kind
// and answers its code; gorgon stare takes an iron skin off and keeps iron skin away; pestilence
// makes the actor it reaches immune to infection; a disenchant takes every enchantment off and
// a subversion picks only another race's creatures.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/key.hpp"
#include "game/data/spelldatastore.hpp"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
// Each test asks a spell's module directly through canTargetActor, affectActor and onReachActor,
// so no cast comes in between. The clock stands at 10 s when a test body begins. A test that needs
// spells of its own adds them with appendSpells before making them by name, and TearDown undoes
// that through the text kept in before_.
class EnchantingModulesTest : public spelltest::SpellWorldTest
{
protected:
    void SetUp() override
    {
        SpellWorldTest::SetUp();
        at(10.0);
    }
    void TearDown() override
    {
        SpellWorldTest::TearDown();
        // before_ is filled only by appendSpells, so an empty one means that the file and the
        // store were not touched and need no reload.
        if (before_.empty())
            return;
        // The spells a test appended go with it; the store reads the file as it was.
        std::ofstream("data/spells.dat", std::ios::trunc) << before_;
        // The temporary stream above closes at the end of its statement, so the whole text is
        // written before the store reads it.
        VLPhysSpellDataStoreImpl::instance().reload();
    }
    // Takes whole spell blocks, each ended by a newline, and makes their names known to the store.
    // Call it once in a test: a second call would keep the already extended text as the one to
    // restore.
    void appendSpells(const std::string& text)
    {
        std::ifstream in("data/spells.dat");
        // Stream buffer iterators skip no white space, so the text put back later has the same
        // line breaks and blanks.
        before_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        std::ofstream("data/spells.dat", std::ios::app) << text;
        VLPhysSpellDataStoreImpl::instance().reload();
    }
    // The module pointer is followed unchecked, so the spell must have a module.
    static VLLogISpellEffectorModule& moduleOf(const VLLogSpell& spell) { return *spell.impl().module(); }

private:
    std::string before_;
};

TEST_F(EnchantingModulesTest, EachEnchantingSpellLaysItsKindAndAnswersItsCode)
{
    // The answered code and the kind laid are separate columns because they need not agree: the
    // last row answers 12 and lays 13.
    const struct
    {
        const char* spell;
        const char* module;
        std::int32_t code;
        VLLogEnchantmentCode laid;
    } cases[] = {
        {"bloodlust", "VLLogIBloodlustSpellEffectorModule", 1, VLLogEnchantmentCode::BLOODLUST},
        {"gorgon_stare", "VLLogIGorgonStareSpellEffectorModule", 4, VLLogEnchantmentCode::GORGON_STARE},
        {"haste", "VLLogIHasteSpellEffectorModule", 5, VLLogEnchantmentCode::HASTE},
        {"invisibility", "VLLogIInvisibilitySpellEffectorModule", 6, VLLogEnchantmentCode::INVISIBILITY},
        {"iron_skin", "VLLogIIronSkinSpellEffectorModule", 7, VLLogEnchantmentCode::IRON_SKIN},
        {"lure", "VLLogILureSpellEffectorModule", 8, VLLogEnchantmentCode::LURE},
        {"pestilence", "VLLogIPestilenceSpellEffectorModule", 10, VLLogEnchantmentCode::PESTILENCE},
        // Race 1's eye, code 13, from a module answering 12.
        {"magic_eye", "VLLogIMagicEyeSpellEffectorModule", 12, static_cast<VLLogEnchantmentCode>(13)},
    };
    // A fresh goblin for each row, 2 apart from x = 4 to x = 18 for the eighth. On a shared goblin
    // the stare of the second row would make the iron skin of the fifth refuse its target.
    float x = 4.0f;
    for (const auto& c : cases)
    {
        const std::unique_ptr<VLLogSpell> pSpell = spell(c.spell, RACE_1);
        VLLogISpellEffectorModule& module = moduleOf(*pSpell);
        EXPECT_STREQ(module.className(), c.module);
        EXPECT_EQ(module.enchantmentCode(), c.code) << c.spell;
        VLLogMobileActor* pGoblin = makeMobile("goblin", x, 6.0f, RACE_2);
        x += 2.0f;
        // An assertion, because laying a kind on a goblin that the module refuses would prove
        // nothing; it ends the test at that row, while the expectations let the later rows run.
        ASSERT_TRUE(module.canTargetActor(*pGoblin)) << c.spell;
        module.affectActor(*pGoblin);
        EXPECT_TRUE(pGoblin->hasEnchantment(c.laid)) << c.spell;
    }
}

TEST_F(EnchantingModulesTest, GorgonStareTakesAnIronSkinOffAndKeepsIronSkinAway)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 6.0f, RACE_2);
    const std::unique_ptr<VLLogSpell> pSkin = spell("iron_skin", RACE_1);
    const std::unique_ptr<VLLogSpell> pStare = spell("gorgon_stare", RACE_1);
    moduleOf(*pSkin).affectActor(*pGoblin);
    // Without this the check that the skin is gone would pass even if it had never been laid.
    ASSERT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::IRON_SKIN));
    moduleOf(*pStare).affectActor(*pGoblin);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::IRON_SKIN));
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::GORGON_STARE));
    // The goblin is still under the stare here, and that is what makes the iron skin module refuse
    // it.
    EXPECT_FALSE(moduleOf(*pSkin).canTargetActor(*pGoblin));
    // A second goblin without enchantments, so that the refusal comes from its being carried and
    // not from a stare it already has.
    VLLogMobileActor* pCarried = makeMobile("goblin", 9.0f, 6.0f, RACE_2);
    pCarried->setActivity(VLLogActivityCode::CARRIED);
    EXPECT_FALSE(moduleOf(*pStare).canTargetActor(*pCarried)) << "activity 6 cannot start";
}

TEST_F(EnchantingModulesTest, PestilenceReachingAnActorMakesItImmuneToInfectionTheLaterExpiryKept)
{
    // The delay of 2.0 is what sets the length of the immunity: reached at 10 s, an actor is
    // immune until 12 s.
    appendSpells("spell\n{\nName slow_plague\nSpellClass pestilence\nAlignment chaos\nAggressive? yes\nCost 10\n"
                 "TargetedAt actor\nAttemptAffectToSucceedAffectDelay 2.0\n}\n");
    const VLPhysKey infection = vlPhysKey("pestilenceinfection");
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 6.0f, RACE_2);
    VLLogMobileActor* pLonger = makeMobile("goblin", 9.0f, 6.0f, RACE_2);
    // Remembered at 10 s for 5 s, this one runs to 15 s, past the 12 s that the plague would give.
    pLonger->rememberSavingThrow(infection, 5.0);
    const std::unique_ptr<VLLogSpell> pPlague = spell("slow_plague", RACE_1);
    EXPECT_FALSE(pGoblin->savingThrowStillValid(infection));
    moduleOf(*pPlague).onReachActor(*pGoblin);
    moduleOf(*pPlague).onReachActor(*pLonger);
    // 11.9 and 12.1 lie on either side of the expiry at 12 s. Had the plague overwritten the
    // longer throw, the second goblin would have lost its immunity at 12 s as well.
    at(11.9);
    EXPECT_TRUE(pGoblin->savingThrowStillValid(infection));
    at(12.1);
    EXPECT_FALSE(pGoblin->savingThrowStillValid(infection));
    EXPECT_TRUE(pLonger->savingThrowStillValid(infection)) << "its 5 s stand";
}

TEST_F(EnchantingModulesTest, ADisenchantTakesEveryEnchantmentOffAndASubversionPicksOthersCreatures)
{
    // Both blocks go in with one call, as appendSpells keeps the text to restore anew each time.
    appendSpells("spell\n{\nName subversion\nSpellClass subversion\nAlignment chaos\nAggressive? yes\nCost 45\n"
                 "TargetedAt actor\nRangeIfNonProjectile 10\n}\n"
                 "spell\n{\nName disenchant\nSpellClass disenchant\nAlignment law\nAggressive? no\nCost 25\n"
                 "TargetedAt actor\nRangeIfNonProjectile 10\n}\n");
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 6.0f, RACE_2);
    const std::unique_ptr<VLLogSpell> pDisenchant = spell("disenchant", RACE_1);
    EXPECT_FALSE(moduleOf(*pDisenchant).canTargetActor(*pGoblin)) << "nothing to take off";
    // The temporary spell lives to the end of the full expression, so its module is still there
    // for the call. Two different kinds are laid, so that taking off just one would not be enough.
    moduleOf(*spell("bloodlust", RACE_1)).affectActor(*pGoblin);
    moduleOf(*spell("haste", RACE_1)).affectActor(*pGoblin);
    ASSERT_TRUE(moduleOf(*pDisenchant).canTargetActor(*pGoblin));
    moduleOf(*pDisenchant).affectActor(*pGoblin);
    EXPECT_FALSE(pGoblin->hasActiveEnchantments());

    VLLogMobileActor* pCaster = makeMobile("goblin", 4.0f, 4.0f, RACE_1);
    VLLogMobileActor* pOwn = makeMobile("goblin", 8.0f, 4.0f, RACE_1);
    // Made with a caster, unlike those from spell(), because a subversion measures its target
    // against the caster's race and hands the creature to that race.
    const std::unique_ptr<VLLogSpell> pSubversion(
        VLLogSpell::create(pCaster, "subversion", VLLogCastMode::FREE_ABILITY));
    EXPECT_TRUE(moduleOf(*pSubversion).canTargetActor(*pGoblin));
    EXPECT_FALSE(moduleOf(*pSubversion).canTargetActor(*pOwn)) << "already of the caster's race";
    EXPECT_FALSE(moduleOf(*spell("subversion", RACE_1)).canTargetActor(*pGoblin)) << "no caster";
    // affectActor is called although canTargetActor has just refused, to show that the effect
    // itself also does nothing without a caster.
    moduleOf(*spell("subversion", RACE_1)).affectActor(*pGoblin);
    EXPECT_EQ(pGoblin->race(), RACE_2) << "a casterless subversion changes nothing";
    moduleOf(*pSubversion).affectActor(*pGoblin);
    EXPECT_EQ(pGoblin->race(), RACE_1);
    // The change of race also moves the goblin to the process of race 1; it stays the same object,
    // so pGoblin can still be used.
    EXPECT_EQ(&pGoblin->process(), &VLLogScenario::instance().raceProcess(1));
    EXPECT_FALSE(moduleOf(*pSubversion).canTargetActor(*pGoblin)) << "now of the caster's race";
}
} // namespace
