// The wizard icons and the inventory icons of the heads-up overlay, driven through the window: a
// battle on greenvale of law (the player, with the warden's book and a goblin) against chaos, with
// two allied races of law's class beside it (3 and 4, each with a wizard).

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/alliedwizardicon.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/inventoryobjecticon.hpp"
#include "game/screens/ingame/inventoryview.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/resourcesuspender.hpp"
#include "game/screens/ingame/terraincursortarget.hpp"
#include "game/screens/ingame/tests/goblins.hpp"
#include "game/screens/ingame/wizardicon.hpp"
#include "game/screens/ingame/wizardiconbank.hpp"
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using screentest::ScreenApp;

namespace
{
const char* const scenario = "data/scenarios/greenvale/icons.scn";
const char* const iconsScenario = R"(races
{
    race law pc
    race chaos ai
    race ally ai
    race friend ai
}

dispositions
{
    enemies law chaos
    enemies chaos ally
    enemies chaos friend
    allies law ally
    allies law friend
    allies ally friend
}

race
{
    name law
    camera vl_zenith position 8 6
    actor wizard_law position 8 5 portmanteau warden
    actor goblin position 10 5
}

race
{
    name chaos
    ai_profile qb1
    actor wizard_chaos position 17 15 spell_tactics wander
    actor goblin position 18 14
}

race
{
    name ally
    ai_profile qb1
    actor wizard_law position 6 9 spell_tactics wander
}

race
{
    name friend
    ai_profile qb1
    actor wizard_law position 11 9 spell_tactics wander
}
)";

VLLogWizard& wizard(std::int32_t race)
{
    return ingametest::GoblinBattle::wizard(race);
}

VLLogActor& goblin(std::int32_t race)
{
    return *ingametest::GoblinBattle::goblins(race).front();
}

struct Battle : ingametest::GoblinBattle
{
    explicit Battle(const char* pInterval = nullptr) : GoblinBattle(withInterval(pInterval), iconsScenario, {"ally", "friend"})
    {
    }
    // The registry value set before the battle builds its icons.
    static const char* withInterval(const char* pInterval)
    {
        if (pInterval)
            SysRegistry::instance().setIntegerValue("WizardIcon", "updateInterval (ms)", std::stoul(pInterval),
                                                    SysRegistry::CURRENT_USER);
        return scenario;
    }
    VLGuiIngameOverlay& overlay() const { return *battle().overlay(); }
    VLGuiWizardIcon& ownIcon() const { return *overlay().wizardIcon(); }
    VLGuiWizardIconBank& bank() const { return *overlay().wizardIconBank(); }
    VLGuiInventoryView& view() const { return *overlay().inventoryView(); }
    // The bank's icon of the wizard, null when none.
    VLGuiWizardIcon* iconOf(const VLLogWizard& shown) const
    {
        for (std::size_t i = 0; i < bank().iconBank().entryCount(); ++i)
            if (auto& icon = static_cast<VLGuiWizardIcon&>(bank().iconBank().entry(i)); icon.wizard() == &shown)
                return &icon;
        return nullptr;
    }
    VLGuiResource& current() const
    {
        return dynamic_cast<VLGuiResourceSuspender&>(group().resourceManager().resource()).current();
    }
};

// The window pixel of a dialog point of the heads-up display (y up).
std::pair<int, int> pixelOf(const MexPoint2d& point)
{
    return {int(std::lround(point.x())), int(std::lround(480 - point.y()))};
}

MexPoint2d slotPoint(const VLGuiResourceBank& bank, std::size_t i)
{
    return bank.slot(i).position();
}

const VLGuiDialogData& overlayDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Ingame_Gui_Overlay");
}

void rightClick(ScreenApp& app, int x, int y)
{
    app.moveMouse(x, y);
    app.frames(2);
    app.mouseButton(SDL_BUTTON_RIGHT, true);
    app.frames(1);
    app.mouseButton(SDL_BUTTON_RIGHT, false);
    app.frames(2);
}

std::string numberOf(const VLGuiInventoryIcon& icon)
{
    return icon.numberText() ? std::string(icon.numberText()->text().view()) : "none";
}

// The current camera looks at the point.
bool cameraOver(float x, float y)
{
    const auto* pZenith =
        dynamic_cast<const VLLogVLZenithMotionConstraint*>(VLLogCameras::instance().currentMotionConstraint());
    return pZenith && std::fabs(pZenith->targetX() - x) < 0.01f && std::fabs(pZenith->targetY() - y) < 0.01f;
}

// The pointer on open ground, away from anyone; where it is.
std::pair<int, int> toGround(ScreenApp& app, const Battle& battle)
{
    const auto onGround = [&](int x, int y) {
        app.moveMouse(x, y);
        app.frames(2);
        return dynamic_cast<VLGuiTerrainCursorTarget*>(battle.group().hoveredTarget()) != nullptr;
    };
    for (const auto& [x, y] : {std::pair{500, 300}, {560, 250}, {450, 200}, {300, 150}, {560, 150}})
        if (onGround(x, y))
            return {x, y};
    // The camera may have scrolled on a loaded machine, whose long frames carry it further: any
    // ground clear of the overlay then.
    for (int y = 160; y <= 400; y += 40)
        for (int x = 200; x <= 560; x += 60)
            if (onGround(x, y))
                return {x, y};
    ADD_FAILURE() << "no open ground under the pointer: "
                  << (battle.group().hoveredTarget() ? battle.group().hoveredTarget()->name().c_str() : "none");
    return {0, 0};
}
} // namespace

TEST(VLGuiWizardIcon, DrawsOnChangesFollowsThePendingCostAndSelectsCentresAndOrders)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLGuiWizardIcon& icon = battle.ownIcon();
        VLLogWizard& law = wizard(1);
        ASSERT_TRUE(icon.isOwnWizard());
        EXPECT_EQ(icon.healthDraws(), 1u) << "full health drawn once";
        EXPECT_EQ(icon.manaDraws(), 1u);
        EXPECT_DOUBLE_EQ(icon.updateInterval(), 1.0);
        EXPECT_EQ(SysRegistry::instance().queryIntegerValue("WizardIcon", "updateInterval (ms)",
                                                            SysRegistry::CURRENT_USER),
                  1000u)
            << "written when missing";

        // Notifications that move no fraction by 0.0001 draw nothing.
        law.notifyObservers(1, VLLogActor::HIT_POINTS_CHANGED);
        law.notifyObservers(1, VLLogWizard::MANA_CHANGED);
        EXPECT_EQ(icon.healthDraws(), 1u);
        EXPECT_EQ(icon.manaDraws(), 1u);

        // A spell chosen puts its cost on the dial at once, though the mana is unchanged.
        const VLLogSpell* pSummon = nullptr;
        for (const VLLogSpell* pSpell : law.spellBook())
            if (pSpell->name().view() == "summon_goblin")
                pSummon = pSpell;
        ASSERT_NE(pSummon, nullptr);
        pSummon->showCostOnCaster();
        app.frames(1);
        EXPECT_EQ(icon.pendingManaCost(), 20);
        EXPECT_EQ(icon.manaDraws(), 2u);
        EXPECT_EQ(icon.panel().fullBoundary() != icon.panel().availableBoundary(), true) << "the cost wedge shows";
        app.frames(1);
        screentest::picture("wizardicon_pending_cost");
        pSummon->clearCostOnCaster();
        app.frames(1);
        EXPECT_EQ(icon.manaDraws(), 3u);

        // A click selects the wizard alone; a second centres the camera on it.
        VLGuiActorResource& actors = battle.group().actorResource();
        actors.clearSelection();
        const auto [x, y] = pixelOf(icon.panel().position().position());
        app.click(x, y);
        app.frames(2);
        EXPECT_TRUE(actors.isSelected(law));
        EXPECT_EQ(actors.selectionSize(), 1u);
        EXPECT_TRUE(battle.bank().isSelected(&icon));
        EXPECT_TRUE(icon.panel().selectionRect().visible());
        app.frames(1);
        screentest::picture("wizardicon_selected");
        VLLogCameras::instance().currentMotionControl().moveTo(MexPoint3d(4, 4, 0));
        app.frames(1);
        ASSERT_TRUE(cameraOver(4, 4));
        app.click(x, y);
        app.frames(2);
        MexPoint3d at;
        law.position(&at);
        EXPECT_TRUE(cameraOver(at.x(), at.y())) << "the second click centres the camera on the wizard";
        EXPECT_EQ(actors.selectionSize(), 1u);

        // A right release with the goblin selected orders it onto the wizard, as in the world.
        VLLogActor& ours = goblin(1);
        actors.clearSelection();
        actors.select(ours);
        ours.strategyQueue().clear();
        rightClick(app, x, y);
        EXPECT_FALSE(ours.strategyQueue().isEmpty()) << "the goblin has the order onto the wizard";
    });
}

TEST(VLGuiWizardIcon, TheIntervalSettingIsReadInSeconds)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle("250");
        app.frames(1);
        EXPECT_DOUBLE_EQ(battle.ownIcon().updateInterval(), 0.25);
    });
}

TEST(VLGuiWizardIconBank, AlliesGetIconsNextFrameLoseThemOnHostilityAndReuseTheDeadOnesPlace)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        VLGuiWizardIconBank& bank = battle.bank();
        VLLogWizard& ally = wizard(3);
        VLLogWizard& friendly = wizard(4);
        app.frames(2);
        ASSERT_EQ(bank.iconBank().entryCount(), 2u);
        VLGuiWizardIcon* pAlly = battle.iconOf(ally);
        ASSERT_NE(pAlly, nullptr);
        EXPECT_EQ(pAlly->name().view(), "VLGuiWizardIcon") << "an ally, not a party member";
        EXPECT_FLOAT_EQ(bank.safeMeshAlpha(), 0.5f);
        EXPECT_FALSE(pAlly->isOwnWizard());
        screentest::picture("wizardiconbank_allies");

        // Selection list: a second added becomes current; the current removed leaves the other.
        VLGuiWizardIcon* pFriend = battle.iconOf(friendly);
        ASSERT_NE(pFriend, nullptr);
        bank.selectOnly(pAlly);
        bank.addSelected(pFriend);
        EXPECT_EQ(bank.currentIcon(), pFriend);
        EXPECT_EQ(bank.selectedIcons().size(), 2u);
        bank.removeSelected(pFriend);
        EXPECT_EQ(bank.currentIcon(), pAlly);
        bank.removeSelected(pAlly);
        EXPECT_EQ(bank.currentIcon(), nullptr);

        // The ally's wizard gone: its icon stays, empty and disabled, keeping its class.
        delete &ally;
        app.frames(1);
        ASSERT_EQ(bank.iconBank().entryCount(), 2u);
        VLGuiWizardIcon& stale = static_cast<VLGuiWizardIcon&>(bank.iconBank().entry(0));
        EXPECT_EQ(stale.wizard(), nullptr);
        EXPECT_TRUE(stale.isDisabled());
        EXPECT_DOUBLE_EQ(stale.shownHealthFraction(), 0.0) << "0 of 100";
        EXPECT_DOUBLE_EQ(stale.shownManaFraction(), 0.0);
        EXPECT_EQ(stale.className().view(), "wizard_law");

        // A new wizard of that class takes the stale icon's place: it goes, the new one is last.
        VLLogScenario::instance().createRaceWizard(3);
        app.frames(2);
        ASSERT_EQ(bank.iconBank().entryCount(), 2u);
        EXPECT_EQ(&bank.iconBank().entry(0), static_cast<VLGuiResourceBankEntry*>(battle.iconOf(friendly)));
        EXPECT_EQ(static_cast<VLGuiWizardIcon&>(bank.iconBank().entry(1)).wizard(), &wizard(3));

        // Race 4 turned hostile: its icon goes in the frame it notices, and none comes back.
        VLLogScenario::instance().setDisposition(4, 1, Disposition::ENEMY);
        app.frames(1);
        EXPECT_EQ(battle.iconOf(friendly), nullptr);
        EXPECT_EQ(bank.iconBank().entryCount(), 1u);
        app.frames(2);
        EXPECT_EQ(bank.iconBank().entryCount(), 1u);
        screentest::picture("wizardiconbank_after");
    });
}

TEST(VLGuiInventoryView, StacksNumbersUsesDropsFlitsAndGivesOnlyWhereTheObjectGoes)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(2);
        VLLogWizard& law = wizard(1);
        VLGuiInventoryView& view = battle.view();
        VLGuiResourceBank& bank = battle.overlay().inventoryBank();
        ASSERT_TRUE(view.icons().empty()) << "nothing held at the start";
        const std::size_t first = bank.entryCount();

        // Three mana sprites share one icon; two breads (two shots, not stacking) one each; the
        // apple shows no number; the crown cannot be clicked.
        for (int i = 0; i < 3; ++i)
            (new VLLogManaSprite)->attach(law);
        for (int i = 0; i < 2; ++i)
            (new VLLogFoodObject("bread"))->attach(law);
        auto* pApple = new VLLogFoodObject("apple");
        pApple->attach(law);
        (new VLLogCampaignArtifact("crown"))->attach(law);
        app.frames(2);
        ASSERT_EQ(view.icons().size(), 5u);
        VLGuiInventoryIcon& sprites = *view.icons()[0];
        EXPECT_EQ(sprites.name().view(), "VLGuiInventoryObjectIcon");
        EXPECT_EQ(sprites.objects().size(), 3u);
        EXPECT_EQ(numberOf(sprites), "3");
        EXPECT_TRUE(sprites.showsPicture()) << "the mana cell of the atlas";
        EXPECT_EQ(numberOf(*view.icons()[1]), "2");
        EXPECT_EQ(numberOf(*view.icons()[2]), "2");
        VLGuiInventoryIcon& apple = *view.icons()[3];
        EXPECT_EQ(numberOf(apple), "none");
        VLGuiInventoryIcon& crown = *view.icons()[4];
        EXPECT_EQ(crown.name().view(), "VLGuiInventoryIcon");
        EXPECT_TRUE(crown.isDisabled());
        screentest::picture("inventory_icons");

        // A right release on the sprites' icon uses one on the wizard.
        law.setMana(law.maxMana() / 2);
        const auto [sx, sy] = pixelOf(slotPoint(bank, first));
        rightClick(app, sx, sy);
        EXPECT_EQ(numberOf(sprites), "2");
        EXPECT_GT(law.mana(), law.maxMana() / 2);

        // The crown's icon does not become current.
        const auto [cx, cy] = pixelOf(slotPoint(bank, first + 4));
        app.click(cx, cy);
        app.frames(2);
        EXPECT_NE(&battle.current(), static_cast<VLGuiResource*>(&crown));

        // The apple taken and dropped on the ground: it lies there, its icon goes, the crown's
        // flits one slot (44 units) in 0.5 s.
        const auto [ax, ay] = pixelOf(slotPoint(bank, first + 3));
        app.click(ax, ay);
        app.frames(2);
        ASSERT_EQ(&battle.current(), static_cast<VLGuiResource*>(&apple));
        EXPECT_TRUE(apple.isSelected());
        const auto [gx, gy] = toGround(app, battle);
        app.moveMouse(gx, gy);
        app.frames(2);
        // The flit starts with the drop: timed from the frame before the press.
        const double before = W4dManager::instance().time();
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.frames(1);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
        EXPECT_TRUE(pApple->isInWorld());
        ASSERT_EQ(view.icons().size(), 4u);
        EXPECT_EQ(view.icons()[3], &crown);
        EXPECT_NEAR(crown.model().entityPlanForEdit().endTime() - before, 0.5, 0.1);
        EXPECT_EQ(battle.group().resourceManager().resource().defaultCursor(), DEFAULT_CURSOR);
        screentest::picture("inventory_dropped");

        // Both breads gone in one frame once the crown has arrived: it flits two slots in 0.8 s.
        while (W4dManager::instance().time() < before + 0.7)
            app.frames(1);
        std::vector<VLLogUseableInventoryObject*> breads;
        for (VLLogUseableInventoryObject* pObject : law.inventory().useableObjects())
            if (pObject->objectData().name().view() == "bread")
                breads.push_back(pObject);
        ASSERT_EQ(breads.size(), 2u);
        const double gone = W4dManager::instance().time();
        for (VLLogUseableInventoryObject* pBread : breads)
            law.inventory().removeUseable(pBread);
        ASSERT_EQ(view.icons().size(), 2u);
        EXPECT_EQ(view.icons()[1], &crown);
        EXPECT_NEAR(crown.model().entityPlanForEdit().endTime() - gone, 0.8, 0.1);
        app.frames(1);

        // A mana sprite is no gift for a goblin, and its cursor there is the default one.
        const auto [mx, my] = pixelOf(slotPoint(bank, first));
        app.click(mx, my);
        app.frames(2);
        ASSERT_EQ(&battle.current(), static_cast<VLGuiResource*>(&sprites));
        VLLogActor& ours = goblin(1);
        EXPECT_EQ(sprites.cursorForActor(ours), DEFAULT_CURSOR);
        sprites.orderOntoActor(ours);
        EXPECT_EQ(sprites.objects().size(), 2u);
        VLLogWizard& ally = wizard(3);
        EXPECT_EQ(sprites.cursorForActor(ally), std::int32_t(sprites.cursorMode()));
        const std::size_t allyHeld = ally.inventory().nUseableObjects();
        sprites.orderOntoActor(ally);
        EXPECT_EQ(ally.inventory().nUseableObjects(), allyHeld + 1) << "given to the allied wizard";
        EXPECT_EQ(numberOf(sprites), "1");
    });
}

TEST(VLGuiInventoryView, AFullInventoryShowsAtOnceAndTheLastObjectDroppedUnderThePointerLeavesCursor0)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(2);
        VLLogWizard& law = wizard(1);
        VLGuiResourceBank& bank = battle.overlay().inventoryBank();
        auto* pApple = new VLLogFoodObject("apple");
        pApple->attach(law);
        auto* pSprite = new VLLogManaSprite;
        pSprite->attach(law);
        (new VLLogCampaignArtifact("crown"))->attach(law);
        app.frames(1);

        // A second view of the same inventory, on a bank of its own: non-usable objects first.
        VLGuiResourceBank other(overlayDialog(), "Party_Member_Inventory_Resource_Bank0");
        {
            VLGuiInventoryView full(law.inventory(), other, battle.overlay().idMapper(),
                                    overlayDialog(), battle.scaffold());
            ASSERT_EQ(full.icons().size(), 3u);
            EXPECT_EQ(full.icons()[0]->entryName().view(), "crown");
            EXPECT_EQ(full.icons()[1]->entryName().view(), "apple") << "then the usable ones as they came";
            EXPECT_EQ(full.icons()[2]->entryName().view(), "manasprite");
            app.frames(1);
            screentest::picture("inventory_full_view");
        }
        EXPECT_EQ(other.entryCount(), 0u) << "the view's icons went with it";

        // The objects behind the apple go: it stays in the first slot.
        law.inventory().removeUseable(pSprite);
        delete law.inventory().nonUseableObjects().front();
        app.frames(1);
        ASSERT_EQ(battle.view().icons().size(), 1u);
        // The apple, the view's last object, dropped on the ground under the pointer: its cursor
        // mode goes while shown, and the pointer shows the default cursor.
        const auto [ax, ay] = pixelOf(slotPoint(bank, bank.entryCount() - 1));
        app.click(ax, ay);
        app.frames(2);
        toGround(app, battle);
        app.frames(1);
        ASSERT_GE(battle.scaffold().cursorManager().currentMode(), 14);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.frames(1);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(1);
        EXPECT_TRUE(pApple->isInWorld());
        EXPECT_TRUE(battle.view().icons().empty());
        app.frames(2);
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), DEFAULT_CURSOR);
        screentest::picture("inventory_last_dropped");
    });
}

TEST(VLGuiAlliedWizardIcon, AnAllyTurnedPartyMemberGetsOneWhoseInventoryOpensOnTheNearestBankAndCloses)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(2);
        VLGuiWizardIconBank& bank = battle.bank();
        VLLogWizard& ally = wizard(3);
        (new VLLogManaSprite)->attach(ally);
        (new VLLogFoodObject("apple"))->attach(ally);
        EXPECT_EQ(bank.partyInventoryBankCount(), 1u);

        VLLogScenario::instance().setMutualDisposition(3, 1, Disposition::PARTY_MEMBER);
        app.frames(2);
        auto* pMember = dynamic_cast<VLGuiAlliedWizardIcon*>(battle.iconOf(ally));
        ASSERT_NE(pMember, nullptr) << "the ally's icon replaced by a party member's";
        EXPECT_EQ(pMember->inventoryButtonTexture().view(), "ally_inventory_closed_a");

        pMember->toggleInventory();
        ASSERT_NE(bank.partyInventoryView(), nullptr);
        EXPECT_TRUE(bank.isPartyInventoryOwner(pMember));
        EXPECT_EQ(pMember->inventoryButtonTexture().view(), "ally_inventory_open_a");
        EXPECT_EQ(bank.partyInventoryView()->icons().size(), 2u);
        EXPECT_EQ(bank.openPartyInventoryBank()->entryCount(), 2u);
        app.frames(1);
        screentest::picture("party_inventory_open");
        pMember->toggleInventory();
        EXPECT_EQ(bank.partyInventoryView(), nullptr);
        EXPECT_EQ(pMember->inventoryButtonTexture().view(), "ally_inventory_closed_a");

        // Open again, then the wizard goes: the view closes with it.
        pMember->toggleInventory();
        ASSERT_NE(bank.partyInventoryView(), nullptr);
        delete &ally;
        EXPECT_EQ(bank.partyInventoryView(), nullptr);
        EXPECT_FALSE(bank.isPartyInventoryOwner(pMember));
        app.frames(2);
    });
}
