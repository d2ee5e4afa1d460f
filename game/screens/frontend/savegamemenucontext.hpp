#pragma once
// VLGuiSaveGameMenuContext: the context of the save game menu, opened from a single-player escape
// menu with the campaign. Saved or cancelled, the campaign goes back to the escape menu it came
// from: the quick battle's when the quick-battle flag is set, else the campaign's.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiSaveGameMenu;

class VLGuiSaveGameMenuContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    VLGuiSaveGameMenuContext(bool quickBattle, VLGuiCampaign* pCampaign);
    ~VLGuiSaveGameMenuContext() override;

    string name() const override { return "VLGuiSaveGameMenuContext"; }

    // Null once createNextContext has deleted it.
    const VLGuiSaveGameMenu* menu() const;
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSaveGameMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    bool quickBattle_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
