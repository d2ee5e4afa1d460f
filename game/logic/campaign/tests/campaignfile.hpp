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
} // namespace camptest
