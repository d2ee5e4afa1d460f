#pragma once
// VLGuiQBMPPlayerSlot: one of the eight player slots of the multiplayer options menu. It shows the
// record it is given (the wizard's portrait, the race ring, the name in green when the player is
// ready or further, in red when not, with "Player" or "CPU") or an empty slot, and on the host
// whether the slot is locked. A click never changes the screen itself: it asks the store's message
// broker, and the slot shows the result when the options menu hands it the changed record.
//
// The host may step the wizard and race of its own player and of computer players, add a computer
// player to an empty slot (unlocking a locked one first), toggle an empty slot's lock, and lock
// an occupied slot, which removes that player. A client may change only its own player.
//
// A record read from the store is shown only within bounds: a race above 8, a wizard index the
// general data lack, a slot of 8 or more or a status above 5 shows as an empty slot. A peer's name
// is shown as plain text, cut to the slot's width.
//
// The slot's item names the items of its parts as the single-player slot's does; the lock button
// exists only on the host.

#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

class VLGuiAnimatedPushButton;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiMultiplayerDataStore;

class VLGuiQBMPPlayerSlot : public VLGuiWidgetListener
{
public:
    VLGuiQBMPPlayerSlot(int slotIndex, const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                        VLGuiDialogScaffold& scaffold, VLGuiMultiplayerDataStore& store);
    // Leaves the store and the buttons, then deletes the buttons.
    ~VLGuiQBMPPlayerSlot() override;
    VLGuiQBMPPlayerSlot(const VLGuiQBMPPlayerSlot&) = delete;
    VLGuiQBMPPlayerSlot& operator=(const VLGuiQBMPPlayerSlot&) = delete;

    // Whether a record of the store may be shown (the bounds above).
    static bool isShowable(const VLGuiMultiplayerPlayerData& record);

    // Shows the record (a copy is kept), or an empty slot for null or a record out of bounds.
    void setPlayer(const VLGuiMultiplayerPlayerData* pRecord);
    // Null for an empty slot.
    const VLGuiMultiplayerPlayerData* player() const { return record_ ? &*record_ : nullptr; }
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

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPPlayerSlot& slot);

private:
    void showPortrait();
    void showRing();
    void showLock();
    void showName();
    void showButtonStates();
    bool isLocal() const;

    int slotIndex_;
    const VLGuiDialogData& dialog_;
    VLGuiDialogScaffold& scaffold_;
    VLGuiMultiplayerDataStore& store_;
    bool host_;
    std::unique_ptr<VLGuiAnimatedPushButton> pPortrait_;
    std::unique_ptr<VLGuiAnimatedPushButton> pRing_;
    std::unique_ptr<VLGuiAnimatedPushButton> pLock_;
    std::unique_ptr<VLGuiAnimatedPushButton> pPrevious_;
    std::unique_ptr<VLGuiAnimatedPushButton> pNext_;
    string portraitKey_;
    string ringKey_;
    string lockKey_;
    VLGuiDialogText* pNameText_ = nullptr;
    double maxNameWidth_ = 0.0;
    string nameEnd_;
    string name_;
    std::optional<VLGuiMultiplayerPlayerData> record_;
};
