#pragma once
// VLGuiQBSPPlayerSlot: one player slot of the quick battle options screen, a group of 3D buttons
// over the player selection model: the wizard's portrait (a click steps to the next wizard, with
// Shift to the one before), the race ring (the next race), the previous and next wizard buttons
// (acting when pressed), an optional lock button that closes the slot, and the name line "<wizard>
// (<slot label>)". Any button of a locked slot opens it, taking the next free wizard and race; a
// slot that finds either missing locks again. When another slot takes its wizard or race, the slot
// steps on to the next free one, or locks.
//
// The slot's dialog item names the items of its parts: "PortraitButtonItemTag",
// "RingButtonItemTag", "LockButtonItemTag" (optional), "DecMeshButtonItemTag",
// "IncMeshButtonItemTag" and "NameTextItemTag". A button item's "TextureOverrideKey" names the
// texture of its model that the slot replaces, and "Box3DSideLength" gives it a cube about its
// origin for the pointer; the name item gives "MaxLengthBeforeTruncation" and "TruncatedStringEnd"
// (a string name). The textures shared by every slot come once per run from the dialog's item
// "PlayerSlotTextures": "BlankPortraitTexture", "NoRaceRingTexture", "Race1RingTexture" to
// "Race8RingTexture", "LockLockedTexture" and "LockUnlockedTexture".
//
// The slot owns its buttons and deletes them before the scaffold goes; its name text belongs to
// the scaffold's root.

#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiAnimatedPushButton;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiQBSPPlayerSelectionBase;

class VLGuiQBSPPlayerSlot : public VLGuiWidgetListener
{
public:
    VLGuiQBSPPlayerSlot(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold,
                        VLGuiQBSPPlayerSelectionBase& model, int slotIndex, bool steal);
    // Leaves the model and the buttons, then deletes them.
    ~VLGuiQBSPPlayerSlot() override;
    VLGuiQBSPPlayerSlot(const VLGuiQBSPPlayerSlot&) = delete;
    VLGuiQBSPPlayerSlot& operator=(const VLGuiQBSPPlayerSlot&) = delete;

    // The label becomes the string's text; the name line is drawn again.
    void setLabel(std::uint32_t stringId);
    int slotIndex() const { return slotIndex_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // The textures shown (names without extension) and the name line.
    const string& portraitKey() const { return portraitKey_; }
    const string& ringKey() const { return ringKey_; }
    // Empty without a lock button.
    const string& lockKey() const { return lockKey_; }
    const string& nameText() const { return name_; }

    VLGuiAnimatedPushButton& portraitButton() const { return *pPortrait_; }
    VLGuiAnimatedPushButton& ringButton() const { return *pRing_; }
    // Null without one.
    VLGuiAnimatedPushButton* lockButton() const { return pLock_.get(); }
    VLGuiAnimatedPushButton& previousButton() const { return *pPrevious_; }
    VLGuiAnimatedPushButton& nextButton() const { return *pNext_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPlayerSlot& slot);

private:
    std::unique_ptr<VLGuiAnimatedPushButton> makeButton(std::string_view tag, string* pKey);
    bool isOwnButton(const VLGuiNotifyingWidget* pWidget) const;
    bool isLocked() const;
    void lock();

    void redrawAll();
    void redrawPortrait();
    void redrawRing();
    void redrawLock();
    void redrawName();

    const VLGuiDialogData& dialog_;
    VLGuiDialogScaffold& scaffold_;
    VLGuiQBSPPlayerSelectionBase& model_;
    int slotIndex_;
    bool steal_;
    std::unique_ptr<VLGuiAnimatedPushButton> pPortrait_;
    std::unique_ptr<VLGuiAnimatedPushButton> pRing_;
    std::unique_ptr<VLGuiAnimatedPushButton> pLock_;
    std::unique_ptr<VLGuiAnimatedPushButton> pPrevious_;
    std::unique_ptr<VLGuiAnimatedPushButton> pNext_;
    string portraitKey_;
    string ringKey_;
    string lockKey_;
    VLGuiDialogText* pNameText_ = nullptr;
    string label_;
    double maxNameWidth_ = 0.0;
    string nameEnd_;
    string name_;
};
