#include "game/logic/campaign/tests/campaignfile.hpp"

#include "utility/tokeniserparser.hpp"

#include <sstream>

namespace camptest
{
namespace
{
template <class T>
void readBlock(UtlLineTokeniser& tokeniser, std::unique_ptr<T>& object, const char* keyword)
{
    if (object)
    {
        UtlTokeniserParser parser;
        parser.errorStream() << "'" << keyword << "' already defined";
        parser.reportError(tokeniser);
        return;
    }
    object = std::make_unique<T>(tokeniser);
}
} // namespace

CampaignFile readCampaignText(const std::string& text, UtlLineTokeniser::CaseMode caseMode)
{
    CampaignFile file;
    std::istringstream stream(text);
    UtlLineTokeniser tokeniser(stream, SysPathName("data/campaign.dat"), caseMode);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const string& first = tokeniser.tokens()[0];
        if (first == VLLogCampaignState::variablesKeyword())
            readBlock(tokeniser, file.state, VLLogCampaignState::variablesKeyword());
        else if (first == VLLogWorldOfRealms::campaignKeyword())
            readBlock(tokeniser, file.world, VLLogWorldOfRealms::campaignKeyword());
        else if (first != "pc_character" && first != "additionalxps" && first != "party_member")
        {
            UtlTokeniserParser parser;
            parser.errorStream() << "Unknown token '" << first << "'";
            parser.reportError(tokeniser);
        }
    }
    return file;
}
} // namespace camptest
