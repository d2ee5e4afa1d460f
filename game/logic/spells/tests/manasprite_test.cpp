// Mana sprites: the sprites of a re-entering wizard, who may collect and use them, and when a
// computer wizard uses one by itself.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <string>

namespace
{
class ManaSpriteTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        // Scheduled events left over are dropped and the clock set to 0, because pick-ups,
        // transfers and income below are all measured in absolute time.
        SimManager::instance().clearEvents();
        at(0.0);
    }

    MexTransform3d onGround(float x, float y) const { return MexTransform3d(MexPoint3d(x, y, groundAt(x, y))); }

    // The sprite belongs to the actor's inventory after this and is in transfer at first, so a
    // test that wants it used must let the time move on.
    static VLLogManaSprite* heldBy(VLLogActor& actor)
    {
        auto* pSprite = new VLLogManaSprite;
        pSprite->setQuietPickUp(true);
        pSprite->pickUp(actor, false);
        return pSprite;
    }

    // The race's income measured as the rate given (mana per second) at the time given.
    static void setIncomeRate(std::int32_t race, float rate, double t)
    {
        // The two manaIncomeRate() calls are made for their effect, not their result: the first
        // opens a measuring period at t, the second closes it. In between, ten seconds' worth of
        // mana is added, so a rate of 4 adds 40. The clock is left at t + 10, which a later call
        // must not undercut.
        VLLogIRace& object = VLLogScenarioImpl::instance().race(race);
        at(t);
        object.manaIncomeRate();
        object.addManaIncome(rate * 10.0);
        // A shade more than ten seconds, so that rounding cannot leave the period just short of
        // its full length.
        at(t + 10.000001);
        object.manaIncomeRate();
    }

    // Looks at the direct children of the actor's entity only, following the sibling chain; models
    // deeper down are not counted.
    static std::size_t modelsNamed(const VLLogActor& actor, const std::string& name)
    {
        std::size_t count = 0;
        for (W4dEntity* pChild = actor.pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            count += std::string(pChild->name().text().c_str()) == name ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(ManaSpriteTest, AReenteringWizardGetsItsShareOfMaximumManaInSprites)
{
    struct Case
    {
        std::int32_t maxMana;
        float share;
        std::int32_t perSprite;
        std::int32_t sprites;
    };
    // Both steps round up. For 120 at 0.5 the share is 60, and 60 / 8 = 7.5 gives 8 sprites; for
    // 210 at 1.5 it is 315, and 6.3 gives 7, while 300 / 50 stays at 6. A sprite worth zero or
    // less yields no sprites instead of a division.
    for (const Case c : {Case{120, 0.5f, 8, 8}, Case{100, 0.5f, 20, 3}, Case{200, 1.5f, 50, 6}, Case{210, 1.5f, 50, 7},
                         Case{120, 0.0f, 8, 0}, Case{120, 0.5f, 0, 0}, Case{120, 0.5f, -4, 0}})
        EXPECT_EQ(VLLogManaSprite::reentrySpriteCount(c.maxMana, c.share, c.perSprite), c.sprites)
            << c.maxMana << " x " << c.share << " / " << c.perSprite;
    EXPECT_EQ(VLLogManaSprite::manaPerSprite(), 8) << "the demo's general data";
    EXPECT_FLOAT_EQ(VLLogManaSprite::manaSpriteCount(60), 7.5f);

    VLLogWizard* pWizard = makeWizard("wizard_law", 20.0f, 20.0f, RACE_1);
    // The same double rounding, worked out here from the wizard's own maximum. More than one
    // sprite is required, or the loop below would never meet a quiet one.
    const std::int32_t expected =
        static_cast<std::int32_t>(std::ceil(std::ceil(pWizard->maxMana() * 0.5) / 8.0));
    ASSERT_GT(expected, 1);
    EXPECT_EQ(VLLogWizard::giveStartingManaSprites(*pWizard, false), expected);
    const VLLogInventory& inventory = pWizard->inventory();
    ASSERT_EQ(inventory.nUseableObjects(), static_cast<std::size_t>(expected));
    EXPECT_TRUE(pWizard->hasManaSprites());
    bool first = true;
    for (VLLogUseableInventoryObject* pObject : inventory.useableObjects())
    {
        EXPECT_EQ(pObject->objectType(), MANA_SPRITE);
        EXPECT_TRUE(pObject->noScore());
        // Only the first sprite is picked up with its effect and the rest are quiet, which is why
        // exactly one effect model hangs on the wizard afterwards.
        EXPECT_EQ(pObject->isQuietPickUp(), !first);
        EXPECT_FALSE(pObject->isInWorld());
        EXPECT_FALSE(pObject->wasCollectedByRace(RACE_1));
        first = false;
    }
    EXPECT_EQ(modelsNamed(*pWizard, "manasprite"), 1u) << "one pick-up effect for them all";
    EXPECT_TRUE(VLLogScenario::instance().worldObjectsStore().handHeldObjects().empty()) << "none on the ground";
}

TEST_F(ManaSpriteTest, OnlyAWizardBelowItsMaximumUsesOneAndNoCreatureTakesIt)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 20.0f, 20.0f, RACE_1);
    VLLogManaSprite sprite;
    pWizard->setMana(pWizard->maxMana());
    EXPECT_FALSE(sprite.canBeUsedOn(*pWizard)) << "at full mana";
    // A single missing point is enough to allow the use, although most of the sprite's 8 would
    // then be lost to the maximum.
    pWizard->setMana(pWizard->maxMana() - 1);
    EXPECT_TRUE(sprite.canBeUsedOn(*pWizard));
    pWizard->setMana(pWizard->maxMana() - 10);
    // Applied directly, without an inventory: 10 short before, 2 short after. The sprite is a
    // local and can be asked again below.
    sprite.applyTo(*pWizard);
    EXPECT_EQ(pWizard->mana(), pWizard->maxMana() - 2) << "one sprite's 8";

    VLLogMobileActor* pGoblin = makeMobile("goblin", 15.0f, 8.0f);
    EXPECT_FALSE(sprite.canBeUsedOn(*pGoblin));
    EXPECT_FALSE(sprite.isCollectableBy(*pGoblin));
    EXPECT_TRUE(sprite.isCollectableBy(*pWizard));
    EXPECT_FALSE(sprite.canBeGivenTo(*pGoblin)) << "a gift for wizards only";
    EXPECT_TRUE(sprite.canBeGivenTo(*pWizard));
    const VLLogFoodObject apple("apple");
    EXPECT_TRUE(apple.canBeGivenTo(*pGoblin)) << "other kinds go to anyone";
    EXPECT_TRUE(apple.canBeGivenTo(*pWizard));
    auto* pLying = new VLLogManaSprite;
    pLying->placeInWorld(onGround(15.0f, 5.0f));
    // The goblin stands 3 units away and has no order, yet the update sends nobody: its queue
    // stays empty and the sprite stays where it lies.
    EXPECT_DOUBLE_EQ(pLying->update(0.0, 0), 9999999.0) << "never due for the automatic pick-up";
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
    EXPECT_TRUE(pLying->isInWorld());
    delete pLying;
}

TEST_F(ManaSpriteTest, AComputerWizardUsesASpriteOnlyWhenItsIncomeWouldBeTooSlow)
{
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::AI);
    VLLogWizard* pWizard = makeWizard("wizard_chaos", 20.0f, 20.0f, RACE_2);
    // Being 20 short sets the figures for the next two measurements: at 4 per second the gap
    // closes in 5 s, at 1 per second in 20 s. The limit for waiting lies somewhere between.
    pWizard->setMana(pWizard->maxMana() - 20);
    VLLogManaSprite* pSprite = heldBy(*pWizard);
    EXPECT_FALSE(pWizard->manaOutlook()) << "in transfer";

    setIncomeRate(2, 4.0f, 10.0);
    EXPECT_FALSE(pWizard->manaOutlook()) << "5 s of income refill it";
    // Starts at 30 s, after the first measurement ended at about 20 s, so the clock only moves
    // forward.
    setIncomeRate(2, 1.0f, 30.0);
    EXPECT_FALSE(pSprite->isInTransfer());
    EXPECT_TRUE(pWizard->manaOutlook()) << "20 s is too slow";
    pWizard->setMana(pWizard->maxMana() - 5);
    EXPECT_FALSE(pWizard->manaOutlook()) << "less than a sprite short";

    // Short of the spell's cost, it uses its sprite and can afford it then.
    pWizard->addSpell("tornado");
    const VLLogSpell* pTornado = pWizard->spellBook().back();
    // With 4 missing and 8 in the sprite, one use ends 4 above the cost. The question canAfford()
    // is therefore not a plain query: for a computer wizard it may spend a sprite to make the
    // answer true.
    pWizard->setMana(pTornado->cost() - 4);
    EXPECT_TRUE(pWizard->canAfford(*pTornado));
    EXPECT_FALSE(pWizard->hasManaSprites()) << "the sprite was used";
    // The mana is set again because the sprite has raised it; the same shortfall without a sprite
    // now gives the opposite answer.
    pWizard->setMana(pTornado->cost() - 4);
    EXPECT_FALSE(pWizard->canAfford(*pTornado)) << "none left";
    pWizard->useManaSprite();
    EXPECT_EQ(pWizard->mana(), pTornado->cost() - 4) << "nothing to use";

    // The player's wizard never uses one by itself.
    VLLogWizard* pPlayer = makeWizard("wizard_law", 30.0f, 30.0f, RACE_1);
    pPlayer->addSpell("tornado");
    heldBy(*pPlayer);
    // No income and a transfer long over are the conditions under which a computer wizard would
    // use its sprite. The player's wizard must still refuse and keep it.
    setIncomeRate(1, 0.0f, 50.0);
    pPlayer->setMana(pPlayer->spellBook().back()->cost() - 10);
    EXPECT_FALSE(pPlayer->canAfford(*pPlayer->spellBook().back()));
    EXPECT_TRUE(pPlayer->hasManaSprites());
    // Race 2 goes back to its former type, as the scenario is a shared instance.
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::PC);
}
