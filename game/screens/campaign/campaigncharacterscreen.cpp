#include "game/screens/campaign/campaigncharacterscreen.hpp"

namespace
{
bool& pendingFlag()
{
    static bool pending = false;
    return pending;
}
} // namespace

bool VLGuiCampaignCharacterScreen::transferPending()
{
    return pendingFlag();
}

void VLGuiCampaignCharacterScreen::setTransferPending(bool pending)
{
    pendingFlag() = pending;
}
