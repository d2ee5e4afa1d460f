/*
 * Shows the portmanteau screen over one of two owned things: a character before the battle, or a
 * campaign whose battle is already running. Which of the two pointers is set decides where the
 * proceed and countdown exits lead. Each constructor picks the screen's option flags and its
 * countdown, update keeps a running battle going until the screen finishes, and createNextContext
 * reads the result, drops the screen and hands the owned object on.
 */
#include "game/screens/campaign/qbspportmanteaucontext.hpp"

#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/qbspcharactermenucontext.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/campaign/talismancount.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include <ostream>

namespace
{
// Option bits for the screen, one set for each way in. Only this set has the cancel button and
// only the next one has the character button, so those two exits belong to the ways in that own a
// character.
constexpr int FROM_OPTIONS_MENU = VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN | VLGuiPortmanteau::PORTMANTEAU_CANCEL_BUTTON;
constexpr int FROM_CHARACTER_MENU =
    VLGuiPortmanteau::PORTMANTEAU_BANK_TOGGLES | VLGuiPortmanteau::PORTMANTEAU_ALIGNMENT_SLIDER |
    VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN | VLGuiPortmanteau::PORTMANTEAU_MOVABLE_TALISMANS |
    VLGuiPortmanteau::PORTMANTEAU_CHARACTER_BUTTON;
// The character menu's set without the character button, as a running battle has no menu to go
// back to.
constexpr int FROM_BATTLE_CONFIGURABLE =
    VLGuiPortmanteau::PORTMANTEAU_BANK_TOGGLES | VLGuiPortmanteau::PORTMANTEAU_ALIGNMENT_SLIDER |
    VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN | VLGuiPortmanteau::PORTMANTEAU_MOVABLE_TALISMANS;
constexpr int FROM_BATTLE_FIXED = VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN;
// "magicItemsType" 2: the magic items are in character, and the talismans stay as they are.
constexpr std::int32_t MAGIC_ITEMS_IN_CHARACTER = 2;
constexpr std::int32_t TIMED_WIN_CONDITION = 1;

double selectionSeconds(const VLGuiQBSPOptions& options)
{
    // selectionTime_ is in minutes: 1.5 would give 90 seconds.
    return options.selectionTime_ * 60.0;
}
} // namespace

VLGuiQBSPPortmanteauContext::VLGuiQBSPPortmanteauContext(const VLGuiQBSPOptions& options,
                                                         std::unique_ptr<VLLogCharacterData> pCharacter,
                                                         const DevTime* pTestClock)
    : options_(options), pCharacter_(std::move(pCharacter)), pTestClock_(pTestClock)
{
    // The same value serves as time left and as full time, so the countdown starts whole.
    const double seconds = selectionSeconds(options_);
    pScreen_ = std::make_unique<VLGuiPortmanteau>(pCharacter_->maxMana(), pCharacter_->portmanteau(),
                                                  FROM_OPTIONS_MENU, seconds, seconds, pTestClock);
}

VLGuiQBSPPortmanteauContext::VLGuiQBSPPortmanteauContext(const VLGuiQBSPOptions& options,
                                                         std::unique_ptr<VLLogCharacterData> pCharacter,
                                                         double secondsLeft, const DevTime* pTestClock)
    : options_(options), pCharacter_(std::move(pCharacter)), pTestClock_(pTestClock)
{
    if (options_.magicItemsType_ != MAGIC_ITEMS_IN_CHARACTER)
    {
        // The count is signed, and a negative one cast to size_t would become a huge number, so
        // anything below 1 is passed as 0. The adjustment comes before the screen is made, so the
        // screen is built on the corrected portmanteau.
        const std::int32_t count = pCharacter_->talismanCount();
        vlGuiAdjustTalismanCount(pCharacter_->portmanteau(), count > 0 ? std::size_t(count) : 0);
    }
    pScreen_ = std::make_unique<VLGuiPortmanteau>(pCharacter_->maxMana(), pCharacter_->portmanteau(),
                                                  FROM_CHARACTER_MENU, secondsLeft, selectionSeconds(options_),
                                                  pTestClock);
    // Needs pScreen_ and pCharacter_, so it comes after the screen is made.
    putPortraitOnCharacterButton();
}

VLGuiQBSPPortmanteauContext::VLGuiQBSPPortmanteauContext(VLGuiCampaign* pCampaign, const DevTime* pTestClock)
    : pCampaign_(pCampaign)
{
    // The character belongs to the campaign's cast here and pCharacter_ stays null, which is how
    // createNextContext tells this way in from the others.
    VLLogCharacterData& character = pCampaign_->castOfCharacters().pcCharacter();
    double limit = selectionSeconds(options_);
    double full = limit;
    const VLLogGameData& data = VLLogScenario::instance().gameData();
    // Any nonzero win condition swaps the selection time for the battle's own clock: with 300
    // seconds remaining of 600, the countdown opens at 300 out of 600. With 0 both values stay the
    // selection time.
    if (data.winConditions_ != 0)
    {
        limit = data.timeRemaining_;
        full = data.timeLimit_;
    }
    // Hides the scene only; update still steps the battle. backIntoBattle shows the scene again.
    vlGuiShowBattle(*pCampaign_, false);
    const int options = options_.statisticsAndTalisman_ != 0 ? FROM_BATTLE_CONFIGURABLE : FROM_BATTLE_FIXED;
    pScreen_ = std::make_unique<VLGuiPortmanteau>(character.maxMana(), character.portmanteau(), options, limit, full,
                                                  pTestClock);
}

VLGuiQBSPPortmanteauContext::~VLGuiQBSPPortmanteauContext() = default;

void VLGuiQBSPPortmanteauContext::putPortraitOnCharacterButton()
{
    // Looked up by the character's class name. A class the data lack gives null, and the button
    // then keeps the texture it has.
    const VLPhysWizardObjectData* pWizard =
        VLPhysDataParser::instance().wizardObjectData(pCharacter_->label().className.view());
    if (pWizard)
        pScreen_->setReturnButtonTexture(pWizard->portraitTexture().view());
}

void VLGuiQBSPPortmanteauContext::update()
{
    // The update that sees the screen finished returns before stepping the battle, and so does not
    // advance it.
    if (!finished_ && pScreen_ && pScreen_->isFinished())
    {
        finished_ = true;
        return;
    }
    // The quick battle goes on under the portmanteau, its scene not drawn.
    if (pCampaign_ && pCampaign_->hasIngame())
        pCampaign_->ingame()->update();
}

GuiContext* VLGuiQBSPPortmanteauContext::createNextContext()
{
    if (!pScreen_)
        return nullptr;
    // The exit code and the seconds are kept in members because the screen that holds them is
    // destroyed next, while the accessors and backIntoBattle still need them.
    exitCode_ = pScreen_->exitCode();
    secondsLeft_ = pScreen_->timeRemaining();
    pScreen_.reset();
    switch (exitCode_)
    {
    case VLGuiPortmanteau::COUNTDOWN_OVER:
    case VLGuiPortmanteau::PROCEED:
        // A character means the battle has yet to be loaded; otherwise a campaign with a battle in
        // it is resumed. With neither there is nowhere to go and the result is null.
        if (pCharacter_)
            return new VLGuiQBSPGameLoadingContext(std::move(pCharacter_), options_);
        if (pCampaign_ && pCampaign_->hasIngame())
            return backIntoBattle();
        return nullptr;
    case VLGuiPortmanteau::CHARACTER:
        if (!pCharacter_)
            return nullptr;
        return new VLGuiQBSPCharacterMenuContext(options_, std::move(pCharacter_), secondsLeft_, pTestClock_);
    case VLGuiPortmanteau::CANCEL:
        pCharacter_.reset();
        return new VLGuiQBSPOptionsMenuContext(options_);
    default:
        return nullptr;
    }
}

GuiContext* VLGuiQBSPPortmanteauContext::backIntoBattle()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    VLLogGameData& data = scenario.gameData();
    // Only a timed battle takes the countdown back: proceeding with 42 seconds left sets its
    // remaining time to 42. Under other win conditions the countdown's value is dropped.
    if (data.winConditions_ == TIMED_WIN_CONDITION)
        data.timeRemaining_ = secondsLeft_;
    scenario.createRaceWizard(scenario.localRace());
    VLGuiIngame& battle = *pCampaign_->ingame();
    battle.restoreOverlay();
    vlGuiShowBattle(*pCampaign_, true);
    // release empties pCampaign_, so it comes after the last use of the campaign. The next context
    // receives the raw pointer, and this one no longer deletes it.
    return new VLGuiQBSPInGameContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPortmanteauContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
