// The magic eye on a creature: eyes of two races coexist, the creature shares its sight with the
// caster race's entry of the race relations while the eye lasts, and the marker shows on a computer
// that does not drive the caster race only while the local wizard has the creature within its sight.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racemask.hpp"
#include "world/entity.hpp"

using wiztest::WizardWorldTest;

TEST_F(WizardWorldTest, MagicEyesOfTwoRacesCoexistShareTheSightAndShowTheirMarkerByTheWizardsSight)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 4.0f, 4.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_TRUE(VLLogScenario::instance().raceController(RACE_1).hasWizard());
    VLLogMobileActor* pWolf = makeMobile("wolf", 8.0f, 4.0f, RACE_2);
    ASSERT_NE(pWolf, nullptr);
    VLLogNavRaceHandler& relations = *VLLogScenario::instance().navRaceHandler();
    relations.setEntry(2, NavRaceMask(0x6));
    relations.setEntry(3, NavRaceMask(0x18));
    const std::int32_t eye = VLPhysSpellDataStore::instance().spellData("magic_eye")->index();

    // Race 2 is driven by another computer; the wizard sees nothing at first.
    VLLogNetwork::instance().setLocalRace(2, false);
    pWizard->navActor().setSightRadius(1.0f);
    pWolf->addEnchantment(new VLLogActorEnchantmentMagicEyeI(eye, pWolf, 2), true);
    ASSERT_TRUE(pWolf->hasEnchantment(static_cast<VLLogEnchantmentCode>(14)));
    const auto* pEye = static_cast<const VLLogActorEnchantmentMagicEyeI*>(pWolf->enchantments()->list().front());
    ASSERT_NE(pEye->victimEffect(), nullptr) << "the marker";
    EXPECT_FALSE(pEye->victimEffect()->visible());
    EXPECT_EQ(pWolf->navActor().sightSharedWith(), NavRaceMask(0x6)) << "race 2's entry";

    pWizard->navActor().setSightRadius(20.0f);
    pWolf->update(0.01, 0);
    EXPECT_TRUE(pEye->victimEffect()->visible()) << "within the wizard's sight";
    pWizard->navActor().setSightRadius(1.0f);
    pWolf->update(0.01, 0);
    EXPECT_FALSE(pEye->victimEffect()->visible());

    // Race 1's own eye is always shown here.
    pWolf->addEnchantment(new VLLogActorEnchantmentMagicEyeI(eye, pWolf, 1), true);
    pWolf->update(0.01, 0);
    EXPECT_TRUE(pWolf->enchantments()->list().back()->victimEffect()->visible());
    pWolf->removeEnchantment(static_cast<VLLogEnchantmentCode>(13), true);

    pWolf->addEnchantment(new VLLogActorEnchantmentMagicEyeI(eye, pWolf, 3), true);
    EXPECT_TRUE(pWolf->hasEnchantment(static_cast<VLLogEnchantmentCode>(14)));
    EXPECT_TRUE(pWolf->hasEnchantment(static_cast<VLLogEnchantmentCode>(15))) << "two eyes at once";
    EXPECT_EQ(pWolf->enchantments()->list().size(), 2u);
    pWolf->removeEnchantment(static_cast<VLLogEnchantmentCode>(14), true);
    EXPECT_EQ(pWolf->navActor().sightSharedWith().mask & 0x6u, 0u) << "race 2's bits go with its eye";
    VLLogNetwork::instance().setLocalRace(2, true);
}
