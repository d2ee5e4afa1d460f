#pragma once
// VLGuiCampaignCharacterScreenContext: the campaign's character screen between battles, over the
// campaign it owns. Exits of the screen: Realm (0) to the realm map with the campaign; Inventory
// (1) to the inventory screen with the campaign and the party member it remembered.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiCampaignCharacterScreen;
class VLLogCharacterData;

class VLGuiCampaignCharacterScreenContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignCharacterScreenContext(VLGuiCampaign* pCampaign);
    // Back from the inventory screen: the member it showed is remembered (none for null).
    VLGuiCampaignCharacterScreenContext(VLGuiCampaign* pCampaign, VLLogCharacterData* pPartyMember);
    ~VLGuiCampaignCharacterScreenContext() override;

    string name() const override { return "VLGuiCampaignCharacterScreenContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    VLGuiCampaignCharacterScreen* characterScreen() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignCharacterScreenContext& context);

protected:
    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    VLLogCharacterData* pPartyMember_ = nullptr;
};
