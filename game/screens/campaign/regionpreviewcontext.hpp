#pragma once
// VLGuiRegionPreviewContext: what the two region screens' contexts share. The context owns the
// preview screen, which holds the campaign while it is shown; createNextContext takes the campaign
// back from the screen before deleting it, and the next context is built from it.

#include "game/screens/frontend/menucontext.hpp"

#include <memory>
#include <string_view>

class VLGuiCampaign;
class VLGuiRegionPreviewScreen;

class VLGuiRegionPreviewContext : public VLGuiMenuContext
{
public:
    ~VLGuiRegionPreviewContext() override;

    // Null once createNextContext has deleted it.
    const VLGuiRegionPreviewScreen* previewScreen() const;

protected:
    // The screen of the dialog, given the campaign.
    VLGuiRegionPreviewContext(std::string_view dialogName, VLGuiCampaign* pCampaign);

    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    // Set once the screen has given it back.
    std::unique_ptr<VLGuiCampaign>& campaign() { return pCampaign_; }

private:
    explicit VLGuiRegionPreviewContext(VLGuiRegionPreviewScreen* pPreview);

    VLGuiRegionPreviewScreen* pPreview_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
