#pragma once
// VLGuiCampaign: what a single-player game carries from battle to battle, and the saved games that
// belong to it: its save descriptor (the save it was loaded from or last written to), its retry
// descriptor (the retry save taken before its battle; empty with the retry flag set at first) and
// a spare descriptor (the save descriptor as it was when the last retry point was written).
//
// Destroying a campaign deletes the retry save its retry descriptor names, when that is set and its
// file exists; `descriptor` takes the retry descriptor out first where the retry save must live on.
//
// So far the campaign holds the descriptors and no battle. Its records (game data, cast, score
// sheet, experience pot, realms, campaign state, variables), its battle and their persistence join
// it with the code that reads and writes them: its body then holds them before the battle flag.
//
// Persistent under "VLGuiCampaign" through a pointer; the body is the battle-in-progress flag (one
// raw bool). The saved-game store writes the descriptors beside it, in the save file's header.

#include "game/screens/frontend/campaigndescriptor.hpp"

#include "persistence/persistence.hpp"

#include <iosfwd>

class VLGuiCampaign
{
public:
    VLGuiCampaign();
    // The descriptors alone; reading gives the rest.
    explicit VLGuiCampaign(PerConstructor);
    ~VLGuiCampaign();

    VLGuiCampaign(const VLGuiCampaign&) = delete;
    VLGuiCampaign& operator=(const VLGuiCampaign&) = delete;

    VLGuiCampaignDescriptor& saveDescriptor();
    const VLGuiCampaignDescriptor& saveDescriptor() const;
    VLGuiCampaignDescriptor& retryDescriptor();
    const VLGuiCampaignDescriptor& retryDescriptor() const;
    VLGuiCampaignDescriptor& spareDescriptor();
    const VLGuiCampaignDescriptor& spareDescriptor() const;

    // Hands the retry descriptor over and leaves an empty one (flag clear) in its place, so that
    // destroying the campaign afterwards keeps that retry save.
    VLGuiCampaignDescriptor descriptor();

    // Whether a battle exists; none does until the campaign holds its battle.
    bool hasIngame() const;

    static const char* perClassName() { return "VLGuiCampaign"; }
    friend void perWrite(PerOstream& out, const VLGuiCampaign& campaign);
    friend void perRead(PerIstream& in, VLGuiCampaign& campaign);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaign& campaign);

private:
    VLGuiCampaignDescriptor saveDescriptor_;
    VLGuiCampaignDescriptor retryDescriptor_;
    VLGuiCampaignDescriptor spareDescriptor_;
};
