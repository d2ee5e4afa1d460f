#pragma once
// VLGuiLoadingScreenPlayerSlot: one player's place on the multiplayer loading screen, the dialog
// item "Loading_Screen_PlayerSlot<index>". Its properties "Name_Text_Data", "Portrait_Data" and
// "Status_Text_Data" name the items of the name text, the portrait with its race ring, and the
// status text; the widgets are built on the first show. A slot whose item or named items are
// missing is reported once and shows nothing.

#include "containers/string.hpp"

#include <cstdint>
#include <memory>

class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiMultiplayerPlayerData;
class VLGuiPortraitModel;
class VLGuiRingModel;

class VLGuiLoadingScreenPlayerSlot
{
public:
    VLGuiLoadingScreenPlayerSlot(const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold, int index);
    ~VLGuiLoadingScreenPlayerSlot();
    VLGuiLoadingScreenPlayerSlot(const VLGuiLoadingScreenPlayerSlot&) = delete;
    VLGuiLoadingScreenPlayerSlot& operator=(const VLGuiLoadingScreenPlayerSlot&) = delete;

    // The player's race and name, the wizard's portrait (seen once the player has loaded) in its
    // race ring, and the player's progress.
    void show(const VLGuiMultiplayerPlayerData& record);
    // Texts empty, portrait and ring hidden.
    void clear();

    bool isShowing() const { return showing_; }
    // 0 when none is shown.
    std::uint32_t playerId() const { return playerId_; }
    bool isBuilt() const { return pName_ != nullptr; }
    // Empty before the first show.
    string nameText() const;
    string statusText() const;
    bool portraitVisible() const;
    bool ringVisible() const;

private:
    bool build();

    const VLGuiDialogData* pDialog_;
    VLGuiDialogScaffold* pScaffold_;
    int index_;
    bool failed_ = false;
    bool showing_ = false;
    std::uint32_t playerId_ = 0;
    VLGuiDialogText* pName_ = nullptr;
    VLGuiDialogText* pStatus_ = nullptr;
    std::unique_ptr<VLGuiPortraitModel> pPortrait_;
    std::unique_ptr<VLGuiRingModel> pRing_;
};
