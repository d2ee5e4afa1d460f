#pragma once
// VLGuiAnimatedPushButton: the game's push button. Its look is the model of a dialog item, with
// an optional caption from a second item ("AttachedTextItemTag"), both hanging under a bare frame
// entity at the button item's placement. Each change of state plays the model's animation of the
// state shown and switches the caption to the state's font, the first that holds winning:
// disabled (On_Disable, "Font_On_Disable"), pressed by key or pointer (On_Execute,
// "Font_On_Execute"), focused (On_Focus, "Font_On_Focus"), else On_Idle ("Font_On_Idle"). A
// caption item without one of the four fonts keeps its own font for that state.
//
// The pointer entering the button gives it the focus. A click tells every listener once, in the
// order they were added; a listener may delete the button (its dialog closing) while it is told.
//
// Properties of the button item, each acting on presence: "Is_Default_Button" (its value is not
// read: even "0" makes the default), "Start_With_Focus", "Repeat_On_Hold"; "Keyboard_Shortcut"
// translator command (a translator the keyboard file lacks, or fewer than two values, set no
// shortcut); "Button_Press_Sound" (the click and the execute sound); the item's gain-focus sound.
//
// While a tooltip provider is current, a button asked for its tooltip asks the provider for one
// beside its frame entity and hands it out; the tooltip tells the button when it is deleted.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/tooltipowner.hpp"

#include "gui/pushbutton.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class GuiCompoundKeyHandler;
class MexTransform2d;
class MexVec3;
class RenBoundingVolume;
class RenTexture;
class VLGuiAnimatedPushButtonImpl;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiScaffoldRootBase;
class VLGuiToolTip;
class W4dEntity;

class VLGuiAnimatedPushButton : public GuiPushButton, public VLGuiNotifyingWidget, public VLGuiToolTipOwner
{
public:
    // The item of the tag, on the scaffold's navigator.
    VLGuiAnimatedPushButton(const VLGuiDialogData& dialog, std::string_view tag, VLGuiDialogScaffold& scaffold);
    // The same, a part of the compound handler.
    VLGuiAnimatedPushButton(const VLGuiDialogData& dialog, std::string_view tag, VLGuiDialogScaffold& scaffold,
                            GuiCompoundKeyHandler* pParent);
    // Without an item (a slider's nudge buttons): the model at the placement, depth and scale, a
    // part of the compound handler; no caption, sound, shortcut or other property.
    VLGuiAnimatedPushButton(std::string_view model, const MexTransform2d& placement, float depth,
                            const MexVec3& scale, VLGuiDialogScaffold& scaffold, GuiCompoundKeyHandler* pParent);
    // A tooltip still out forgets its owner; then the picking, the caption and the frame entity
    // with the model go.
    ~VLGuiAnimatedPushButton() override;

    string name() const override { return "VLGuiAnimatedPushButton"; }

    // Only for a button with a caption.
    void setText(std::string_view text);
    bool hasText() const;

    // Every material texture of the model and its links whose name begins with the prefix (any
    // case) becomes the texture; true when any did.
    bool replaceTexture(std::string_view prefix, const RenTexture& texture);
    // Ownership passes: the model's composite volume, else its visual's volume, else deleted.
    void setBoundingVolume(RenBoundingVolume* pVolume);

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    W4dEntity& frameEntity() const;
    VLGuiDialogArt& art() const;
    // Null without a caption.
    VLGuiDialogText* caption() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiAnimatedPushButton& button);

protected:
    void cursorTargetDisabledStateChanged(bool disabled) override;
    void pressed() override;
    void released() override;
    void buttonCursorEntered() override;
    void clicked() override;
    void buttonGainedFocus() override;
    void buttonLostFocus() override;

private:
    void readProperties(const VLGuiDialogData& dialog, std::string_view tag, VLGuiDialogScaffold& scaffold);
    void attachText(const VLGuiDialogItemData& captionItem, const VLGuiScaffoldRootBase& root);
    void updateState();

    std::unique_ptr<VLGuiAnimatedPushButtonImpl> pImpl_;
};
