#pragma once
// The campaign file's top level as the campaign object reads it, for the tests and the fuzz
// harness: a lower-case tokeniser over the text, a campaign state on the "variables" line and a
// world of realms on the "realms" line (a second one of either is refused with "'KEYWORD' already
// defined" and its lines read as the file's), the character and experience lines passed over,
// any other first token "Unknown token 'TOKEN'".

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "utility/linetokeniser.hpp"

#include <memory>
#include <string>

namespace camptest
{
struct CampaignFile
{
    std::unique_ptr<VLLogCampaignState> state;
    std::unique_ptr<VLLogWorldOfRealms> world;
};

CampaignFile readCampaignText(const std::string& text,
                              UtlLineTokeniser::CaseMode caseMode = UtlLineTokeniser::CONVERT_TO_LOWER_CASE);

// The campaign record's share as one persisted item: the world of realms, then the campaign
// state, each through a pointer (none allowed); with stateFirst the other way round.
std::string savedRecord(const VLLogWorldOfRealms* pWorld, const VLLogCampaignState* pState, bool stateFirst = false);
// Reads such an item into the file's objects; the stream's error text, empty when it read cleanly.
// What a failed read made is deleted.
std::string loadRecord(const std::string& bytes, CampaignFile* pFile, bool stateFirst = false);
} // namespace camptest
