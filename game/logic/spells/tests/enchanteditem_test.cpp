// Enchanted items: the spell bound to the holder (or its race's wizard), who may use an item, the
// item's own target rules (owner, actors by disposition, nearest or all, corpses, a random place),
// the repetitions, the tactic path, the maker and saving.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/usererror.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using acttest::load;
using acttest::saved;

namespace
{
// Checks what an enchanted item does when used: a pick-up binds a spell to a wizard, canBeUsedOn
// finds whether there is a target, and useOn casts and spends a use. Targets come either from the
// item's own rules or, when its type names a tactic, from the tactics table, whose finds are kept
// from the test for the next use. Goblins made without a race are on the wizard's side and those
// of RACE_2 are enemies. Some tests build item types as local variables, and such an item must be
// gone before its type is.
class EnchantedItemTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        // The casts show effects and projectiles, whose models are not part of the basic wizard
        // world.
        for (const char* pModels : {"models/effects.enf", "models/projectiles.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / pModels).string()), true);
        vlLogRegisterPersistentClasses();
        // Sets the value firebolts are checked against, so that the outcome does not hang on what
        // the loaded table says.
        VLPhysSavingThrowTable::instance().set("firebolt", 0);
        // The disposition filters in these tests depend on this: without it, RACE_2 goblins would
        // not be certain to count as enemies.
        VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        // The table outlives a single test. One test may have replaced its file, so it is emptied
        // at both ends.
        VLLogSpellTactics::instance().clear();
        at(now_);
    }
    void TearDown() override
    {
        VLLogSpellTactics::instance().clear();
        WizardWorldTest::TearDown();
    }

    // Held by the actor as a pick-up leaves it.
    static VLLogEnchantedItem* heldBy(VLLogActor& actor, const char* type)
    {
        // The quiet flag has to be set before the pick-up. The pick-up also makes the item's
        // spell, so the holder must be ready by then.
        auto* pItem = new VLLogEnchantedItem(type);
        pItem->setQuietPickUp(true);
        pItem->pickUp(actor, false);
        return pItem;
    }
    // The tactics table without the fire wand's tactic.
    static void tacticsWithout()
    {
        // The unnamed stream is closed at the end of this statement, so the new file is complete
        // before the table is cleared. The other order could let the old contents be read again.
        std::ofstream("data/ai_spell_tactics.dat", std::ios::trunc) << "// none\n";
        VLLogSpellTactics::instance().clear();
    }

    void runTo(double t)
    {
        // Steps of 0.05 s add up with rounding errors. The small margin ends the loop when now_ is
        // a hair short of t, which would otherwise cost an extra, nearly empty step.
        while (now_ + 1e-9 < t)
        {
            // The last step is cut so that the clock stops at t and does not run past it.
            now_ = std::min(t, now_ + 0.05);
            // The clock moves first, so rendering, due events and navigation work on the same
            // moment.
            at(now_);
            W4dManager::instance().render();
            SimManager::instance().executeDueEvents();
            VLLogScenario::instance().navigation().update();
        }
    }

    double now_ = 10.0;
};

TEST_F(EnchantedItemTest, AnItemForAllInRangeCastsAtEachAcceptedOncePerRepetition)
{
    tacticsWithout();
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    ASSERT_NE(pWizard, nullptr);
    // Heal mends friends only, so the targets here are the friends and the others the enemies.
    std::vector<VLLogMobileActor*> hostile{makeMobile("goblin", 18.0f, 10.0f), makeMobile("goblin", 10.0f, 19.0f),
                                           makeMobile("goblin", 3.0f, 5.0f)};
    // The names run against the dispositions: "friendly" holds the wizard's enemies and "hostile"
    // its own side. These two stand 6.7 and 5.7 away, well within the range of 12, so only the
    // filter can spare them.
    std::vector<VLLogMobileActor*> friendly{makeMobile("goblin", 13.0f, 4.0f, RACE_2),
                                            makeMobile("goblin", 6.0f, 14.0f, RACE_2)};
    VLLogMobileActor* pFar = makeMobile("goblin", 26.0f, 10.0f);
    // At 1 hit point, any healing shows.
    for (VLLogMobileActor* pGoblin : {hostile[0], hostile[1], hostile[2], friendly[0], friendly[1], pFar})
        pGoblin->setHitPoints(1);

    // The fire wand's rules over a spell whose effect shows at once: heal (range 12).
    const VLPhysEnchantedItemData& wand = *VLPhysHandHeldObjectDataStore::instance().enchantedItem("fire_wand");
    EXPECT_EQ(wand.targetingPattern(), VLPhysEnchantedItemData::AFFECT_ALL_IN_RANGE);
    VLPhysEnchantedItemData::Enchantment rules;
    rules.associatedSpellName = "heal";
    rules.affectsNonOwnerActors = true;
    EXPECT_EQ(wand.actorDispositionFilter(), VLPhysEnchantedItemData::HOSTILES);
    // The wand itself looks for hostiles, which heal would not mend. Only the filter is turned
    // round; the pattern and the repetitions stay the wand's.
    rules.actorDispositionFilter = VLPhysEnchantedItemData::FRIENDLIES;
    rules.targetingPattern = wand.targetingPattern();
    rules.nCastRepetitions = wand.nCastRepetitions();
    // A type that is not in the store. The item refers to it, so it must live until pWand is
    // deleted at the end.
    const VLPhysEnchantedItemData mending(string("mending_wand"), 1, 0, VLPhysInventoryObjectData::Inventory{}, rules);
    auto* pWand = new VLLogEnchantedItem(mending, 3);
    pWand->setQuietPickUp(true);
    pWand->pickUp(*pWizard, false);
    ASSERT_NE(pWand->spell(), nullptr);
    EXPECT_EQ(pWand->spell()->caster(), pWizard);
    EXPECT_FALSE(pWand->wantsToBeUsedByOwner());
    // The argument is the one who uses the item, not the target; the targets are searched for
    // around it.
    ASSERT_TRUE(pWand->canBeUsedOn(*pWizard));

    const std::int32_t mana = pWizard->mana();
    // The amount is read from the spell's data so the test does not repeat it. The spell made for
    // this is not cast and is deleted here.
    const std::int32_t healed = [] {
        VLLogSpell* pHeal = VLLogSpell::createCasterless("heal", RACE_1);
        const std::int32_t value = pHeal->spellData()->healValue();
        delete pHeal;
        return value;
    }();
    pWand->useOn(*pWizard, false);
    // Two repetitions reach each goblin once, up to its full 30. If a heal gave 10, the result
    // would be 1 + 20 = 21; if it gave 20, the sum of 41 would stop at 30.
    for (VLLogMobileActor* pGoblin : hostile)
        EXPECT_EQ(pGoblin->hitPoints(), std::min(30, 1 + 2 * healed)) << "twice, friends only";
    for (VLLogMobileActor* pGoblin : friendly)
        EXPECT_EQ(pGoblin->hitPoints(), 1);
    EXPECT_EQ(pFar->hitPoints(), 1) << "16 away";
    EXPECT_EQ(pWand->usesLeft(), 2u);
    EXPECT_EQ(pWizard->mana(), mana) << "an item casts for free";

    // Only hostiles out of reach: nothing to use it on.
    for (VLLogMobileActor* pGoblin : hostile)
        pGoblin->takeDamage(100, RACE_2, false);
    // The dead are removed so that the next search cannot meet them. In reach there are then only
    // the two RACE_2 goblins, which the filter refuses, while pFar stays 16 away.
    SimManager::instance().deleteDeadActors();
    EXPECT_FALSE(pWand->canBeUsedOn(*pWizard));
    EXPECT_FALSE(pWand->canBeUsedOn(*friendly[0])) << "a goblin is no wizard";
    delete pWand;
}

TEST_F(EnchantedItemTest, TheHealCharmHealsItsOwnerAndOnlyTheNearestFriend)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    // The enemy stands 1 away, the near friend 2.2 and the far one 5. The nearest of all is the
    // wrong kind, so the filter has to work before the distance is compared.
    VLLogMobileActor* pEnemy = makeMobile("goblin", 11.0f, 10.0f, RACE_2);
    VLLogMobileActor* pNear = makeMobile("goblin", 12.0f, 11.0f);
    VLLogMobileActor* pFar = makeMobile("goblin", 14.0f, 13.0f);
    ASSERT_TRUE(pWizard && pEnemy && pNear && pFar);
    // The explicit vector type is needed because the list mixes wizard and goblin pointers.
    for (VLLogActor* pActor : std::vector<VLLogActor*>{pWizard, pEnemy, pNear, pFar})
        pActor->setHitPoints(5);
    VLLogEnchantedItem* pCharm = heldBy(*pWizard, "heal_charm");
    ASSERT_TRUE(pCharm->canBeUsedOn(*pWizard)) << "it affects its owner";
    pCharm->useOn(*pWizard, false);
    EXPECT_GT(pWizard->hitPoints(), 5);
    EXPECT_GT(pNear->hitPoints(), 5);
    EXPECT_EQ(pFar->hitPoints(), 5) << "nearest only";
    EXPECT_EQ(pEnemy->hitPoints(), 5) << "friendlies only";
}

TEST_F(EnchantedItemTest, TheFrostOrbIsUsableOnAnyWizardAndSpendsAUsePerUse)
{
    VLLogWizard* pWizard = makeWizard("wizard_chaos", 10.0f, 10.0f);
    // The goblin is 28.3 away from the wizard, so even a place chosen 15 away in its direction
    // leaves 13.3 between them.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 30.0f, 30.0f, RACE_2);
    ASSERT_TRUE(pWizard && pGoblin);
    VLLogEnchantedItem* pOrb = heldBy(*pWizard, "frost_orb");
    EXPECT_TRUE(pOrb->canBeUsedOn(*pWizard)) << "neither owner nor others: any wizard, nobody near";
    EXPECT_FALSE(pOrb->canBeUsedOn(*pGoblin));
    EXPECT_FLOAT_EQ(pOrb->spell()->range(), 15.0f);
    pOrb->useOn(*pWizard, false);
    EXPECT_EQ(pOrb->usesLeft(), 1u);
    // Gives the cast 3 s to travel and take effect before the goblin is checked.
    runTo(now_ + 3.0);
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "every place lies within 15 of the wizard";
}

TEST_F(EnchantedItemTest, TheRaiseStaffWantsACreatureCorpseInRange)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    // 7.5 away, inside the staff's range of 8, so the refusal below is about the kind of corpse
    // and not the distance.
    VLLogWizard* pOther = makeWizard("wizard_chaos", 10.0f, 2.5f, RACE_2);
    ASSERT_TRUE(pWizard && pOther);
    VLLogEnchantedItem* pStaff = heldBy(*pWizard, "raise_staff");
    pOther->takeDamage(1000, RACE_1, false);
    ASSERT_TRUE(pOther->hasCorpse());
    EXPECT_FALSE(pStaff->canBeUsedOn(*pWizard)) << "only a wizard's corpse";

    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 17.0f, RACE_2);
    ASSERT_NE(pGoblin, nullptr);
    // Thirty is the goblin's full health, and the corpse is there at once, with no time run.
    pGoblin->takeDamage(30, RACE_1, false);
    ASSERT_TRUE(pGoblin->hasCorpse());
    VLLogCorpse& corpse = pGoblin->corpse();
    EXPECT_TRUE(pStaff->canBeUsedOn(*pWizard)) << "a goblin's corpse 7 away, the spell's range 8";
    pStaff->useOn(*pWizard, false);
    EXPECT_TRUE(corpse.isRising()) << "the nearest corpse";
    // The wizard's corpse lies at 7.5 against the goblin's 7, both in range, and must stay
    // untouched.
    EXPECT_FALSE(pOther->corpse().isRising());
}

TEST_F(EnchantedItemTest, WhoMayUseAnItemAndForWhomItsSpellIsMade)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    VLLogWizard* pPlayer = makeWizard("wizard_law", 30.0f, 30.0f, RACE_1);
    VLLogWizard* pAlly = makeWizard("wizard_chaos", 10.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pPlayer && pAlly);
    scenario.race(2).setType(VLLogRaceType::AI);
    // The refusal below needs three things together: a computer race, party membership and a
    // single-player game. Changing the game type alone lifts it.
    scenario.setMutualDisposition(1, 2, Disposition::PARTY_MEMBER);
    VLLogEnchantedItem* pOrb = heldBy(*pAlly, "frost_orb");
    scenario.gameData().setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    EXPECT_FALSE(pOrb->canBeUsedOn(*pAlly)) << "a computer party member in a single-player game";
    scenario.gameData().setGameType(VLLogGameType::SKIRMISH_GAME);
    EXPECT_TRUE(pOrb->canBeUsedOn(*pAlly));
    scenario.race(2).setType(VLLogRaceType::PC);

    // A goblin's item casts for its race's wizard.
    scenario.raceController(1).setWizard(pPlayer);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 32.0f, 30.0f, RACE_1);
    ASSERT_NE(pGoblin, nullptr);
    VLLogEnchantedItem* pWand = heldBy(*pGoblin, "fire_wand");
    EXPECT_EQ(pWand->spell()->caster(), pPlayer);

    // Summoning items count as such in the inventory.
    EXPECT_FALSE(pWand->isSummoningItem());
    EXPECT_FALSE(pPlayer->inventory().hasSummoningItems());
    VLLogEnchantedItem* pHorn = heldBy(*pPlayer, "summon_horn");
    EXPECT_TRUE(pHorn->isSummoningItem());
    EXPECT_TRUE(pPlayer->inventory().hasSummoningItems());

    // Given to another wizard, the spell is made for it.
    pOrb->giveTo(*pPlayer);
    EXPECT_EQ(pOrb->spell()->caster(), pPlayer);
    pOrb->rebindSpell(*pAlly);
    EXPECT_EQ(pOrb->spell()->caster(), pAlly);
}

TEST_F(EnchantedItemTest, WithATacticTheItemCastsAtTheBestTargetsTheTacticFinds)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 9.0f, 8.0f);
    VLLogMobileActor* pWounded = makeMobile("goblin", 10.0f, 8.0f);
    ASSERT_TRUE(pWizard && pWounded);
    // No time runs here, so the goblin's sight is brought up to date by hand for the tactic's
    // search.
    pWounded->navActor().updateSight();
    EXPECT_NE(heldBy(*pWizard, "fire_wand")->tactic(), nullptr) << "attack_nearest";

    VLPhysEnchantedItemData::Enchantment rules;
    // Only the spell and the tactic are set. The rules name neither owner nor others, so a usable
    // answer can come from the tactic alone.
    rules.associatedSpellName = "heal";
    rules.associatedSpellTactic = string("heal_friends");
    const VLPhysEnchantedItemData charm(string("tactic_charm"), 1, 0, VLPhysInventoryObjectData::Inventory{}, rules);
    auto* pCharm = new VLLogEnchantedItem(charm, 3);
    pCharm->setQuietPickUp(true);
    pCharm->pickUp(*pWizard, false);
    ASSERT_NE(pCharm->tactic(), nullptr);
    // The goblin is still at full health here. Wounding it changes the answer, and the test that
    // then succeeds keeps it as the target for the next use.
    EXPECT_FALSE(pCharm->canBeUsedOn(*pWizard)) << "nobody wounded; its own rules would say no as well";
    pWounded->setHitPoints(10);
    ASSERT_TRUE(pCharm->canBeUsedOn(*pWizard)) << "affects nobody by its own rules, but the tactic finds one";
    pCharm->useOn(*pWizard, false);
    EXPECT_GT(pWounded->hitPoints(), 10);
    EXPECT_EQ(pCharm->usesLeft(), 2u);

    // A use with nothing kept finds its targets first; one that finds none is still spent.
    pWounded->setHitPoints(10);
    pCharm->useOn(*pWizard, false);
    EXPECT_GT(pWounded->hitPoints(), 10);
    // The third of three uses. The charm is spent with it, and the test does not touch pCharm
    // afterwards.
    pCharm->useOn(*pWizard, false);


    // A tactic the table lacks: one WARNING; no computer wizard finds the item usable, and a use
    // follows the item's own rules.
    tacticsWithout();
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    VLPhysEnchantedItemData::Enchantment lost = rules;
    lost.associatedSpellTactic = string("no_such_tactic");
    // Makes the item's own rules say yes, so that the refusal further down can only come from the
    // missing tactic.
    lost.affectsOwner = true;
    const VLPhysEnchantedItemData lostCharm(string("lost_charm"), 1, 0, VLPhysInventoryObjectData::Inventory{}, lost);
    // Two items of one type are made to show that the warning is given once and not for each item.
    // Neither is picked up.
    VLLogEnchantedItem first(lostCharm, 1);
    VLLogEnchantedItem second(lostCharm, 1);
    EXPECT_EQ(BaseUserError::instance().warningCount() - warnings, 1u);
    EXPECT_EQ(first.tactic(), nullptr);
    auto* pLost = new VLLogEnchantedItem(lostCharm, 2);
    pLost->setQuietPickUp(true);
    pLost->pickUp(*pWizard, false);
    // Leaves 20 points to regain, so the cast on the owner can be seen.
    pWizard->setHitPoints(pWizard->maxHitPoints() - 20);
    EXPECT_FALSE(pLost->canBeUsedOn(*pWizard)) << "its own rules would answer yes: it affects its owner";
    pLost->useOn(*pWizard, false);
    EXPECT_GT(pWizard->hitPoints(), pWizard->maxHitPoints() - 20);
    delete pLost; // before its type
}

TEST_F(EnchantedItemTest, ATacticItemCastsAtAsManyOfTheKeptTargetsAsItsRepetitions)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 9.0f, 8.0f);
    VLLogMobileActor* pNear = makeMobile("goblin", 10.0f, 8.0f);
    VLLogMobileActor* pMiddle = makeMobile("goblin", 9.0f, 10.0f);
    VLLogMobileActor* pFar = makeMobile("goblin", 12.0f, 9.0f);
    // pLate stands 1.1 away, closer than pMiddle at 2 and pFar at 3.2, so distance cannot be what
    // leaves it out of the first use.
    VLLogMobileActor* pLate = makeMobile("goblin", 8.0f, 8.5f);
    ASSERT_TRUE(pWizard && pNear && pMiddle && pFar && pLate);
    for (VLLogMobileActor* pGoblin : {pNear, pMiddle, pFar, pLate})
        pGoblin->navActor().updateSight();

    VLPhysEnchantedItemData::Enchantment rules;
    rules.associatedSpellName = "heal";
    rules.associatedSpellTactic = string("heal_friends");
    rules.nCastRepetitions = 2;
    const VLPhysEnchantedItemData charm(string("twin_charm"), 1, 0, VLPhysInventoryObjectData::Inventory{}, rules);
    auto* pCharm = new VLLogEnchantedItem(charm, 3);
    pCharm->setQuietPickUp(true);
    pCharm->pickUp(*pWizard, false);
    ASSERT_NE(pCharm->tactic(), nullptr);

    for (VLLogMobileActor* pGoblin : {pNear, pMiddle, pFar})
        pGoblin->setHitPoints(10);
    // The order matters: this call fills the kept list while pLate is still at full health.
    ASSERT_TRUE(pCharm->canBeUsedOn(*pWizard));
    // Wounded after the test: the use casts at two of the three the test kept.
    pLate->setHitPoints(10);
    pCharm->useOn(*pWizard, false);
    // Counts goblins above the 10 points they were set to. Which two are healed is left open; only
    // the number is fixed.
    const auto healed = [](std::initializer_list<VLLogMobileActor*> goblins) {
        return std::count_if(goblins.begin(), goblins.end(), [](VLLogMobileActor* p) { return p->hitPoints() > 10; });
    };
    EXPECT_EQ(healed({pNear, pMiddle, pFar}), 2);
    EXPECT_EQ(pLate->hitPoints(), 10) << "not among the kept targets";

    // The next use, with nothing kept, finds its targets first: the two still wounded.
    pCharm->useOn(*pWizard, false);
    // Had the first use left its third target in the list, pLate might have been missed. A fresh
    // search finds both, and two repetitions cover them: 2 + 2 = 4.
    EXPECT_EQ(healed({pNear, pMiddle, pFar, pLate}), 4);
    EXPECT_EQ(pCharm->usesLeft(), 1u);
    delete pCharm; // before its type
}

TEST_F(EnchantedItemTest, TheMakerPlacesKnownItemsAndASavedItemHasNoSpellUntilRestored)
{
    // The height comes from the terrain, so the item lies on the ground at that spot.
    const MexTransform3d place(MexPoint3d(12.0f, 12.0f, groundAt(12.0f, 12.0f)));
    EXPECT_EQ(VLLogActorMaker::createEnchantedItem("no_such_item", place), nullptr);
    VLLogEnchantedItem* pLying = VLLogActorMaker::createEnchantedItem("frost_orb", place);
    ASSERT_NE(pLying, nullptr);
    EXPECT_TRUE(pLying->isInWorld());
    EXPECT_EQ(pLying->spell(), nullptr) << "no holder, no spell";
    // The maker must refuse an id that is already in the world instead of giving two objects the
    // same one.
    EXPECT_EQ(VLLogActorMaker::createEnchantedItemWithId(pLying->clientData(), "frost_orb", place), nullptr)
        << "an id in use";

    VLLogWizard* pWizard = makeWizard("wizard_law", 20.0f, 20.0f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pWizard && pGoblin);
    VLLogEnchantedItem* pHeld = heldBy(*pGoblin, "heal_charm");
    // One use is spent before saving, so the single use found after the load shows that the saved
    // number was read and not the type's full count.
    pHeld->useOn(*pGoblin, false);
    const std::string bytes = saved(static_cast<const VLLogActor*>(pGoblin));
    // The original goes before its copy is read, so that the two do not stand in the world
    // together.
    deleteWithProcess(pGoblin);

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    // Data references are resolved first, because finishing the load works on objects that use
    // them. The item must end up with the very record the store holds.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_EQ(pRead->inventory().nUseableObjects(), 1u);
    auto* pItem = dynamic_cast<VLLogEnchantedItem*>(pRead->inventory().useableObjects().front());
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(&pItem->itemData(), VLPhysHandHeldObjectDataStore::instance().enchantedItem("heal_charm"));
    EXPECT_EQ(pItem->usesLeft(), 1u);
    EXPECT_EQ(pItem->spell(), nullptr);
    // The orb lying near the goblin was saved and read with it (through the orb's place tracker):
    // the copy lies in the world outside every process, and the teardown deletes it.
    const VLLogWorldObjectsStore& store = VLLogScenario::instance().worldObjectsStore();
    EXPECT_EQ(store.handHeldObjects().size(), 2u);
    delete pLying;
    // Only the address is compared; the object itself no longer exists.
    EXPECT_FALSE(store.containsObject(pLying));

    // Held by a wizard, its restore after a load makes the spell again.
    pItem->detach();
    pItem->attach(*pWizard);
    ASSERT_EQ(pItem->spell(), nullptr);
    pWizard->restoreAfterLoad();
    ASSERT_NE(pItem->spell(), nullptr);
    EXPECT_EQ(pItem->spell()->caster(), pWizard);
    pWizard->setHitPoints(5);
    pItem->useOn(*pWizard, false);
    EXPECT_GT(pWizard->hitPoints(), 5) << "it casts again";
    deleteWithProcess(pRead);
}
} // namespace
