#pragma once
// VLGuiTextEntryPopup: what the set-up's small text popups share: a dialog on a scaffold of its
// own (on top of the scaffold stack, so that it alone takes input while it lives), its bevelled
// "Frame_Art", the label "Edit_Box_Static_Text", the one-line "Edit_Box" and the buttons
// "OK_Button" and "Cancel_Button". Cancel closes it with result 0; OK, or Return in the edit box,
// with result 1. Closing sets the closed flag and tells every listener, with the popup; the popup
// never deletes itself: its owner reads it and deletes it, also from inside the notification.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

class VLGuiAnimatedPushButton;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiEditBox;

class VLGuiTextEntryPopup : public VLGuiNotifyingWidget, public VLGuiWidgetListener
{
public:
    enum Result
    {
        CANCELLED = 0,
        ACCEPTED = 1
    };

    // Leaves the edit box and the buttons, then the scaffold goes with the frame and the texts.
    ~VLGuiTextEntryPopup() override;
    VLGuiTextEntryPopup(const VLGuiTextEntryPopup&) = delete;
    VLGuiTextEntryPopup& operator=(const VLGuiTextEntryPopup&) = delete;

    bool isClosed() const { return closed_; }
    // Meaningful once closed.
    int result() const { return result_; }
    // The edit box's text.
    const string& text() const;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }

protected:
    // The label shows the localised string; the edit box starts with the text, the caret at its end.
    VLGuiTextEntryPopup(std::string_view dialogName, std::uint32_t labelId, std::string_view text);

    const VLGuiDialogData& dialog() const { return *pDialog_; }
    VLGuiDialogText* addText(std::string_view tag, std::uint32_t stringId);
    // Before the listeners hear of an accepted result.
    virtual void accepted() {}

private:
    void close(int result);

    const VLGuiDialogData* pDialog_;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    std::unique_ptr<VLGuiAnimatedPushButton> pOkButton_;
    std::unique_ptr<VLGuiAnimatedPushButton> pCancelButton_;
    std::unique_ptr<VLGuiEditBox> pEditBox_;
    VLGuiNotifyingWidgetHelper listeners_;
    bool closed_ = false;
    int result_ = CANCELLED;
};
