#include "game/screens/core/campaign.hpp"

#include "game/screens/frontend/savedgamestore.hpp"

#include "base/debugprint.hpp"
#include "base/tasks/progresstracker.hpp"

#include <chrono>
#include <ostream>

VLGuiCampaign::VLGuiCampaign()
{
    retryDescriptor_.setRetry(true);
}

VLGuiCampaign::VLGuiCampaign(PerConstructor) {}

VLGuiCampaign::~VLGuiCampaign()
{
    if (retryDescriptor_.timePoint().isSet() && retryDescriptor_.fileExists())
        VLGuiSavedGameStore::instance().deleteRetry(retryDescriptor_.timePoint());
}

VLGuiCampaignDescriptor& VLGuiCampaign::saveDescriptor()
{
    return saveDescriptor_;
}

const VLGuiCampaignDescriptor& VLGuiCampaign::saveDescriptor() const
{
    return saveDescriptor_;
}

VLGuiCampaignDescriptor& VLGuiCampaign::retryDescriptor()
{
    return retryDescriptor_;
}

const VLGuiCampaignDescriptor& VLGuiCampaign::retryDescriptor() const
{
    return retryDescriptor_;
}

VLGuiCampaignDescriptor& VLGuiCampaign::spareDescriptor()
{
    return spareDescriptor_;
}

const VLGuiCampaignDescriptor& VLGuiCampaign::spareDescriptor() const
{
    return spareDescriptor_;
}

VLGuiCampaignDescriptor VLGuiCampaign::descriptor()
{
    VLGuiCampaignDescriptor taken = retryDescriptor_;
    retryDescriptor_ = VLGuiCampaignDescriptor();
    return taken;
}

bool VLGuiCampaign::hasIngame() const
{
    return false;
}

void perWrite(PerOstream& out, const VLGuiCampaign& campaign)
{
    perWriteRaw(out, campaign.hasIngame());
}

void perRead(PerIstream& in, VLGuiCampaign&)
{
    // The body up to the battle flag is one step of the load in progress, when one is tracked.
    const bool tracked = BaseProgressTracker::hasCurrent();
    if (tracked)
        BaseProgressTracker::current().startTask();
    const auto start = std::chrono::steady_clock::now();
    bool battleInProgress = false;
    perReadRaw(in, battleInProgress);
    if (tracked)
        BaseProgressTracker::current().finishTask(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!in.failed() && battleInProgress)
        in.fail("campaign: a saved battle cannot be read back by this campaign");
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaign& campaign)
{
    baseWriteDebugStart(out, "VLGuiCampaign", &campaign);
    out << "save " << campaign.saveDescriptor_ << "retry " << campaign.retryDescriptor_ << "spare "
        << campaign.spareDescriptor_;
    baseWriteDebugEnd(out, "VLGuiCampaign", &campaign);
    return out;
}
