/*
 * Runs a modal message box: it builds a scaffold, frame, text and the buttons its dialog defines,
 * then waits for a click or a timeout. Both ways end in close, which stores the result, tells the
 * listeners and, for a popup that isn't kept, queues the popup for deferred deletion. The popup
 * listens to its own buttons and passes on a single notification of its own. Widgets and state
 * live in a separate implementation object, which has to be taken down in a set order.
 */
#include "game/screens/core/messagepopup.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/deferreddeletion.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/popuptimeout.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "base/debugprint.hpp"

#include <array>
#include <ostream>

namespace
{
// The buttons' items, in the order of their results.
constexpr std::array<const char*, 7> BUTTON_TAGS = {"OK_Button",    "Cancel_Button", "Yes_Button",   "No_Button",
                                                    "Abort_Button", "Retry_Button",  "Ignore_Button"};
// The popup's scaffold sets the world time while it is on top, as every dialog's does.
constexpr bool DRIVES_WORLD_CLOCK = true;
} // namespace

class VLGuiMessagePopupImpl
{
public:
    VLGuiMessagePopupImpl(const VLGuiDialogData& dialog, std::string_view message, VLGuiWidgetListener* pListener,
                          bool deleteWhenDone, const DevTime* pClock)
        : pDialogData(&dialog), pScaffold(std::make_unique<VLGuiDialogScaffold>(dialog, DRIVES_WORLD_CLOCK)),
          pListener(pListener), deleteWhenDone(deleteWhenDone), pClock(pClock)
    {
        // The slot index doubles as the result code, so a tag the dialog lacks leaves its slot
        // null and the later ones don't move up.
        for (std::size_t i = 0; i < BUTTON_TAGS.size(); ++i)
            if (dialog.hasItem(BUTTON_TAGS[i]))
            {
                buttons[i] = new VLGuiAnimatedPushButton(dialog, BUTTON_TAGS[i], *pScaffold);
                ++buttonCount;
            }
        if (buttonCount == 0)
            pScaffold->hide();
        // The root's entity tree owns the frame and the text.
        new VLGuiBevelledFrame(dialog.itemData("Frame_Art"), pScaffold->root());
        pText = new VLGuiDialogText(dialog.itemData("Text"), pScaffold->root(), message);
    }

    // The buttons leave the scaffold's command group before the scaffold hands it, with the root
    // and its entities, to the deferred deletion.
    ~VLGuiMessagePopupImpl()
    {
        for (VLGuiAnimatedPushButton*& pButton : buttons)
        {
            delete pButton;
            pButton = nullptr;
        }
        pScaffold.reset();
    }

    // Not owned; it is used after construction for the dialog's timeout and name.
    const VLGuiDialogData* pDialogData;
    std::unique_ptr<VLGuiPopupTimeout> pTimeout;
    VLGuiNotifyingWidgetHelper listeners;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold;
    // The listener given at construction, remembered so that the destructor can take it off the
    // list again.
    VLGuiWidgetListener* pListener;
    bool done = false;
    bool deleteWhenDone;
    // A popup not kept is deleted once.
    bool handedToDeletion = false;
    // Null leaves the timeout on its default clock.
    const DevTime* pClock;
    // Owned by the root's entity tree, so it is valid only while the scaffold lives.
    VLGuiDialogText* pText = nullptr;
    std::array<VLGuiAnimatedPushButton*, BUTTON_TAGS.size()> buttons{};
    std::size_t buttonCount = 0;
};

VLGuiMessagePopup::VLGuiMessagePopup(std::string_view dialogName, std::string_view message,
                                     VLGuiWidgetListener* pListener, const DevTime* pClock)
    : pImpl_(std::make_unique<VLGuiMessagePopupImpl>(VLGuiDialogDataRepository::instance().dialogData(dialogName),
                                                     message, pListener, false, pClock))
{
    // A null listener is allowed: the constructor with the keep flag passes one.
    if (pListener)
        pImpl_->listeners.addListener(pListener);
    for (VLGuiAnimatedPushButton* pButton : pImpl_->buttons)
        if (pButton)
            pButton->addListener(this);
}

VLGuiMessagePopup::VLGuiMessagePopup(std::string_view dialogName, std::string_view message, bool keep,
                                     const DevTime* pClock)
    : VLGuiMessagePopup(dialogName, message, nullptr, pClock)
{
    // Set after the delegated constructor, which makes each popup as one its maker owns.
    pImpl_->deleteWhenDone = !keep;
}

VLGuiMessagePopup::~VLGuiMessagePopup()
{
    VLGuiMessagePopupImpl& impl = *pImpl_;
    // The timeout holds a pointer to this popup and can close it, so it goes first.
    impl.pTimeout.reset();
    // The buttons must still exist here; they are deleted with the implementation object below.
    for (VLGuiAnimatedPushButton* pButton : impl.buttons)
        if (pButton)
            pButton->removeListener(this);
    if (impl.pListener)
        impl.listeners.removeListener(impl.pListener);
    pImpl_.reset();
}

bool VLGuiMessagePopup::isClosed() const
{
    return pImpl_->done;
}

void VLGuiMessagePopup::setText(std::string_view message)
{
    pImpl_->pText->setText(message);
}

void VLGuiMessagePopup::closeAfterTimeout(int result)
{
    closeAfterDelay(pImpl_->pDialogData->timeout(), result);
}

void VLGuiMessagePopup::closeAfterDelay(double seconds, int result)
{
    // May be called again while a timeout runs. A call with 5 seconds and CANCEL closes the popup
    // with result 1 after 5 seconds.
    VLGuiMessagePopupImpl& impl = *pImpl_;
    // The new timeout replaces the one running, if any.
    impl.pTimeout = impl.pClock ? std::make_unique<VLGuiPopupTimeout>(this, seconds, result, *impl.pClock)
                                : std::make_unique<VLGuiPopupTimeout>(this, seconds, result);
}

bool VLGuiMessagePopup::hasTimeout() const
{
    return pImpl_->pTimeout != nullptr;
}

void VLGuiMessagePopup::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners.addListener(pListener);
}

void VLGuiMessagePopup::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners.removeListener(pListener);
}

// Turns the clicked button's position into the result: Yes_Button is at index 2, so it closes with
// YES.
void VLGuiMessagePopup::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    const std::array<VLGuiAnimatedPushButton*, BUTTON_TAGS.size()>& buttons = pImpl_->buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] && static_cast<VLGuiNotifyingWidget*>(buttons[i]) == pWidget)
        {
            close(static_cast<int>(i));
            // Leaves at once, because a listener may have deleted the popup during close, and the
            // array with it.
            return;
        }
}

// A listener may delete a popup it owns: nothing of the popup is touched after the listeners are
// told, unless it deletes itself.
void VLGuiMessagePopup::close(int result)
{
    VLGuiMessagePopupImpl& impl = *pImpl_;
    // Copied before the listeners run, since the implementation object may be gone afterwards. For
    // a popup owned by its maker the test below then stops at this local and doesn't read impl.
    const bool selfDeleting = impl.deleteWhenDone;
    // The state and the result are set first, so a listener that asks isClosed or result gets the
    // final answer.
    impl.done = true;
    result_ = result;
    impl.listeners.notifyListeners(this);
    if (selfDeleting && !impl.handedToDeletion)
    {
        // The popup stays alive until the deferred deletion runs, so a second click can still
        // arrive; the flag keeps it from being queued twice.
        impl.handedToDeletion = true;
        VLGuiDeferredDeletion::deleteLater(this);
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiMessagePopup& popup)
{
    const VLGuiMessagePopupImpl& impl = *popup.pImpl_;
    baseWriteDebugStart(out, "VLGuiMessagePopup", &popup);
    out << "dialog " << impl.pDialogData->name() << (impl.done ? " closed with " : " open")
        << (impl.done ? std::to_string(popup.result_) : std::string()) << (impl.deleteWhenDone ? " self-deleting" : "")
        << " buttons " << impl.buttonCount << std::endl
        << impl.listeners;
    if (impl.pTimeout)
        out << *impl.pTimeout;
    baseWriteDebugEnd(out, "VLGuiMessagePopup", &popup);
    return out;
}
