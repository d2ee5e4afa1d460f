#pragma once
// VLGuiCampaignInventoryScreen: the inventories between the battles of a campaign, on the dialog
// "Campaign_Inventory_With_Party_Screen" when the campaign has a party, else on
// "Campaign_Inventory_Screen". The player character's objects lie on the player shelf; with a
// party, the selected member's on the party shelf, and up to three members stand in slots (slot 3
// the first, slot 2 the second, slot 1 the third; a lone member on "Party_Portrait"), each with
// its portrait button and ring, its name and its inventory button, which shows open for the
// selected member. Objects are dragged ("CharacterInventory" command 1 picks up, 2 drops) from
// shelf to shelf, onto a character's portrait or name, or into the bin.
//
// A lone member cannot be switched away from: its slot's buttons and name are disabled, its
// inventory button open. Switching members writes the party shelf back into the member it
// showed first. The selected member is the one handed in, else the last one with a slot: a
// party of more than three shows the first three only.
//
// Exits, each after both shelves were written back into their characters: 0 "Realm_Button";
// 1 the navigation list (to the character screen).

#include "game/screens/campaign/partyportrait.hpp"
#include "game/screens/core/keylistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class VLGuiCampaign;
class VLGuiCharacterDropTarget;
class VLGuiCharacterInventoryDropCoordinator;
class VLGuiInventoryObjectBin;
class VLGuiInventoryObjectShelf;
class VLGuiListBox;
class VLGuiOpenCloseButton;
class VLLogCharacterData;

class VLGuiCampaignInventoryScreen : public VLGuiMenuScreen, public VLGuiKeyListener
{
public:
    enum ExitCode
    {
        REALM_MAP = 0,
        CHARACTER_SCREEN = 1
    };
    static constexpr std::uint32_t DROP_TAG = 77;

    // A party member's slot: its widgets, and the member (null for a slot the party leaves
    // empty).
    struct Slot
    {
        VLLogCharacterData* pMember = nullptr;
        VLGuiAnimatedPushButton* pPortrait = nullptr;
        std::unique_ptr<VLGuiRingModel> pRing;
        std::unique_ptr<VLGuiListBox> pName;
        std::unique_ptr<VLGuiOpenCloseButton> pInventory;
        std::unique_ptr<VLGuiCharacterDropTarget> pDropTarget;
        string portraitTexture;
    };

    // Neither is owned; a party member handed in is selected when it has a slot.
    explicit VLGuiCampaignInventoryScreen(VLGuiCampaign& campaign, VLLogCharacterData* pPartyMember = nullptr);
    ~VLGuiCampaignInventoryScreen() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;

    // Null without a party.
    VLLogCharacterData* selectedPartyMember() const { return pSelected_; }
    const std::vector<VLLogCharacterData*>& party() const { return party_; }
    const string& dialogName() const { return dialogName_; }
    VLGuiAnimatedPushButton& realmButton() const { return *pRealm_; }
    VLGuiListBox& navigationList() const { return *pNavigation_; }
    VLGuiInventoryObjectShelf& playerShelf() const { return *pPlayerShelf_; }
    // Null without a party.
    VLGuiInventoryObjectShelf* partyShelf() const { return pPartyShelf_.get(); }
    // Slots 1 to 3 at indexes 0 to 2.
    const Slot& slot(int number) const { return slots_[std::size_t(number - 1)]; }
    const VLGuiHeroPortrait& portrait() const { return hero_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignInventoryScreen& screen);

private:
    void buildPartyPart(VLLogCharacterData* pPartyMember);
    void buildSlot(int number, VLLogCharacterData& member);
    void selectMember(VLLogCharacterData& member, bool selectName);
    Slot* slotOf(const VLLogCharacterData& member);
    void leave(int exitCode);

    VLGuiCampaign* pCampaign_;
    std::vector<VLLogCharacterData*> party_;
    string dialogName_;
    VLLogCharacterData* pSelected_ = nullptr;
    VLGuiAnimatedPushButton* pRealm_ = nullptr;
    VLGuiHeroPortrait hero_;
    std::unique_ptr<VLGuiListBox> pNavigation_;
    std::unique_ptr<VLGuiCharacterInventoryDropCoordinator> pCoordinator_;
    std::unique_ptr<VLGuiInventoryObjectShelf> pPlayerShelf_;
    std::unique_ptr<VLGuiInventoryObjectShelf> pPartyShelf_;
    std::unique_ptr<VLGuiCharacterDropTarget> pPlayerDropTarget_;
    std::unique_ptr<VLGuiInventoryObjectBin> pBin_;
    std::array<Slot, 3> slots_;
};
