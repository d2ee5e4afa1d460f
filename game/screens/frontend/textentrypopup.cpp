#include "game/screens/frontend/textentrypopup.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "gui/resourcestring.hpp"

namespace
{
// The popup's scaffold sets the world time while it is on top, as every dialog's does.
constexpr bool DRIVES_WORLD_CLOCK = true;
} // namespace

VLGuiTextEntryPopup::VLGuiTextEntryPopup(std::string_view dialogName, std::uint32_t labelId, std::string_view text)
    : pDialog_(&VLGuiDialogDataRepository::instance().dialogData(dialogName)),
      pScaffold_(std::make_unique<VLGuiDialogScaffold>(*pDialog_, DRIVES_WORLD_CLOCK))
{
    pOkButton_ = std::make_unique<VLGuiAnimatedPushButton>(*pDialog_, "OK_Button", *pScaffold_);
    pCancelButton_ = std::make_unique<VLGuiAnimatedPushButton>(*pDialog_, "Cancel_Button", *pScaffold_);
    // The root's entity tree owns the frame and the texts.
    new VLGuiBevelledFrame(pDialog_->itemData("Frame_Art"), pScaffold_->root());
    addText("Edit_Box_Static_Text", labelId);
    pEditBox_ = std::make_unique<VLGuiEditBox>(*pDialog_, pDialog_->itemData("Edit_Box"), *pScaffold_);
    pEditBox_->addListener(this);
    pEditBox_->setText(text);
    pCancelButton_->addListener(this);
    pOkButton_->addListener(this);
}

VLGuiTextEntryPopup::~VLGuiTextEntryPopup()
{
    pEditBox_->removeListener(this);
    pOkButton_->removeListener(this);
    pCancelButton_->removeListener(this);
    // The controls leave the scaffold's command group before the scaffold goes.
    pEditBox_.reset();
    pOkButton_.reset();
    pCancelButton_.reset();
    pScaffold_.reset();
}

const string& VLGuiTextEntryPopup::text() const
{
    return pEditBox_->text();
}

VLGuiDialogText* VLGuiTextEntryPopup::addText(std::string_view tag, std::uint32_t stringId)
{
    return new VLGuiDialogText(pDialog_->itemData(tag), pScaffold_->root(), GuiResourceString(stringId).text().view());
}

void VLGuiTextEntryPopup::addListener(VLGuiWidgetListener* pListener)
{
    listeners_.addListener(pListener);
}

void VLGuiTextEntryPopup::removeListener(VLGuiWidgetListener* pListener)
{
    listeners_.removeListener(pListener);
}

void VLGuiTextEntryPopup::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pCancelButton_.get())
        close(CANCELLED);
    else if (pWidget == pOkButton_.get() || pWidget == pEditBox_.get())
    {
        accepted();
        close(ACCEPTED);
    }
}

void VLGuiTextEntryPopup::close(int result)
{
    result_ = result;
    closed_ = true;
    // The owner may delete the popup while it is told: nothing of it is touched after.
    listeners_.notifyListeners(this);
}
