// Fuzz harness of the campaign file reader: the input is a campaign file, read from disk in a copy
// of the demo's data (greenvale's realm files present) as a new campaign reads it. What was read
// must print, and a campaign standing in a region sets up that region's battle.

#include "game/screens/core/campaign.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <iostream>
#include <memory>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        fuzzsupport::copyDemoFolder("models/planets");
        fuzzsupport::copyDemoFolder("models/greenvale.mesh_set_low.bin");
        SysMetaFile::setUseMetaFile(false);
        // The reader's messages and the user-error log are not wanted here.
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        return true;
    }();
    (void)ready;
    const std::string name = fuzzsupport::writeInput("fuzz_campaign.dat", pData, size);
    const std::unique_ptr<VLGuiCampaign> pCampaign(VLGuiCampaign::fromFile(SysPathName(name)));
    std::ostringstream print;
    print << *pCampaign;
    const VLLogCampaignState* pState = pCampaign->campaignState();
    const VLLogWorldOfRealms* pRealms = pCampaign->realms();
    if (pState && pRealms && pState->isValid(*pRealms) && pState->isInRegion(*pRealms))
        (void)pCampaign->prepareRegionGameData(1);
    return 0;
}
