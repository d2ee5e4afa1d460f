/*
 * Gives the menu screens their common parts: a dialog on a scaffold, buttons, decorations,
 * questions and an exit code. Derived constructors add widgets and register for them with
 * listenTo; the notifications then reach the derived widgetNotified, which calls finish or passes
 * the popup's to checkPopup. Ownership is split: the screen owns its buttons and popup, the
 * scaffold's root the decorations, and the scaffold the key group, so the destructor's order
 * matters.
 */
#include "game/screens/frontend/menuscreen.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/virtualcursorart.hpp"

#include "gui/resourcestring.hpp"

#include <algorithm>

namespace
{
// A menu's scaffold sets the world time while it is on top, as every dialog's does.
constexpr bool DRIVES_WORLD_CLOCK = true;
} // namespace

VLGuiMenuScreen::VLGuiMenuScreen(std::string_view dialogName)
    : pDialog_(&VLGuiDialogDataRepository::instance().dialogData(dialogName)),
      pScaffold_(std::make_unique<VLGuiDialogScaffold>(*pDialog_, DRIVES_WORLD_CLOCK))
{
}

// Members are initialised in the order of their declaration, so pKeyGroup_ exists before the
// scaffold that takes it over.
VLGuiMenuScreen::VLGuiMenuScreen(std::string_view dialogName, VLGuiKeyListener* pKeyListener)
    : pDialog_(&VLGuiDialogDataRepository::instance().dialogData(dialogName)),
      pKeyListener_(pKeyListener),
      pKeyGroup_(new VLGuiKeyListenerCommandGroup()),
      pScaffold_(std::make_unique<VLGuiDialogScaffold>(*pDialog_, pKeyGroup_, DRIVES_WORLD_CLOCK))
{
    pKeyGroup_->addListener(pKeyListener_);
}

VLGuiMenuScreen::~VLGuiMenuScreen()
{
    pPopup_.reset();
    // The pointers in listenedTo_ are not owned, so this must come before buttons_.clear deletes
    // the buttons among them.
    std::for_each(listenedTo_.rbegin(), listenedTo_.rend(),
                  [this](VLGuiNotifyingWidget* pWidget) { pWidget->removeListener(this); });
    // The buttons leave the scaffold's command group before the scaffold goes.
    buttons_.clear();
    // The group belongs to the scaffold and can only be reached while the scaffold lives.
    if (pKeyGroup_)
        pKeyGroup_->removeListener(pKeyListener_);
    pScaffold_.reset();
}

VLGuiAnimatedPushButton* VLGuiMenuScreen::addButton(std::string_view tag)
{
    buttons_.push_back(std::make_unique<VLGuiAnimatedPushButton>(*pDialog_, tag, *pScaffold_));
    return buttons_.back().get();
}

void VLGuiMenuScreen::addArt(std::string_view tag)
{
    new VLGuiDialogArt(pDialog_->itemData(tag), pScaffold_->root());
}

VLGuiDialogText* VLGuiMenuScreen::addText(std::string_view tag, std::string_view text)
{
    return new VLGuiDialogText(pDialog_->itemData(tag), pScaffold_->root(), text);
}

void VLGuiMenuScreen::addWatchfulHead(std::string_view tag)
{
    new VLGuiVirtualCursorArt(pDialog_->itemData(tag), pScaffold_->root());
}

// The widget must live until this class's destructor runs. One that a derived class deletes
// earlier has to be registered and removed by that class.
void VLGuiMenuScreen::listenTo(VLGuiNotifyingWidget* pWidget)
{
    pWidget->addListener(this);
    listenedTo_.push_back(pWidget);
}

// The first exit code wins: after finish(5), a later finish(2) leaves 5 in place.
void VLGuiMenuScreen::finish(int exitCode)
{
    if (finished_)
        return;
    exitCode_ = exitCode;
    finished_ = true;
}

void VLGuiMenuScreen::askQuestion(std::uint32_t stringId)
{
    pPopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup_Yes_Or_No", GuiResourceString(stringId).text().view(),
                                                  this);
}

// No pointer is kept, because the popup deletes itself; its closing does not come back through
// popupAnswered.
void VLGuiMenuScreen::tellPlayer(std::uint32_t stringId)
{
    constexpr bool keep = false;
    new VLGuiMessagePopup("Big_Message_Popup", GuiResourceString(stringId).text().view(), keep);
}

bool VLGuiMenuScreen::checkPopup(VLGuiNotifyingWidget* pWidget)
{
    if (!pPopup_ || pWidget != static_cast<VLGuiNotifyingWidget*>(pPopup_.get()))
        return false;
    if (!pPopup_->isClosed())
        return true;
    // The result is copied out before the popup goes. As pPopup_ is already empty when
    // popupAnswered runs, the handler may ask a new question without it being deleted here.
    const int result = pPopup_->result();
    // The popup may be deleted while it tells its listeners.
    pPopup_.reset();
    popupAnswered(result);
    return true;
}

void VLGuiMenuScreen::dropQuestion()
{
    pPopup_.reset();
}
