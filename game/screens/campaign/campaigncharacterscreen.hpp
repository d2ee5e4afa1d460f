#pragma once
// VLGuiCampaignCharacterScreen: the campaign's character screen. For now only its process-wide
// transfer-pending flag, false at program start: when set, the screen counts the experience pot's
// transfer the next time it opens.

class VLGuiCampaignCharacterScreen
{
public:
    static bool transferPending();
    static void setTransferPending(bool pending);
};
