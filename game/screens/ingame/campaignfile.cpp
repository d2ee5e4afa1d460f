// The campaign file: a new campaign's characters, experience, state and realms; and the set-up of
// the battle of the current region.

#include "game/screens/core/campaign.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/impl/campaignimpl.hpp"
#include "game/screens/core/scenariodata.hpp"

#include "game/data/race.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"

#include "base/usererror.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>

namespace
{
// The tokeniser turns the file into lower case before the comparison, so these keywords must stay
// in lower case to match.
const char* const pcCharacterKeyword = "pc_character";
const char* const partyMemberKeyword = "party_member";
const char* const additionalXpsKeyword = "additionalxps";

// The parser is made just to carry the message: the text goes into its error stream, and
// reportError then gets the tokeniser that stands at the line concerned.
void reportLine(UtlLineTokeniser& tokeniser, const std::string& text)
{
    UtlTokeniserParser parser;
    parser.errorStream() << text;
    parser.reportError(tokeniser);
}

void reportAlreadyDefined(UtlLineTokeniser& tokeniser, const char* keyword)
{
    reportLine(tokeniser, std::string("'") + keyword + "' already defined");
}

// A block object made from the tokeniser, which its reader leaves on the block's last line; a
// second block of the kind is refused before any of its lines is read.
template <class T>
void readBlock(UtlLineTokeniser& tokeniser, std::unique_ptr<T>& object, const char* keyword)
{
    // A refused block has only its keyword line used up. The lines after it go back to the main
    // loop, which judges each as a line of its own.
    if (object)
        reportAlreadyDefined(tokeniser, keyword);
    else
        object = std::make_unique<T>(tokeniser);
}
} // namespace

// The delegated constructor has finished before the file is read, so pImpl_ can be used, and an
// exception from the read still runs the destructor.
VLGuiCampaign::VLGuiCampaign(const SysPathName& campaignFile) : VLGuiCampaign()
{
    readCampaignFile(campaignFile);
}

VLGuiCampaign* VLGuiCampaign::newCampaign()
{
    return fromFile(SysPathName("Data/Campaign.dat"));
}

// The caller owns the campaign returned.
VLGuiCampaign* VLGuiCampaign::fromFile(const SysPathName& campaignFile)
{
    return new VLGuiCampaign(campaignFile);
}

// Outside the archive a missing file is not reported: the campaign stays as the default
// constructor left it.
void VLGuiCampaign::readCampaignFile(const SysPathName& campaignFile)
{
    // The archive is read without an existence test: a missing entry is the archive's concern.
    if (!SysMetaFile::useMetaFile() && !campaignFile.existsAsFile())
        return;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(campaignFile);
    UtlLineTokeniser tokeniser(*pStream, campaignFile, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    VLGuiCampaignImpl& impl = *pImpl_;
    // A block reader stops on the last line of its block, so the step of this loop moves on to the
    // first line after it.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const string& first = tokeniser.tokens()[0];
        if (first == VLLogCampaignState::variablesKeyword())
            readBlock(tokeniser, impl.pCampaignState, VLLogCampaignState::variablesKeyword());
        else if (first == VLLogWorldOfRealms::campaignKeyword())
            readBlock(tokeniser, impl.pRealms, VLLogWorldOfRealms::campaignKeyword());
        else if (first == pcCharacterKeyword)
            readCharacter(tokeniser, true);
        else if (first == additionalXpsKeyword)
        {
            // "additionalxps 250" adds 250 to the pot. Unlike a block, the line may occur again,
            // and its points are then added as well.
            std::int32_t points = 0;
            if (tokeniser.tokens().size() < 2 || !utlStringToLong(tokeniser.tokens()[1].view(), &points, 10))
                reportLine(tokeniser, std::string("'") + additionalXpsKeyword + "' needs a decimal integer");
            else
                impl.pExperiencePot->add(points);
        }
        else if (first == partyMemberKeyword)
            readCharacter(tokeniser, false);
        else
            reportLine(tokeniser, "Unknown token '" + std::string(first.view()) + "'");
        // A block can end with the file. Leaving here keeps the loop's step from asking a finished
        // tokeniser for another line.
        if (tokeniser.finished())
            break;
    }
}

// Reads one line of four or five tokens: the keyword, the name, the race, the second part of the
// label and an optional portmanteau, "default" when left out. The player character's line has to
// come before those of the party members.
void VLGuiCampaign::readCharacter(UtlLineTokeniser& tokeniser, bool playerCharacter)
{
    VLGuiCampaignImpl& impl = *pImpl_;
    VLLogCastOfCharacters& cast = *impl.pCast;
    if (playerCharacter && cast.hasPcCharacter())
    {
        reportAlreadyDefined(tokeniser, pcCharacterKeyword);
        return;
    }
    UtlTokeniserParser parser;
    if (!parser.checkItemCount(tokeniser, 4, 5))
        return;
    // The dispositions of a party member are toward the player character.
    if (!playerCharacter && !cast.hasPcCharacter())
    {
        reportLine(tokeniser, std::string("'") + partyMemberKeyword + "' before '" + pcCharacterKeyword + "'");
        return;
    }
    const auto& tokens = tokeniser.tokens();
    const string& name = tokens[1];
    const VLLogCharacterLabel label(name, tokens[3]);
    const std::string_view portmanteau = tokens.size() == 5 ? tokens[4].view() : std::string_view("default");
    cast.add(new VLLogCharacterData(label, portmanteau));
    // The player character is marked by label, once the character with that label is in the cast;
    // the party members' branch below reads it back from there.
    if (playerCharacter)
        cast.setPcCharacter(label);

    if (!impl.pScoreSheet)
        impl.pScoreSheet = std::make_unique<VLLogScoreSheet>();
    VLLogScoreSheet& sheet = *impl.pScoreSheet;
    // The first race recorded for a name stands: a later line with the same name adds its
    // character but leaves the race alone.
    if (!sheet.hasRaceOfName(name))
        sheet.setRaceOfName(name, raceFromName(tokens[2].view()));
    if (!playerCharacter)
    {
        const string& pcName = cast.pcCharacter().label().name;
        // A disposition runs from one name to another, so both directions are set. Nothing is set
        // here between two party members.
        sheet.setDisposition(name, pcName, Disposition::PARTY_MEMBER);
        sheet.setDisposition(pcName, name, Disposition::PARTY_MEMBER);
    }
}

// The game data are set as the last step, after all the checks, so a false return leaves the
// campaign's earlier game data untouched.
bool VLGuiCampaign::prepareRegionGameData(std::size_t variantIndex)
{
    const VLGuiCampaignImpl& impl = *pImpl_;
    if (!impl.pCampaignState || !impl.pRealms)
        return false;
    // The state is checked against the realms first; the region is asked for only when that holds,
    // and currentRegion below relies on both answers.
    if (!impl.pCampaignState->isValid(*impl.pRealms) || !impl.pCampaignState->isInRegion(*impl.pRealms))
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The campaign does not stand in a region of its realms" << std::endl;
        return false;
    }
    const string& scenarioName = impl.pCampaignState->currentRegion(*impl.pRealms).scenario();
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    // The scenario is looked up by name before it is fetched, so that a region naming an unknown
    // one ends in a warning that gives both names.
    if (!dataBase.findSinglePlayerScenario(scenarioName.view()))
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "No single-player scenario '" << scenarioName << "' for the region '"
                        << impl.pCampaignState->currentRealmPortalOrRegion() << "'" << std::endl;
        return false;
    }
    const VLGuiScenarioData& scenario = dataBase.singlePlayerScenario(scenarioName.view());
    VLLogGameData data;
    data.setPlanetPath(scenario.planetFile());
    data.setEnvironmentPath(scenario.environmentFile());
    // The two file lists are tested separately, as their lengths may differ. With two scenario
    // files and one conditions file, index 1 sets the scenario path and leaves the conditions path
    // as VLLogGameData made it.
    if (variantIndex < scenario.scnFileCount())
        data.setScenarioPath(scenario.scnFile(variantIndex));
    if (variantIndex < scenario.conditionsFileCount())
        data.setConditionsPath(scenario.conditionsFile(variantIndex));
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    data.setEntryPortalName(impl.pCampaignState->currentRegionPortal());
    setGameData(data);
    return true;
}
