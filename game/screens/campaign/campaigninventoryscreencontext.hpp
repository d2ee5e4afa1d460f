#pragma once
// VLGuiCampaignInventoryScreenContext: the campaign's inventory screen between battles, over the
// campaign it owns. Exits of the screen: Realm (0) to the realm map with the campaign; the
// navigation list (1) to the character screen with the campaign and the party member shown, which
// comes back selected.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiCampaignInventoryScreen;
class VLLogCharacterData;

class VLGuiCampaignInventoryScreenContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign; the last member with a slot is selected.
    explicit VLGuiCampaignInventoryScreenContext(VLGuiCampaign* pCampaign);
    // The party member is selected when it has a slot (null: as above).
    VLGuiCampaignInventoryScreenContext(VLGuiCampaign* pCampaign, VLLogCharacterData* pPartyMember);
    ~VLGuiCampaignInventoryScreenContext() override;

    string name() const override { return "VLGuiCampaignInventoryScreenContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    const VLGuiCampaignInventoryScreen* inventoryScreen() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignInventoryScreenContext& context);

protected:
    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    VLLogCharacterData* pPartyMember_ = nullptr;
};
