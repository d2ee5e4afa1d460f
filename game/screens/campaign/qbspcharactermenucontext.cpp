/*
 * Runs one screen on a character it owns and turns that screen's exit code into the next context.
 * The character moves on into the portmanteau or the loading context, or is deleted on cancel, so
 * it has one owner at a time. update only latches the finished flag; the outcome itself is read
 * later, in createNextContext.
 */
#include "game/screens/campaign/qbspcharactermenucontext.hpp"

#include "game/screens/campaign/qbspportmanteaucontext.hpp"
#include "game/screens/campaign/quickbattlecharactermenu.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"

#include "game/logic/scenario/characterdata.hpp"

#include <ostream>

namespace
{
double selectionSeconds(const VLGuiQBSPOptions& options)
{
    // Minutes to seconds: a selectionTime_ of 2 gives 120.0.
    return options.selectionTime_ * 60.0;
}
} // namespace

VLGuiQBSPCharacterMenuContext::VLGuiQBSPCharacterMenuContext(const VLGuiQBSPOptions& options,
                                                             std::unique_ptr<VLLogCharacterData> pCharacter,
                                                             const DevTime* pTestClock)
    : VLGuiQBSPCharacterMenuContext(options, std::move(pCharacter), selectionSeconds(options), pTestClock)
{
}

VLGuiQBSPCharacterMenuContext::VLGuiQBSPCharacterMenuContext(const VLGuiQBSPOptions& options,
                                                             std::unique_ptr<VLLogCharacterData> pCharacter,
                                                             double secondsLeft, const DevTime* pTestClock)
    : options_(options), pCharacter_(std::move(pCharacter)), pTestClock_(pTestClock)
{
    // The screen takes the character by reference, so pCharacter_ has to outlive pScreen_. The
    // seconds left and the whole time go in separately: 45 seconds left of a 2 minute selection
    // arrive as 45 and 120.
    pScreen_ = std::make_unique<VLGuiQuickBattleCharacterMenu>("Quick_Battle_Character_Menu", *pCharacter_,
                                                               secondsLeft, selectionSeconds(options_), options_,
                                                               pTestClock_);
}

VLGuiQBSPCharacterMenuContext::~VLGuiQBSPCharacterMenuContext() = default;

void VLGuiQBSPCharacterMenuContext::update()
{
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiQBSPCharacterMenuContext::createNextContext()
{
    if (!pScreen_)
        return nullptr;
    // Both values live in the screen, so they are copied out before it is destroyed. The screen
    // goes before the character is moved or deleted, because it still points to it. A second call
    // finds no screen and returns null.
    const int exitCode = pScreen_->exitCode();
    const double secondsLeft = pScreen_->timeRemaining();
    pScreen_.reset();
    switch (exitCode)
    {
    case VLGuiQuickBattleCharacterMenu::PORTMANTEAU:
        return new VLGuiQBSPPortmanteauContext(options_, std::move(pCharacter_), secondsLeft, pTestClock_);
    case VLGuiQuickBattleCharacterMenu::CANCEL:
        pCharacter_.reset();
        return new VLGuiQBSPOptionsMenuContext(options_);
    case VLGuiQuickBattleCharacterMenu::TIME_OUT:
        return new VLGuiQBSPGameLoadingContext(std::move(pCharacter_), options_);
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPCharacterMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
