/*
 * Runs the portmanteau screen of a multiplayer quick battle, entered from the set-up, from the
 * character menu or out of a running battle. Each constructor settles the screen's options and
 * times and leaves the rest to build, which hides a held battle and makes the screen. While the
 * screen is open, update handles the network, watches for an end and keeps the battle going behind
 * it. createNextContext then deletes the screen and hands the store, and the battle if there is
 * one, to the next context.
 */
#include "game/screens/campaign/qbmpportmanteaucontext.hpp"

#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/qbmpcharactermenucontext.hpp"
#include "game/screens/campaign/talismancount.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/scene.hpp"

#include <ostream>

namespace
{
constexpr int FROM_SET_UP = VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN;
constexpr int FROM_CHARACTER_MENU =
    VLGuiPortmanteau::PORTMANTEAU_BANK_TOGGLES | VLGuiPortmanteau::PORTMANTEAU_ALIGNMENT_SLIDER |
    VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN | VLGuiPortmanteau::PORTMANTEAU_MOVABLE_TALISMANS |
    VLGuiPortmanteau::PORTMANTEAU_CHARACTER_BUTTON;
// The character menu's options without its button: the exit to the character menu hands on the
// store but no battle.
constexpr int FROM_BATTLE_BOUGHT =
    VLGuiPortmanteau::PORTMANTEAU_BANK_TOGGLES | VLGuiPortmanteau::PORTMANTEAU_ALIGNMENT_SLIDER |
    VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN | VLGuiPortmanteau::PORTMANTEAU_MOVABLE_TALISMANS;
constexpr std::uint32_t MAGIC_ITEMS_IN_CHARACTER = 2;

// Switches the scene's rendering and the overlay together; build hides them and backIntoBattle
// shows them again.
void showBattle(VLGuiIngame& battle, bool shown)
{
    battle.ingameScaffold().viewport().renderEnabled(shown);
    battle.setOverlayVisible(shown);
}
} // namespace

VLGuiQBMPPortmanteauContext::VLGuiQBMPPortmanteauContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                         const DevTime* pTestClock)
    : pStore_(std::move(pStore)), pTestClock_(pTestClock)
{
    const double seconds = vlGuiSelectionSeconds(*pStore_);
    build(FROM_SET_UP, seconds, seconds);
}

VLGuiQBMPPortmanteauContext::VLGuiQBMPPortmanteauContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                         double secondsLeft, const DevTime* pTestClock)
    : pStore_(std::move(pStore)), pTestClock_(pTestClock)
{
    // The talisman count is fitted before build, because the screen is made on this same
    // portmanteau. For the one type excluded here the portmanteau stays as it is.
    if (pStore_->magicItemsType() != MAGIC_ITEMS_IN_CHARACTER)
    {
        VLLogCharacterData& character = pStore_->castOfCharacters().pcCharacter();
        const std::int32_t count = character.talismanCount();
        // A negative count becomes 0; cast directly to the unsigned type it would turn into a huge
        // number.
        vlGuiAdjustTalismanCount(character.portmanteau(), count > 0 ? std::size_t(count) : 0);
    }
    build(FROM_CHARACTER_MENU, secondsLeft, vlGuiSelectionSeconds(*pStore_));
}

VLGuiQBMPPortmanteauContext::VLGuiQBMPPortmanteauContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                         std::unique_ptr<VLGuiIngame> pIngame,
                                                         const DevTime* pTestClock)
    : pStore_(std::move(pStore)), pIngame_(std::move(pIngame)), pTestClock_(pTestClock)
{
    // The selection time serves for both values unless the battle has win conditions. Then the
    // countdown shows the battle's own clock: with 300 seconds remaining of 900, the screen starts
    // at 300 of 900.
    double limit = vlGuiSelectionSeconds(*pStore_);
    double full = limit;
    const VLLogGameData& data = VLLogScenario::instance().gameData();
    if (data.winConditions_ != 0)
    {
        limit = data.timeRemaining_;
        full = data.timeLimit_;
    }
    build(pStore_->statisticsAndTalisman() != 0 ? FROM_BATTLE_BOUGHT : FROM_SET_UP, limit, full);
}

VLGuiQBMPPortmanteauContext::~VLGuiQBMPPortmanteauContext()
{
    // The screen listens to the store's broker.
    pScreen_.reset();
}

// Shared end of the three constructors; the store, and the battle if there is one, must already be
// in their members.
void VLGuiQBMPPortmanteauContext::build(int options, double timeLimit, double fullTime)
{
    if (pIngame_)
        showBattle(*pIngame_, false);
    VLLogCharacterData& character = pStore_->castOfCharacters().pcCharacter();
    pScreen_ = std::make_unique<VLGuiPortmanteau>(character.maxMana(), character.portmanteau(), options, timeLimit,
                                                  fullTime, *pStore_, pTestClock_);
    if (options & VLGuiPortmanteau::PORTMANTEAU_CHARACTER_BUTTON)
    {
        const VLPhysWizardObjectData* pWizard =
            VLPhysDataParser::instance().wizardObjectData(character.label().className.view());
        // Without data for the character's class the button keeps the texture it has.
        if (pWizard)
            pScreen_->setReturnButtonTexture(pWizard->portraitTexture().view());
    }
    pStore_->messageBroker().markLocalPlayerInPortmanteau();
}

void VLGuiQBMPPortmanteauContext::update()
{
    NetNetwork::instance().processMessages();
    if (finished_ || !pScreen_)
        return;
    // The screen's own end is tested before the score sheet, so its exit code wins when both
    // happen in the same update.
    if (pScreen_->isFinished())
    {
        finished_ = true;
        exitCode_ = pScreen_->exitCode();
        return;
    }
    VLLogScenario& scenario = VLLogScenario::instance();
    // The score sheet is asked for only while the scenario has a level; coming from the set-up
    // there may be none.
    const VLLogScoreSheet* pSheet = scenario.hasLevel() ? scenario.scoreSheet() : nullptr;
    if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
    {
        finished_ = true;
        // A battle decided while the player is still here closes the screen as if the player had
        // proceeded, which leads back into the battle when one is held.
        exitCode_ = VLGuiPortmanteau::PROCEED;
        return;
    }
    // The battle behind the hidden view goes on, except while simulation time is paused.
    if (pIngame_ && !SimManager::instance().simTime().isPaused())
        pIngame_->update();
}

GuiContext* VLGuiQBMPPortmanteauContext::createNextContext()
{
    if (!pScreen_)
        return nullptr;
    // Read before the reset deletes the screen. The exit code was stored by update, since it can
    // also come from the score sheet and not from the screen.
    const double secondsLeft = pScreen_->timeRemaining();
    pScreen_.reset();
    switch (exitCode_)
    {
    case VLGuiPortmanteau::COUNTDOWN_OVER:
    case VLGuiPortmanteau::PROCEED:
        if (pIngame_)
            return backIntoBattle(secondsLeft);
        return new VLGuiQBMPGameLoadingContext(std::move(pStore_));
    case VLGuiPortmanteau::NETWORK_POPUP_CLOSED:
        // The battle is deleted before the store is given up to leave the session.
        pIngame_.reset();
        return vlGuiLeaveMultiplayerSession(std::move(pStore_));
    case VLGuiPortmanteau::CHARACTER:
        return new VLGuiQBMPCharacterMenuContext(std::move(pStore_), secondsLeft, pTestClock_);
    default:
        return nullptr;
    }
}

// Called only with a battle held and after the screen has been deleted.
GuiContext* VLGuiQBMPPortmanteauContext::backIntoBattle(double secondsLeft)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    VLLogGameData& data = scenario.gameData();
    const VLLogScoreSheet* pSheet = scenario.scoreSheet();
    // Puts the countdown's rest back on the battle's clock: entered at 300 and left after 40
    // seconds, it continues at 260. A battle already concluded keeps its time.
    if (data.winConditions_ != 0 && (!pSheet || pSheet->outcome() == VLLogScoreSheet::NOT_CONCLUDED))
        data.timeRemaining_ = secondsLeft;
    scenario.createRaceWizard(scenario.localRace());
    pIngame_->restoreOverlay();
    showBattle(*pIngame_, true);
    // Battle and store both move on, which leaves this context with neither.
    return new VLGuiQBMPInGameContext(std::move(pIngame_), std::move(pStore_));
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPPortmanteauContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
