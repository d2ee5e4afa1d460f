#pragma once
// VLGuiCampaignCharacterScreen: the player character between the battles of a campaign, on the
// dialog "Campaign_Character_Screen": the portrait in its race ring, the class's name, the
// campaign's experience points, and three statistic bars (maximum hit points, maximum mana,
// control limit) on which the player spends them from the campaign's pot.
//
// While a transfer is pending (a new campaign, a battle won) the points are counted up on
// screen from 0 to the pot's total, one step of "XPSTransferredPerInterval" points every
// "UpdateInterval" seconds of real time from the screen's start, the last step shorter in
// proportion, the "TransferSound" every "IntervalsPerTransferSound" steps from the first (never
// at 0 points); the item "Experience_Points_Transfer" gives the four. The counting reads the pot
// afresh at every step, so that a step bought meanwhile lowers its end. A property missing or
// unreadable, or no points per interval, ends the counting at its first step with the pot's
// points, and a warning. Without a pending transfer the pot's points show at once.
//
// The pending transfer is one flag of the process; the counting's end and the destruction of a
// screen clear it.
//
// Exits: 0 "Realm_Button"; 1 "Inventory_Button", to the inventory screen, which hands in the
// party member it showed and gets it back.

#include "game/screens/campaign/partyportrait.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include "gui/updateresponder.hpp"
#include "simulation/timesources.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiCampaign;
class VLGuiStatisticSpenderValue;
class VLLogCharacterData;

class VLGuiCampaignCharacterScreen : public VLGuiMenuScreen, public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        REALM_MAP = 0,
        INVENTORY = 1
    };

    static constexpr std::string_view DIALOG = "Campaign_Character_Screen";

    // Neither is owned; the party member is remembered for the inventory screen. A test may name
    // a dialog of its own.
    explicit VLGuiCampaignCharacterScreen(VLGuiCampaign& campaign, VLLogCharacterData* pPartyMember = nullptr,
                                          std::string_view dialogName = DIALOG);
    ~VLGuiCampaignCharacterScreen() override;

    static bool transferPending();
    static void setTransferPending(bool pending);

    string name() const override { return "VLGuiCampaignCharacterScreen"; }
    void update() override;
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Null when none was handed in.
    VLLogCharacterData* rememberedPartyMember() const { return pPartyMember_; }
    int pointsShown() const { return pointsShown_; }
    // The counting's stopwatch, started when the screen was built.
    const PhysTimer& timer() const { return timer_; }
    const string& experienceText() const;
    const string& wizardNameText() const;
    VLGuiAnimatedPushButton& realmButton() const { return *pRealm_; }
    VLGuiAnimatedPushButton& inventoryButton() const { return *pInventory_; }
    const VLGuiHeroPortrait& portrait() const { return hero_; }
    VLGuiStatisticSpenderValue& health() const { return *pHealth_; }
    VLGuiStatisticSpenderValue& mana() const { return *pMana_; }
    VLGuiStatisticSpenderValue& controlLimit() const { return *pControlLimit_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignCharacterScreen& screen);

private:
    void readTransfer();
    std::unique_ptr<VLGuiStatisticSpenderValue> makeBar(std::string_view tag, std::int32_t statistic);
    void showPoints(int points);
    bool isModel(const VLGuiNotifyingWidget* pWidget) const;
    double elapsed() const;

    VLGuiCampaign* pCampaign_;
    VLLogCharacterData* pPartyMember_;
    PhysTimer timer_;
    double updateInterval_ = 0.0;
    double nextUpdate_ = 0.0;
    std::int32_t pointsPerInterval_ = 0;
    std::int32_t intervalsPerSound_ = 0;
    std::int32_t soundCounter_ = 0;
    int pointsShown_ = 0;
    string transferSound_;
    // False when a transfer property is missing or unreadable, or no points come per interval.
    bool transferUsable_ = false;
    VLGuiAnimatedPushButton* pRealm_ = nullptr;
    VLGuiAnimatedPushButton* pInventory_ = nullptr;
    VLGuiDialogText* pExperience_ = nullptr;
    VLGuiHeroPortrait hero_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pHealth_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pMana_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pControlLimit_;
};
