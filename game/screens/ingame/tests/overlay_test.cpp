// The battle's heads-up overlay driven through the window: a battle on greenvale of law (the
// player, with the warden's book: summon_goblin, heal, frost_circle among its spells) against
// chaos, a goblin of each race and the world's tower by law's wizard. The spell icons, the countdown, the player alert bank, the remove-top, pause and
// diplomacy icons.

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/diplomacysetupicon.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/pauseicon.hpp"
#include "game/screens/ingame/playeralertbank.hpp"
#include "game/screens/ingame/removetopicon.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/resourcesuspender.hpp"
#include "game/screens/ingame/spellicon.hpp"
#include "game/screens/ingame/terraincursortarget.hpp"
#include "game/screens/ingame/tests/goblins.hpp"
#include "game/screens/ingame/wizardspottedicon.hpp"

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/immobileactor.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/playeralerts.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"


#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using screentest::ScreenApp;

namespace
{
// Law's wizard with the warden's book and a goblin, a chaos goblin close by, the chaos wizard
// across the grass, the world's tower.
const char* const scenario = "data/scenarios/greenvale/overlay.scn";
const char* const overlayScenario = R"(races
{
    race law pc
    race chaos ai
}

dispositions
{
    enemies law chaos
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
    actor wizard_chaos position 15 6 spell_tactics wander
    actor goblin position 9.5 3.5
}

race
{
    name no_race
    actor tower position 6.5 8
}
)";

VLLogWizard& wizard(std::int32_t race)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard())
            return static_cast<VLLogWizard&>(*pActor);
    ADD_FAILURE() << "race " << race << " has no wizard";
    std::abort();
}

struct Battle : ingametest::GoblinBattle
{
    Battle() : GoblinBattle(scenario, overlayScenario), pBattle(&battle()) {}
    VLGuiIngameOverlay& overlay() const { return *pBattle->overlay(); }
    VLGuiSpellIcon& spellIcon(std::size_t i) const
    {
        return dynamic_cast<VLGuiSpellIcon&>(overlay().inventoryBank().entry(i));
    }
    // The slot of the spell's icon.
    std::size_t slotOf(std::string_view name) const
    {
        for (std::size_t i = 0; i < overlay().inventoryBank().entryCount(); ++i)
            if (spellIcon(i).entryName().view() == name)
                return i;
        ADD_FAILURE() << "no icon of " << name;
        return 0;
    }
    // The resource that clicks act with now.
    VLGuiResource& current() const
    {
        return dynamic_cast<VLGuiResourceSuspender&>(group().resourceManager().resource()).current();
    }

    VLGuiIngame* pBattle;
};

std::vector<VLLogActor*> actorsOf(std::int32_t race, std::string_view className)
{
    std::vector<VLLogActor*> found;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            found.push_back(pActor);
    return found;
}

// The window pixel of a dialog point of the heads-up display (y up).
std::pair<int, int> pixelOf(double x, double y)
{
    return {int(x), int(480 - y)};
}

// Frames until the condition holds, at most for the time.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition, double seconds = 20.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        app.frames(1);
    }
    return true;
}

// The second press and release of a double click, as SDL reports them.
void secondClick(ScreenApp& app, int x, int y)
{
    for (const bool down : {true, false})
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = app.window().id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 2;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

// The pointer on open ground: the terrain is hovered.
// With a cursor mode asked for, the ground point must also show it: the computer's creatures walk
// meanwhile and can stand between the caster and a point.
bool pointerOnGround(ScreenApp& app, Battle& battle, std::optional<std::int32_t> mode = std::nullopt)
{
    return battle.pointerOverGround(app, [&] { return !mode || battle.scaffold().cursorManager().currentMode() == *mode; })
        .has_value();
}

// An entry of the conversation bank by name, as the conversation icons are found.
class NamedEntry : public VLGuiResourceBankEntry
{
public:
    NamedEntry(VLGuiResourceBank& bank, std::string_view name) : bank_(bank), name_(name) { bank.addEntry(this); }
    ~NamedEntry() override { bank_.removeEntry(this); }
    void place(const MexTransform2d&) override {}
    string entryName() const override { return name_; }

private:
    VLGuiResourceBank& bank_;
    string name_;
};

std::string text(const MexPoint3d& p)
{
    return "(" + std::to_string(std::lround(p.x() * 100)) + ", " + std::to_string(std::lround(p.y() * 100)) + ", " +
           std::to_string(std::lround(p.z() * 100)) + ")";
}
} // namespace

TEST(VLGuiIngameOverlay, BuildsTheIconsInOrderAndKeepsOneCountdown)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLGuiIngameOverlay& overlay = battle.overlay();

        // The law book, in its order, on the first three slots of the inventory bank.
        VLGuiResourceBank& bank = overlay.inventoryBank();
        const ctl_pvector<VLLogSpell>& book = wizard(1).spellBook();
        ASSERT_GE(book.size(), 3u);
        ASSERT_EQ(bank.entryCount(), book.size());
        std::set<std::string> names;
        const VLGuiScaffoldRoot& root = battle.scaffold().root();
        for (std::size_t i = 0; i < book.size(); ++i)
        {
            VLGuiSpellIcon& icon = battle.spellIcon(i);
            EXPECT_EQ(icon.spell(), book[i]);
            EXPECT_EQ(icon.entryName(), book[i]->name());
            names.insert(std::string(icon.entryName().view()));
            EXPECT_TRUE(icon.showsSpellPicture()) << icon.entryName() << " has its picture in the atlas";
            const MexPoint3d expected = root.itemTransform(MexTransform2d(MexPoint2d(40 + 44 * double(i), 30)), 5.0f).position();
            EXPECT_EQ(text(icon.iconEntity().localTransform().position()), text(expected)) << icon.entryName();
            EXPECT_FALSE(icon.highlightEntity().visible());
        }
        for (const char* pName : {"summon_goblin", "heal", "frost_circle"})
            EXPECT_EQ(names.count(pName), 1u) << pName;
        ASSERT_NE(overlay.playerAlertBank(), nullptr);
        ASSERT_NE(overlay.removeTopIcon(), nullptr);
        ASSERT_NE(overlay.pauseIcon(), nullptr);
        EXPECT_FALSE(overlay.pauseIcon()->visible()) << "hidden until the game pauses";
        EXPECT_EQ(overlay.diplomacyIcon(), nullptr) << "a single-player battle";
        screentest::picture("overlay_spell_icons");

        // No reselection before a cast through an icon.
        EXPECT_EQ(overlay.lastSpellIcon(), nullptr);
        app.tap(SDL_SCANCODE_V);
        app.frames(2);
        EXPECT_EQ(dynamic_cast<VLGuiSpellIcon*>(&battle.current()), nullptr);

        // The saved limit: 0 starts no timer, 90 one on the skirmish's item.
        EXPECT_FALSE(overlay.hasCountdownTimer()) << "the battle's saved limit is 0";
        overlay.startCountdownTimer(1, 90.0, 90.0);
        ASSERT_TRUE(overlay.hasCountdownTimer());
        VLGuiCountdownTimer* pFirst = overlay.countdownTimer();
        EXPECT_EQ(text(pFirst->clockEntity().localTransform().position()),
                  text(root.itemTransform(MexTransform2d(MexPoint2d(320, 410)), 5.0f).position()));
        app.frames(2);
        screentest::picture("overlay_countdown");
        overlay.startCountdownTimer(1, 60.0, 90.0);
        ASSERT_TRUE(overlay.hasCountdownTimer()) << "the second start leaves one, the new one";
        EXPECT_DOUBLE_EQ(overlay.countdownTotal(), 90.0);
        EXPECT_LE(overlay.countdownRemaining(), 60.0);
        EXPECT_GT(overlay.countdownRemaining(), 30.0);
        overlay.startCountdownTimer(2, 0.05, 0.05);
        EXPECT_TRUE(framesUntil(app, [&] { return !overlay.hasCountdownTimer(); })) << "the expired timer goes";
        overlay.stopCountdownTimer();

        // Two conversation entries of one name: the first goes.
        VLGuiResourceBank& conversations = overlay.conversationBank();
        auto* pFirstTalk = new NamedEntry(conversations, "elder");
        auto* pOther = new NamedEntry(conversations, "smith");
        auto* pSecondTalk = new NamedEntry(conversations, "elder");
        overlay.removeConversationIcon("nobody");
        EXPECT_EQ(conversations.entryCount(), 3u);
        overlay.removeConversationIcon("elder");
        ASSERT_EQ(conversations.entryCount(), 2u);
        EXPECT_EQ(&conversations.entry(0), pOther);
        EXPECT_EQ(&conversations.entry(1), pSecondTalk);
        (void)pFirstTalk;

        // The law wizard dies: the overlay goes; rebuilt, the banks and common icons come back,
        // the wizard's items do not.
        VLLogWizard& law = wizard(1);
        law.takeDamage(law.hitPoints(), VLPhysRace(2), true);
        EXPECT_TRUE(battle.pBattle->localWizardDead());
        EXPECT_EQ(battle.pBattle->overlay(), nullptr);
        EXPECT_TRUE(framesUntil(app, [] { return !VLLogScenario::instance().localController().hasWizard(); }));
        battle.pBattle->restoreOverlay();
        VLGuiIngameOverlay& rebuilt = battle.overlay();
        EXPECT_EQ(rebuilt.inventoryBank().entryCount(), 0u) << "no spell icons";
        EXPECT_EQ(rebuilt.playerAlertBank(), nullptr);
        EXPECT_NE(rebuilt.removeTopIcon(), nullptr);
        EXPECT_NE(rebuilt.pauseIcon(), nullptr);
        EXPECT_EQ(rebuilt.inventoryBank().slotCount(), 12u);
        app.frames(2);
        screentest::picture("overlay_without_wizard");
    });
}

TEST(VLGuiSpellIcon, RechargesIsChosenAndCastsThroughThePointer)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLLogWizard& law = wizard(1);
        const std::size_t summonSlot = battle.slotOf("summon_goblin");
        VLGuiSpellIcon& summon = battle.spellIcon(summonSlot);
        ASSERT_EQ(summon.spell()->cost(), 20);

        // The recharge slice: 24 x mana / cost below the cost, replaced only when it changes.
        struct Case
        {
            std::int32_t mana;
            std::uint32_t slice;
        };
        for (const Case& c : {Case{5, 6}, Case{15, 18}, Case{20, 24}, Case{0, 0}, Case{40, 24}})
        {
            law.setMana(c.mana);
            app.frames(1);
            EXPECT_EQ(summon.sliceIndex(), c.slice) << "mana " << c.mana;
        }
        law.setMana(15);
        app.frames(1);
        const std::uint32_t changes = summon.sliceChanges();
        app.frames(3);
        EXPECT_EQ(summon.sliceChanges(), changes) << "the same slice is not made again";
        screentest::picture("spell_icon_recharging");

        // Pointing at the icon shows the default cursor; a click chooses the spell.
        law.setMana(100);
        const auto [x, y] = pixelOf(40 + 44 * double(summonSlot), 30);
        app.moveMouse(x, y);
        app.frames(2);
        EXPECT_EQ(battle.group().hoveredTarget(), static_cast<GuiCursorTarget*>(&summon));
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::DEFAULT_CURSOR);
        app.click(x, y);
        app.frames(2);
        EXPECT_EQ(&battle.current(), static_cast<VLGuiResource*>(&summon));
        EXPECT_TRUE(summon.highlightEntity().visible());
        EXPECT_EQ(law.pendingManaCost(), 20);
        screentest::picture("spell_icon_chosen");

        // The cursor over targets tells what a cast would do.
        VLLogActor& chaosGoblin = *actorsOf(2, "goblin").at(0);
        EXPECT_EQ(summon.cursorForActor(chaosGoblin), VLGuiCursorMode::CAST_SPELL);
        EXPECT_EQ(summon.cursorForPoint(MexPoint3d(40, 40, 0)), VLGuiCursorMode::OUT_OF_RANGE);
        law.setMana(5);
        EXPECT_EQ(summon.cursorForActor(chaosGoblin), VLGuiCursorMode::NOT_ENOUGH_MANA);
        law.setMana(100);

        // A right release on the ground summons there.
        ASSERT_TRUE(pointerOnGround(app, battle, VLGuiCursorMode::CAST_SPELL));
        const std::size_t goblins = actorsOf(1, "goblin").size();
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
        EXPECT_EQ(law.mana(), 80) << "paid for";
        EXPECT_EQ(battle.pBattle->overlay()->lastSpellIcon(), &summon);
        SimManager::instance().simTime().rate(1.0);
        EXPECT_TRUE(framesUntil(app, [&] { return actorsOf(1, "goblin").size() == goblins + 1; }))
            << "a goblin comes";
        SimManager::instance().simTime().rate(0.05);

        // The selection takes over; V chooses the spell again.
        battle.group().actorResource().select(*actorsOf(1, "goblin").at(0));
        EXPECT_FALSE(summon.highlightEntity().visible());
        app.tap(SDL_SCANCODE_V);
        app.frames(2);
        EXPECT_EQ(&battle.current(), static_cast<VLGuiResource*>(&summon));

        // A double click on the summoning spell selects every law goblin.
        app.click(x, y);
        app.frames(1);
        secondClick(app, x, y);
        app.frames(2);
        const std::vector<VLLogActor*> lawGoblins = actorsOf(1, "goblin");
        EXPECT_EQ(battle.group().actorResource().selectionSize(), lawGoblins.size());
        for (VLLogActor* pGoblin : lawGoblins)
            EXPECT_TRUE(battle.group().actorResource().isSelected(*pGoblin));
        screentest::picture("spell_icon_double_clicked");

        // At the control limit the summoning icon is drawn faded and lets the spell go.
        app.click(x, y);
        app.frames(2);
        ASSERT_EQ(&battle.current(), static_cast<VLGuiResource*>(&summon));
        law.characterData().setControlLimit(law.controlledCount());
        app.frames(2);
        EXPECT_TRUE(summon.isDisabled());
        EXPECT_FLOAT_EQ(summon.alpha(), 0.3f);
        EXPECT_NE(&battle.current(), static_cast<VLGuiResource*>(&summon));
        EXPECT_FALSE(battle.spellIcon(battle.slotOf("heal")).isDisabled()) << "heal is not bound to the limit";
        screentest::picture("spell_icon_at_the_control_limit");
        law.characterData().setControlLimit(law.controlledCount() + 5);
        app.frames(2);
        EXPECT_FALSE(summon.isDisabled());
        EXPECT_FLOAT_EQ(summon.alpha(), 1.0f);

        // The book is made again: the old handles go, the icons stay, disabled.
        const std::size_t healSlot = battle.slotOf("heal");
        VLGuiSpellIcon& heal = battle.spellIcon(healSlot);
        app.click(pixelOf(40 + 44 * double(healSlot), 30).first, pixelOf(40 + 44 * double(healSlot), 30).second);
        app.frames(2);
        ASSERT_EQ(&battle.current(), static_cast<VLGuiResource*>(&heal));
        law.rebuildSpellBook();
        app.frames(2);
        EXPECT_EQ(battle.pBattle->overlay()->inventoryBank().entryCount(), law.spellBook().size());
        EXPECT_EQ(heal.spell(), nullptr);
        EXPECT_TRUE(heal.isDisabled());
        EXPECT_NE(&battle.current(), static_cast<VLGuiResource*>(&heal));
        EXPECT_EQ(heal.cursorForActor(chaosGoblin), VLGuiCursorMode::DEFAULT_CURSOR);
        screentest::picture("spell_icons_spells_gone");
    });
}

TEST(VLGuiPlayerAlertBank, ShowsSpottedWizardsThatJumpAndTakeOrders)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLGuiPlayerAlertBank& alerts = *battle.overlay().playerAlertBank();
        VLLogWizard& chaos = wizard(2);
        VLLogPlayerAlertManager& manager = VLLogPlayerAlertManager::instance();
        manager.clear();

        manager.addAlert(&chaos, 0);
        ASSERT_NE(alerts.icon(0), nullptr) << "the icon of slot 0";
        VLGuiWizardSpottedIcon& icon = *alerts.icon(0);
        EXPECT_EQ(icon.wizard(), &chaos);
        EXPECT_EQ(alerts.iconCount(), 1u);
        // On slot 0, (600, 400), with the class's portrait.
        const auto [x, y] = pixelOf(600, 400);
        app.moveMouse(320, 240);
        app.frames(2);
        const rentest::Frame shown = screentest::picture("alert_wizard_spotted");
        EXPECT_FALSE(rentest::near(shown.at(x, y), 136, 136, 136)) << "the placeholder face is replaced";

        // A second alert about an actor that is no wizard shows nothing; others keep theirs.
        VLLogActor& goblin = *actorsOf(2, "goblin").at(0);
        manager.addAlert(&goblin, 0);
        EXPECT_EQ(alerts.icon(1), nullptr);
        EXPECT_EQ(alerts.icon(0), &icon);

        // A click jumps the camera to the wizard.
        MexPoint3d at;
        chaos.position(&at);
        const MexPoint3d before = VLLogCameras::instance().currentCamera().globalTransform().position();
        app.click(x, y);
        app.frames(2);
        // Where a jump to the wizard's place puts the camera, standing back from it.
        const MexPoint3d camera = VLLogCameras::instance().currentCamera().globalTransform().position();
        EXPECT_NE(text(camera), text(before));
        MexPoint3d home;
        wizard(1).position(&home);
        VLLogCameras::instance().currentMotionControl().moveTo(home);
        app.frames(1);
        const MexPoint3d there = VLLogCameras::instance().currentCamera().globalTransform().position();
        // The same stand-off (the height follows the ground).
        EXPECT_NEAR(camera.x() - at.x(), there.x() - home.x(), 1.0) << text(camera) << " then " << text(there);
        EXPECT_NEAR(camera.y() - at.y(), there.y() - home.y(), 1.0) << text(camera) << " then " << text(there);

        // With a law goblin selected: the cursor shows the attack, a right release orders it.
        VLLogActor& lawGoblin = *actorsOf(1, "goblin").at(0);
        battle.group().actorResource().select(lawGoblin);
        app.moveMouse(x, y);
        app.frames(2);
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::ATTACK_ACTOR);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(1);
        const auto* pAttack = dynamic_cast<const VLLogAttackOperation*>(lawGoblin.strategyQueue().front());
        ASSERT_NE(pAttack, nullptr) << "sent after the spotted wizard; selected "
                                    << battle.group().actorResource().selectionSize();
        EXPECT_EQ(pAttack->target(), &chaos);
        screentest::picture("alert_order");

        // The wizard goes: the icon stays until its slot is freed, showing the default cursor.
        chaos.takeDamage(chaos.hitPoints(), VLPhysRace(1), true);
        EXPECT_TRUE(framesUntil(app, [&] { return alerts.icon(0) == nullptr || icon.wizard() == nullptr; }));
        if (alerts.icon(0) == &icon)
        {
            EXPECT_EQ(icon.cursorMode(), VLGuiCursorMode::DEFAULT_CURSOR);
        }

        // Freed slots lose their icons.
        manager.addAlert(&wizard(1), 0);
        manager.setUpdateInterval(0.05);
        SimManager::instance().simTime().rate(1.0);
        EXPECT_TRUE(framesUntil(app, [&] { return alerts.iconCount() == 0; })) << "the alerts expire";
    });
}

TEST(VLGuiIRemoveTopIcon, RTakesTheTopsOffAndPauseAndDiplomacyAnswerTheirKeys)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLGuiIngameOverlay& overlay = battle.overlay();
        VLGuiIRemoveTopIcon& removeTop = *overlay.removeTopIcon();
        VLLogActor& tower = *actorsOf(0, "tower").at(0);
        auto& physical = dynamic_cast<VLPhysImmobileActor&>(tower.physicalActor());
        ASSERT_TRUE(physical.hasToplessEntity());
        EXPECT_EQ(removeTop.mode(), 0);

        // The roof of the hut on the icon: red with the tops shown, gone without.
        const auto [rx, ry] = pixelOf(600, 36);
        const auto roof = [&](const std::string& name) {
            app.frames(2);
            const rentest::Frame frame = screentest::picture(name);
            return rentest::near(frame.at(rx, ry), 204, 51, 34);
        };
        app.moveMouse(320, 240);
        EXPECT_TRUE(roof("remove_top_off"));

        app.tap(SDL_SCANCODE_R);
        EXPECT_FALSE(roof("remove_top_on")) << "the hut without its roof";
        EXPECT_EQ(removeTop.mode(), 1);
        EXPECT_EQ(VLLogScenario::instance().immobileActorsMode(), 1);
        EXPECT_EQ(physical.toplessMode(), 1);
        EXPECT_TRUE(physical.toplessEntity().visible());
        EXPECT_FALSE(physical.entity().visible());

        app.tap(SDL_SCANCODE_R);
        EXPECT_TRUE(roof("remove_top_back"));
        EXPECT_EQ(physical.toplessMode(), 0);
        EXPECT_TRUE(physical.entity().visible());

        // An open tooltip changes its text with the mode.
        const auto [ix, iy] = pixelOf(600, 30);
        app.moveMouse(ix, iy);
        ASSERT_TRUE(framesUntil(app, [&] { return removeTop.openToolTip() != nullptr; })) << "the tooltip opens";
        EXPECT_EQ(removeTop.openToolTip()->text().view(), "Remove the tops of buildings (R)");
        const std::string removeTopPlace = text(removeTop.openToolTip()->localTransform().position());
        app.click(ix, iy);
        app.frames(2);
        ASSERT_NE(removeTop.openToolTip(), nullptr);
        EXPECT_EQ(removeTop.openToolTip()->text().view(), "Show the tops of buildings (R)");
        screentest::picture("remove_top_tooltip");
        app.click(ix, iy);
        app.frames(2);

        // P pauses: the board reads "Paused"; again, it hides.
        app.moveMouse(320, 240);
        app.tap(SDL_SCANCODE_P);
        app.frames(2);
        EXPECT_TRUE(battle.pBattle->isPaused());
        ASSERT_TRUE(overlay.pauseIcon()->visible());
        EXPECT_EQ(overlay.pauseIcon()->board().text().view(), "Paused");
        // The white text under the board's place, (320, 260).
        const auto whiteUnderTheBoard = [](const rentest::Frame& frame) {
            return frame.count(290, 218, 351, 241, [](std::uint32_t pixel) {
                return (pixel >> 16 & 0xFF) > 220 && (pixel >> 8 & 0xFF) > 220 && (pixel & 0xFF) > 220;
            });
        };
        EXPECT_GT(whiteUnderTheBoard(screentest::picture("paused")), 20);
        app.tap(SDL_SCANCODE_P);
        app.frames(2);
        EXPECT_FALSE(overlay.pauseIcon()->visible());
        EXPECT_EQ(whiteUnderTheBoard(screentest::picture("resumed")), 0);

        // The diplomacy icon, as a multiplayer battle makes it: D or a click raise the request.
        overlay.createDiplomacyIcon(*battle.pBattle);
        ASSERT_NE(overlay.diplomacyIcon(), nullptr);
        app.tap(SDL_SCANCODE_D);
        app.frames(2);
        EXPECT_TRUE(battle.pBattle->diplomacyRequested());
        battle.pBattle->requestDiplomacy(false);
        const auto [dx, dy] = pixelOf(556, 30);
        app.moveMouse(dx, dy);
        ASSERT_TRUE(framesUntil(app, [&] { return overlay.diplomacyIcon()->openToolTip() != nullptr; }));
        EXPECT_EQ(overlay.diplomacyIcon()->openToolTip()->text().view(), "Diplomacy (D)");
        // Placed by the remove-top tooltip item, as the remove-top icon's own stands on it.
        EXPECT_EQ(text(overlay.diplomacyIcon()->openToolTip()->localTransform().position()), removeTopPlace);
        app.click(dx, dy);
        app.frames(2);
        EXPECT_TRUE(battle.pBattle->diplomacyRequested());
        screentest::picture("diplomacy_tooltip");
    });
}
