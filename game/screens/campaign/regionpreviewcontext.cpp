/*
 * Lends the campaign to a preview screen and takes it back, so that it has one owner at a time.
 */
#include "game/screens/campaign/regionpreviewcontext.hpp"

#include "game/screens/campaign/regionpreviewscreen.hpp"
#include "game/screens/core/campaign.hpp"

VLGuiRegionPreviewContext::VLGuiRegionPreviewContext(std::string_view dialogName, VLGuiCampaign* pCampaign)
    : VLGuiRegionPreviewContext(new VLGuiRegionPreviewScreen(dialogName, std::unique_ptr<VLGuiCampaign>(pCampaign)))
{
}

// The base owns the screen; pPreview_ is a plain second pointer that keeps its derived type.
VLGuiRegionPreviewContext::VLGuiRegionPreviewContext(VLGuiRegionPreviewScreen* pPreview)
    : VLGuiMenuContext(std::unique_ptr<VLGuiMenuScreen>(pPreview)), pPreview_(pPreview)
{
}

VLGuiRegionPreviewContext::~VLGuiRegionPreviewContext() = default;

const VLGuiRegionPreviewScreen* VLGuiRegionPreviewContext::previewScreen() const
{
    // pPreview_ is not cleared when the screen is deleted, so the base's pointer decides.
    return screen() ? pPreview_ : nullptr;
}

void VLGuiRegionPreviewContext::takeFromScreen(const VLGuiMenuScreen&)
{
    pCampaign_.reset(pPreview_->takeCampaign());
}
