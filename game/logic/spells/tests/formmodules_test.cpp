// The modules of the floating-weapon spells and of the morph: who they may enchant, and a
// wizard's morph into a creature's form and back.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <memory>
#include <string>

namespace
{
// Checks which actors the excalibur, scythian bow and morph modules accept, and what they do to
// the actors they enchant. Each test puts wizards or goblins on the fixture's world, gets a module
// through its spell, asks canTargetActor and, where allowed, calls affectActor. The last test
// skips the module and lays morph enchantments on a wizard directly. Results are read back from
// the actor's enchantments and the name of its entity, which is how a change of shape shows.
class FormModulesTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        at(10.0);
    }
    static std::unique_ptr<VLLogSpell> spell(const char* name, VLPhysRace race)
    {
        // Taking ownership at once lets a spell made inside a single expectation be freed when
        // that statement ends.
        return std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless(name, race));
    }
    // The module is reached through the spell, so callers keep the spell alive while they use the
    // reference; a temporary spell lasts to the end of its full expression.
    static VLLogISpellEffectorModule& moduleOf(const VLLogSpell& spell) { return *spell.impl().module(); }
    // Copying into a std::string makes the expectations compare characters, not pointers.
    static std::string shapeOf(const VLLogActor& actor) { return std::string(actor.pEntity()->name().text().c_str()); }
};

// Both cases use the same goblin, so the second starts with the first's enchantment still on it.
TEST_F(FormModulesTest, TheWeaponSpellsRefuseOnlyAnEnemyOfTheSpellsRace)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 6.0f, RACE_2);
    const struct
    {
        const char* spell;
        const char* module;
        std::int32_t code;
        VLLogEnchantmentCode laid;
    } cases[] = {{"excalibur", "VLLogIExcaliburSpellEffectorModule", 2, VLLogEnchantmentCode::EXCALIBUR},
                 {"scythian_bow", "VLLogIScythianBowSpellEffectorModule", 11, VLLogEnchantmentCode::SCYTHIAN_BOW}};
    // Order matters: the check after the loop needs the bow laid last.
    for (const auto& c : cases)
    {
        const std::unique_ptr<VLLogSpell> pSpell = spell(c.spell, RACE_1);
        VLLogISpellEffectorModule& module = moduleOf(*pSpell);
        EXPECT_STREQ(module.className(), c.module);
        EXPECT_EQ(module.enchantmentCode(), c.code);
        // Set on every pass, because the previous one ends at NEUTRAL. The same module refuses
        // here and accepts further down, so the disposition is consulted when asked, not fixed
        // when the spell is made.
        scenario.setDisposition(RACE_1, RACE_2, Disposition::ENEMY);
        EXPECT_FALSE(module.canTargetActor(*pGoblin)) << c.spell;
        EXPECT_TRUE(moduleOf(*spell(c.spell, NO_RACE)).canTargetActor(*pGoblin)) << "race 0 enchants anyone";
        EXPECT_TRUE(moduleOf(*spell(c.spell, RACE_2)).canTargetActor(*pGoblin)) << "its own race";
        scenario.setDisposition(RACE_1, RACE_2, Disposition::NEUTRAL);
        ASSERT_TRUE(module.canTargetActor(*pGoblin)) << c.spell;
        module.affectActor(*pGoblin);
        EXPECT_TRUE(pGoblin->hasEnchantment(c.laid)) << c.spell;
    }
    EXPECT_EQ(pGoblin->overheadWeaponKind(), 1) << "the bow replaced the sword";
}

TEST_F(FormModulesTest, AWizardMorphsIntoACreatureAndBackAndIsRefusedAShapeItHas)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    ASSERT_NE(pWizard, nullptr);
    // Same class as the caster but another race, so a refusal can be told apart from one based on
    // race.
    VLLogWizard* pOther = makeWizard("wizard_law", 14.0f, 10.0f, RACE_2);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 12.0f, RACE_2);
    const std::unique_ptr<VLLogSpell> pMorph(VLLogSpell::create(pWizard, "morph", VLLogCastMode::FREE_ITEM));
    VLLogISpellEffectorModule& module = moduleOf(*pMorph);
    EXPECT_STREQ(module.className(), "VLLogIMorphSpellEffectorModule");
    EXPECT_EQ(module.enchantmentCode(), 9);
    EXPECT_FALSE(moduleOf(*spell("morph", RACE_1)).canTargetActor(*pGoblin)) << "no caster";
    EXPECT_FALSE(module.canTargetActor(*pOther)) << "its own class while in its own shape";

    ASSERT_TRUE(module.canTargetActor(*pGoblin));
    // The goblin only supplies the form; the enchantment goes on the caster.
    module.affectActor(*pGoblin);
    EXPECT_TRUE(pWizard->hasEnchantment(VLLogEnchantmentCode::MORPH)) << "laid on the caster";
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::MORPH));
    EXPECT_EQ(shapeOf(*pWizard), "goblin");
    EXPECT_FALSE(module.canTargetActor(*pGoblin)) << "the shape it has";
    EXPECT_TRUE(module.canTargetActor(*pOther)) << "its own class, out of its own shape";

    const std::int32_t stare = VLPhysSpellDataStore::instance().spellData("gorgon_stare")->index();
    // This wizard was accepted just above, so the stare is the only change that can explain the
    // refusal.
    pWizard->addEnchantment(new VLLogActorEnchantmentGorgonStareI(stare, pWizard), true);
    EXPECT_FALSE(module.canTargetActor(*pOther)) << "not while stone";
    pWizard->removeEnchantment(VLLogEnchantmentCode::GORGON_STARE, true);

    pWizard->removeEnchantment(VLLogEnchantmentCode::MORPH, true);
    EXPECT_EQ(shapeOf(*pWizard), "wizard_law") << "back at the end";
}
} // namespace

namespace
{
TEST_F(FormModulesTest, AMorphOntoTheLocalWizardChangesNothingAndAMorphedWizardThatDiesChangesBack)
{
    VLLogWizard* pLocal = makeWizard("wizard_law", 10.0f, 10.0f);
    VLLogWizard* pOther = makeWizard("wizard_chaos", 14.0f, 10.0f, RACE_2);
    // The first half means nothing unless the form being copied belongs to the local player.
    ASSERT_TRUE(pLocal->isLocalPlayerWizard());
    const std::int32_t morph = VLPhysSpellDataStore::instance().spellData("morph")->index();

    // Built by hand, with the actor to copy first and the wizard who changes second; no
    // canTargetActor check comes before it.
    pOther->addEnchantment(new VLLogActorEnchantmentMorphI(morph, pLocal, pOther), true);
    EXPECT_EQ(shapeOf(*pOther), "wizard_chaos") << "never the local wizard's form";
    ASSERT_TRUE(pOther->hasEnchantment(VLLogEnchantmentCode::MORPH));
    // The ineffective morph is still listed until this update drops it, which also clears the way
    // for the second morph.
    pOther->enchantments()->updateAll();
    EXPECT_FALSE(pOther->hasEnchantment(VLLogEnchantmentCode::MORPH)) << "removed at the next update";

    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 12.0f, RACE_2);
    pOther->addEnchantment(new VLLogActorEnchantmentMorphI(morph, pGoblin, pOther), true);
    ASSERT_EQ(shapeOf(*pOther), "goblin");
    // The death notice is sent directly, without killing the wizard, so his shape can still be
    // read afterwards.
    pOther->enchantments()->notifyVictimDeath();
    EXPECT_FALSE(pOther->hasEnchantment(VLLogEnchantmentCode::MORPH));
    EXPECT_EQ(shapeOf(*pOther), "wizard_chaos") << "back in its own form first";
}
} // namespace
