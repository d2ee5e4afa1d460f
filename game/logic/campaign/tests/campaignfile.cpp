/*
 * Splits a campaign text into its top-level blocks, and passes a world and a state through one
 * persisted record in memory. readCampaignText picks a reader by the first token of the line it
 * stands on. savedRecord and loadRecord wrap the two pointers in a Record; both must be given the
 * same stateFirst, since the flag itself is not written to the bytes.
 */
#include "game/logic/campaign/tests/campaignfile.hpp"

#include "utility/tokeniserparser.hpp"

#include "persistence/persistence.hpp"

#include <sstream>

namespace camptest
{
namespace
{
struct Record
{
    VLLogWorldOfRealms* pWorld = nullptr;
    VLLogCampaignState* pState = nullptr;
    bool stateFirst = false;

    static const char* perClassName() { return "CampaignRecord"; }
    friend void perWrite(PerOstream& out, const Record& record)
    {
        if (record.stateFirst)
            out << static_cast<const VLLogCampaignState*>(record.pState);
        out << static_cast<const VLLogWorldOfRealms*>(record.pWorld);
        if (!record.stateFirst)
            out << static_cast<const VLLogCampaignState*>(record.pState);
    }
    friend void perRead(PerIstream& in, Record& record)
    {
        if (record.stateFirst)
            perReadOwnedPointer(in, record.pState);
        perReadOwnedPointer(in, record.pWorld);
        if (!record.stateFirst)
            perReadOwnedPointer(in, record.pState);
    }
};

template <class T>
void readBlock(UtlLineTokeniser& tokeniser, std::unique_ptr<T>& object, const char* keyword)
{
    // Refusing leaves the tokeniser at the keyword, so the caller's loop goes on with '{' and the
    // block's lines as if they stood at the top level.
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

namespace camptest
{
std::string savedRecord(const VLLogWorldOfRealms* pWorld, const VLLogCampaignState* pState, bool stateFirst)
{
    std::ostringstream target(std::ios::binary);
    {
        // The scope destroys the stream before the bytes are taken, so nothing it writes on
        // closing can be missed.
        PerOstream out(target);
        // The casts only suit Record's pointers, which are not const because reading fills them;
        // perWrite puts the const back.
        out << Record{const_cast<VLLogWorldOfRealms*>(pWorld), const_cast<VLLogCampaignState*>(pState), stateFirst};
    }
    return target.str();
}

std::string loadRecord(const std::string& bytes, CampaignFile* pFile, bool stateFirst)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    Record record;
    record.stateFirst = stateFirst;
    in >> record;
    // The file takes ownership before the failure check, so that the resets below delete whatever
    // a broken read had already made.
    pFile->world.reset(record.pWorld);
    pFile->state.reset(record.pState);
    if (!in.failed())
        return std::string();
    pFile->world.reset();
    pFile->state.reset();
    return in.errorText();
}
} // namespace camptest
