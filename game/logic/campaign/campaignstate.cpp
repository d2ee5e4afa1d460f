/*
 * Keeps the player's place on the campaign map in named script variables and answers questions
 * about it against a world of realms. The implementation is a variable holder with five direct
 * pointers into it, which bindVariables finds by name after the variables have been read, from
 * text or from a save. Accessors go straight through those pointers, so binding must come before
 * any other use. Lookups in the world start from the current realm, then use the second name as a
 * region or a realm portal.
 */
#include "game/logic/campaign/campaignstate.hpp"

#include "game/logic/campaign/impl/campaignstateimpl.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/dataerror.hpp"
#include "simulation/metavariable.hpp"
#include "utility/linetokeniser.hpp"

#include <cassert>
#include <ostream>
#include <string>

// Fills the five pointers, adding a variable with value 0 for a name that is missing, so the
// accessors need no null test. The holder must already have its variables, or existing names would
// count as missing.
void VLLogCampaignStateImpl::bindVariables(const UtlLineTokeniser* pTokeniser)
{
    const std::pair<const char*, SimMetaVariable**> bindings[] = {
        {"campaign_complete", &pCampaignComplete_},
        {"current_realm", &pCurrentRealm_},
        {"current_realm_portal_or_region", &pCurrentRealmPortalOrRegion_},
        {"current_region_portal", &pCurrentRegionPortal_},
        {"has_portmanteau", &pHasPortmanteau_},
    };
    for (const auto& [name, ppVariable] : bindings)
    {
        *ppVariable = variable(name);
        if (*ppVariable)
            continue;
        // Only a text source has a position to report; after loading a save the gap is filled
        // silently.
        if (pTokeniser)
            vlPhysReportDataError(*pTokeniser, std::string("the campaign's variables lack '") + name +
                                                   "'; it is taken as 0");
        *ppVariable = new SimMetaVariable(name, 0);
        add(*ppVariable);
    }
}

// The five pointers are not written; perRead finds them again by name.
void perWrite(PerOstream& out, const VLLogCampaignStateImpl& state)
{
    out << static_cast<const SimVariableHolder&>(state);
}

void perRead(PerIstream& in, VLLogCampaignStateImpl& state)
{
    in >> static_cast<SimVariableHolder&>(state);
    state.bindVariables(nullptr);
}

VLLogCampaignState::VLLogCampaignState(UtlLineTokeniser& tokeniser) : pImpl_(new VLLogCampaignStateImpl)
{
    readSimVariables(tokeniser, pImpl_);
    pImpl_->bindVariables(&tokeniser);
}

// The accessors must not be called until perRead has supplied the implementation.
VLLogCampaignState::VLLogCampaignState(PerConstructor) : pImpl_(nullptr) {}

VLLogCampaignState::~VLLogCampaignState()
{
    // Null when a state made for reading was never filled, which delete accepts.
    delete pImpl_;
}

const char* VLLogCampaignState::variablesKeyword()
{
    return "variables";
}

bool VLLogCampaignState::isCampaignComplete() const
{
    // Scripts may store any number here; all but 0 count as complete.
    return pImpl_->pCampaignComplete_->value() != 0;
}

bool VLLogCampaignState::hasPortmanteau() const
{
    return pImpl_->pHasPortmanteau_->value() != 0;
}

const string& VLLogCampaignState::currentRealm() const
{
    return pImpl_->pCurrentRealm_->stringValue();
}

void VLLogCampaignState::currentRealm(const string& name)
{
    pImpl_->pCurrentRealm_->value(name);
}

const string& VLLogCampaignState::currentRealmPortalOrRegion() const
{
    return pImpl_->pCurrentRealmPortalOrRegion_->stringValue();
}

void VLLogCampaignState::currentRealmPortalOrRegion(const string& name)
{
    pImpl_->pCurrentRealmPortalOrRegion_->value(name);
}

const string& VLLogCampaignState::currentRegionPortal() const
{
    return pImpl_->pCurrentRegionPortal_->stringValue();
}

void VLLogCampaignState::currentRegionPortal(const string& name)
{
    pImpl_->pCurrentRegionPortal_->value(name);
}

// Each name is checked before it is used for a lookup. At a realm portal the region portal's name
// is not looked at, so it may hold an old value.
bool VLLogCampaignState::isValid(const VLLogWorldOfRealms& world) const
{
    if (!world.hasRealm(currentRealm()))
        return false;
    const VLLogRealm& realm = world.realm(currentRealm());
    const string& place = currentRealmPortalOrRegion();
    if (realm.hasRealmPortal(place))
        return true;
    return realm.hasRegion(place) && realm.region(place).hasRegionPortal(currentRegionPortal());
}

bool VLLogCampaignState::isInRegion(const VLLogWorldOfRealms& world) const
{
    return currentRealm(world).hasRegion(currentRealmPortalOrRegion());
}

bool VLLogCampaignState::isAtRealmPortal(const VLLogWorldOfRealms& world) const
{
    return currentRealm(world).hasRealmPortal(currentRealmPortalOrRegion());
}

const VLLogRealm& VLLogCampaignState::currentRealm(const VLLogWorldOfRealms& world) const
{
    // Checked only in builds with assertions; the other lookups by world pass through here and
    // share this check.
    assert(isValid(world));
    return world.realm(currentRealm());
}

VLLogRealm& VLLogCampaignState::currentRealm(VLLogWorldOfRealms& world) const
{
    // The cast is sound because the caller's world is not const.
    return const_cast<VLLogRealm&>(currentRealm(static_cast<const VLLogWorldOfRealms&>(world)));
}

// A valid state is not enough: it may be at a realm portal, so ask isInRegion first.
const VLLogRegion& VLLogCampaignState::currentRegion(const VLLogWorldOfRealms& world) const
{
    return currentRealm(world).region(currentRealmPortalOrRegion());
}

VLLogRegion& VLLogCampaignState::currentRegion(VLLogWorldOfRealms& world) const
{
    return currentRealm(world).region(currentRealmPortalOrRegion());
}

const VLLogRealmPortal& VLLogCampaignState::currentRealmPortal(const VLLogWorldOfRealms& world) const
{
    return currentRealm(world).realmPortal(currentRealmPortalOrRegion());
}

VLLogRealmPortal& VLLogCampaignState::currentRealmPortal(VLLogWorldOfRealms& world) const
{
    return currentRealm(world).realmPortal(currentRealmPortalOrRegion());
}

void perWrite(PerOstream& out, const VLLogCampaignState& state)
{
    out << static_cast<const VLLogCampaignStateImpl*>(state.pImpl_);
}

void perRead(PerIstream& in, VLLogCampaignState& state)
{
    vlLogReadOwnedBody(in, state.pImpl_, "VLLogCampaignState: the state's contents are missing");
    // Reading the implementation normally binds it already. All five pointers are set together, so
    // testing one is enough.
    if (!state.pImpl_->pCurrentRealm_)
        state.pImpl_->bindVariables(nullptr);
}

std::ostream& operator<<(std::ostream& out, const VLLogCampaignState& state)
{
    out << "VLLogCampaignState..." << std::endl;
    state.pImpl_->print(out);
    return out;
}
