#pragma once
// VLGuiMessagePopup: the game's modal message box, a dialog of the dialog files on a scaffold of
// its own (which takes the input while it lives): the bevelled frame of its item "Frame_Art", the
// message in its item "Text", and a button for each of the items "OK_Button" (result 0),
// "Cancel_Button" (1), "Yes_Button" (2), "No_Button" (3), "Abort_Button" (4), "Retry_Button" (5)
// and "Ignore_Button" (6) that the dialog has. A dialog with none of them shows no pointer: its
// popup closes by a timeout or by its owner only.
//
// A click on a button, or a timeout, closes the popup: its result is set and its listeners are
// told, once each time; a later click closes it again and tells them again. A timeout does nothing
// once the popup is closed; a second timeout replaces the first.
//
// A popup made with a listener, or kept, belongs to its maker, who may delete it even while it is
// telling its listeners. One not kept deletes itself once it has told its listeners: it goes to
// the deferred deletion, which deletes it at the next GUI update, so that neither the button nor
// the timeout that closed it is deleted while it runs. Its maker must not touch it after it closed.
//
// Deleting the popup takes its scaffold off the stack: the scaffold below, or the screen's own
// command group, gets the input back.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class DevTime;
class VLGuiMessagePopupImpl;
class VLGuiPopupTimeout;

class VLGuiMessagePopup : public VLGuiNotifyingWidget, public VLGuiWidgetListener
{
public:
    enum Result
    {
        OK = 0,
        CANCEL = 1,
        YES = 2,
        NO = 3,
        ABORT = 4,
        RETRY = 5,
        IGNORE = 6
    };

    // The listener (not owned) is told when the popup closes; the maker owns the popup. The
    // timeouts read the recorded real-time clock, or the given one.
    VLGuiMessagePopup(std::string_view dialogName, std::string_view message, VLGuiWidgetListener* pListener,
                      const DevTime* pClock = nullptr);
    // Kept: the maker owns the popup; otherwise it deletes itself once it has closed.
    VLGuiMessagePopup(std::string_view dialogName, std::string_view message, bool keep,
                      const DevTime* pClock = nullptr);
    ~VLGuiMessagePopup() override;

    bool isClosed() const;
    // What closed it: a button's code or a timeout's result; -1 while it never closed.
    int result() const { return result_; }

    void setText(std::string_view message);

    // Closes with the result after the dialog's "timeout" seconds.
    void closeAfterTimeout(int result);
    void closeAfterDelay(double seconds, int result);
    bool hasTimeout() const;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    // A button of the popup was clicked.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMessagePopup& popup);

private:
    friend class VLGuiPopupTimeout;

    // The result set, the listeners told, then a popup not kept hands itself to the deferred
    // deletion (once).
    void close(int result);

    std::unique_ptr<VLGuiMessagePopupImpl> pImpl_;
    int result_ = -1;
};
