/*
 * Wraps the realm map screen in a context that owns the campaign. Construction saves if asked and
 * builds the map; update() steps it until it is finished; createNextContext() then destroys the
 * map and releases the campaign to the context that the exit code selects. The campaign therefore
 * has one owner at a time, and this object cannot show the map again after handing it on.
 */
#include "game/screens/campaign/realmmapcontext.hpp"

#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/campaignenterregionscreencontext.hpp"
#include "game/screens/campaign/realmmap.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "gui/resourcestring.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include <ostream>

VLGuiRealmMapContext::VLGuiRealmMapContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign)
{
    autoSave();
    pScreen_ = std::make_unique<VLGuiRealmMap>(*pCampaign_);
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.playMenuMusic();
}

VLGuiRealmMapContext::~VLGuiRealmMapContext() = default;

// To be checked before construction, which reaches through both pointers without testing them.
bool VLGuiRealmMapContext::canShow(const VLGuiCampaign& campaign)
{
    return campaign.campaignState() && campaign.realms();
}

void VLGuiRealmMapContext::autoSave()
{
    SimMetaVariable* pWanted = SimManager::instance().variable(VLGuiCampaign::wantsAutoSaveVariable());
    if (!pWanted || pWanted->value() == 0)
        return;
    // Cleared before anything is written, so one request gives one round of saves even when a
    // check below returns early.
    pWanted->value(0);
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    store.saveRetryPoint(*pCampaign_);

    const VLLogCampaignState& state = *pCampaign_->campaignState();
    const VLLogWorldOfRealms& world = *pCampaign_->realms();
    if (!state.isInRegion(world))
        return;
    const VLLogRegion& region = state.currentRegion(world);
    const VLGuiDataBase& data = VLGuiDataBase::instance();
    if (!data.findSinglePlayerScenario(region.scenario().view()))
        return;
    const VLGuiScenarioData& scenario = data.singlePlayerScenario(region.scenario().view());
    const GuiResourceString title(10552, GuiResourceString(scenario.displayStringId()).text());
    store.newSave(*pCampaign_, title.text());
}

void VLGuiRealmMapContext::update()
{
    if (finished_ || !pScreen_)
        return;
    // A map that finishes during its own update() is noticed here one call later.
    if (pScreen_->isFinished())
        finished_ = true;
    else
        pScreen_->update();
}

GuiContext* VLGuiRealmMapContext::createNextContext()
{
    if (!pScreen_)
        return nullptr;
    // Read before the map is destroyed. The map goes first because it refers to the campaign,
    // which may belong to another context a moment later.
    const int exitCode = pScreen_->exitCode();
    pScreen_.reset();
    switch (exitCode)
    {
    case VLGuiRealmMap::OPTIONS:
        return new VLGuiCampaignEscapeMenuContext(pCampaign_.release());
    case VLGuiRealmMap::CHARACTER:
        return new VLGuiCampaignCharacterScreenContext(pCampaign_.release());
    case VLGuiRealmMap::REALM_PORTAL:
        // The map has already written the destination into the campaign state, so the new context
        // opens on that realm.
        return new VLGuiRealmMapContext(pCampaign_.release());
    case VLGuiRealmMap::REGION:
        if (pCampaign_->campaignState()->hasPortmanteau())
            return new VLGuiSPPortmanteauContext(pCampaign_.release());
        return new VLGuiCampaignEnterRegionScreenContext(pCampaign_.release());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiRealmMapContext& context)
{
    out << "VLGuiRealmMapContext";
    if (context.screen())
        out << " " << *context.screen();
    return out;
}
