#pragma once
// The state of a campaign state (campaignstate.hpp): a variable holder of its own, and the five
// variables it means, bound by name after the block is read and after a load.
//
// Saved under "VLLogCampaignStateImpl": its holder in place ("SimVariableHolder").

#include "persistence/persistence.hpp"
#include "simulation/variableholder.hpp"

class SimMetaVariable;
class UtlLineTokeniser;

class VLLogCampaignStateImpl : public SimVariableHolder
{
public:
    VLLogCampaignStateImpl() = default;
    explicit VLLogCampaignStateImpl(PerConstructor) {}

    // Binds the five variables; a missing one is added with the value 0, reported as a user
    // error at the tokeniser's line when there is one.
    void bindVariables(const UtlLineTokeniser* pTokeniser);

    SimMetaVariable* pCampaignComplete_ = nullptr;
    SimMetaVariable* pCurrentRealm_ = nullptr;
    SimMetaVariable* pCurrentRealmPortalOrRegion_ = nullptr;
    SimMetaVariable* pCurrentRegionPortal_ = nullptr;
    SimMetaVariable* pHasPortmanteau_ = nullptr;

    static const char* perClassName() { return "VLLogCampaignStateImpl"; }
    friend void perWrite(PerOstream& out, const VLLogCampaignStateImpl& state);
    friend void perRead(PerIstream& in, VLLogCampaignStateImpl& state);
};
