// A new campaign read from its campaign file: the demo's, and one of faults whose lines are
// reported with their line and skipped; the battle of the current region set up from it.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "system/metafile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
VLLogCharacterLabel label(const char* name, const char* className)
{
    return VLLogCharacterLabel(string(name), string(className));
}

// The spell books are compared through their persisted form. The inner scope destroys the
// persistence stream before the text is taken, so whatever it writes up to its end is included.
std::string bytesOf(const VLLogPortmanteau& portmanteau)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << portmanteau;
    }
    return target.str();
}

// The spell book that a character of the portmanteau data of that name starts with.
std::string portmanteauOf(const char* name)
{
    // The probe has the same label every time, so two results differ only through the named
    // portmanteau data.
    return bytesOf(VLLogCharacterData(label("probe", "wizard_law"), name).portmanteau());
}

// Runs the callable and returns what it wrote to stderr meanwhile. Google Test allows one stderr
// capture at a time, so calls must not be nested.
template <class Run>
std::string reported(Run run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}
} // namespace

// Reads the demo campaign with stderr captured, then checks the cast, score sheet and realms, the
// game data for the battle, and last the printed form.
TEST(VLGuiCampaign, ANewCampaignReadsTheDemoCampaignFileAndPreparesTheMeadowsBattle)
{
    screentest::runScreen([](ScreenApp&) {
        std::unique_ptr<VLGuiCampaign> pCampaign;
        // The pointer is declared outside the captured run so that the campaign lives on for the
        // checks below; reset takes ownership of the plain pointer that newCampaign returns.
        const std::string messages = reported([&] { pCampaign.reset(VLGuiCampaign::newCampaign()); });
        EXPECT_EQ(messages, "");
        VLGuiCampaign& campaign = *pCampaign;

        VLLogCastOfCharacters& cast = campaign.castOfCharacters();
        // An assertion that ends the test here, since the lines below use the player's character.
        ASSERT_TRUE(cast.hasPcCharacter());
        EXPECT_EQ(cast.pcCharacter().label(), label("hero", "wizard_law"));
        EXPECT_EQ(bytesOf(cast.pcCharacter().portmanteau()), portmanteauOf("start"));
        ASSERT_TRUE(campaign.hasScoreSheet());
        EXPECT_EQ(campaign.scoreSheet()->raceOfName(string("hero")), 1);
        EXPECT_EQ(campaign.experiencePot().points(), 0);
        ASSERT_NE(campaign.campaignState(), nullptr);
        ASSERT_NE(campaign.realms(), nullptr);
        EXPECT_EQ(campaign.campaignState()->currentRealm(), string("greenvale"));
        EXPECT_TRUE(campaign.realms()->hasRealm(string("greenvale")));
        // The campaign's variables and the state's are found by name while it lives.
        EXPECT_NE(SimManager::instance().variable(VLGuiCampaign::wantsAutoSaveVariable()), nullptr);
        // This variable belongs to the campaign state, the one above to the campaign.
        EXPECT_NE(SimManager::instance().variable(string("current_region_portal")), nullptr);

        // The game data is filled by this call, so the paths below mean nothing unless it
        // succeeds.
        ASSERT_TRUE(campaign.prepareRegionGameData(1));
        const VLLogGameData& data = campaign.gameData();
        EXPECT_EQ(data.planetPath(), SysPathName("models/planets/greenvale/greenvale.psf"));
        EXPECT_EQ(data.environmentPath(), SysPathName("data/environments/greenvale.env"));
        EXPECT_EQ(data.scenarioPath(), SysPathName("data/scenarios/greenvale/sp_greenvale.scn"));
        EXPECT_EQ(data.conditionsPath(), SysPathName("data/scenarios/greenvale/sp_greenvale.act"));
        EXPECT_EQ(data.gameType(), VLLogGameType::SINGLE_PLAYER_GAME);
        EXPECT_EQ(data.entryPortalName(), string("gate_south"));

        // The state and the realms are printed on their own first, and their texts go into the
        // expected one. The test thus pins the frame, the 76 stars and dashes and the order of the
        // parts, not the wording of the parts.
        std::ostringstream print, state, realms;
        print << campaign;
        state << *campaign.campaignState();
        realms << *campaign.realms();
        const std::string stars(76, '*');
        EXPECT_EQ(print.str(), "\n" + stars + "\nVLGuiCampaign...\n\n" + state.str() + "\n\n" + std::string(76, '-') +
                                   "\n\n" + realms.str() + "\n\n" + stars + "\n");
    });
}

// Checks a faulty file from two sides: the exact messages, and what the campaign holds afterwards.
TEST(VLGuiCampaign, ACampaignFileOfFaultsReportsEachBadLineAndReadsTheRest)
{
    screentest::runScreen([](ScreenApp&) {
        std::unique_ptr<VLGuiCampaign> pCampaign;
        const std::string messages =
            reported([&] { pCampaign.reset(VLGuiCampaign::fromFile(SysPathName("data/campaigns/broken.dat"))); });
        // The path as the tokeniser names it; every bad line once, nothing more.
        const std::string file = "data\\campaigns\\broken.dat";
        EXPECT_EQ(messages, file + "(4): 'party_member' before 'pc_character'\n" +
                                file + "(6): 'pc_character' already defined\n" +
                                file + "(7): Unknown token '{'\n" +
                                file + "(12): 'additionalxps' needs a decimal integer\n" +
                                file + "(13): 'additionalxps' needs a decimal integer\n" +
                                file + "(14): 4 items expected\n");

        VLGuiCampaign& campaign = *pCampaign;
        VLLogCastOfCharacters& cast = campaign.castOfCharacters();
        ASSERT_TRUE(cast.hasPcCharacter());
        EXPECT_EQ(cast.pcCharacter().label(), label("hero", "wizard_law"));
        // The refused characters must leave no trace, neither in the cast here nor on the score
        // sheet below.
        EXPECT_FALSE(cast.contains(label("rival", "wizard_law")));
        EXPECT_FALSE(cast.contains(label("outrider", "wizard_law")));
        // A label is a name together with a class, so two squires of different classes stand side
        // by side in the cast.
        ASSERT_TRUE(cast.contains(label("squire", "wizard_law")));
        ASSERT_TRUE(cast.contains(label("squire", "wizard_chaos")));
        EXPECT_EQ(bytesOf(cast.find(label("squire", "wizard_law")).portmanteau()), portmanteauOf("default"));
        EXPECT_EQ(bytesOf(cast.find(label("squire", "wizard_chaos")).portmanteau()), portmanteauOf("warden"));
        // Guards the two checks above: if both books had the same bytes, those checks would pass
        // even with the books swapped.
        EXPECT_NE(portmanteauOf("warden"), portmanteauOf("default"));

        const VLLogScoreSheet& sheet = *campaign.scoreSheet();
        EXPECT_EQ(sheet.raceOfName(string("hero")), 1);
        EXPECT_EQ(sheet.raceOfName(string("squire")), 1) << "a recorded name keeps its first race";
        EXPECT_FALSE(sheet.hasRaceOfName(string("rival")));
        EXPECT_FALSE(sheet.hasRaceOfName(string("outrider")));
        // Asked in both directions, because a disposition is looked up from one name towards
        // another.
        EXPECT_EQ(sheet.disposition(string("squire"), string("hero")), Disposition::PARTY_MEMBER);
        EXPECT_EQ(sheet.disposition(string("hero"), string("squire")), Disposition::PARTY_MEMBER);

        EXPECT_EQ(campaign.experiencePot().points(), 150);
        // This file gives the campaign neither state nor realms; preparing a battle must then
        // answer false instead of using the null pointers.
        EXPECT_EQ(campaign.campaignState(), nullptr);
        EXPECT_EQ(campaign.realms(), nullptr);
        EXPECT_FALSE(campaign.prepareRegionGameData(1));
    });
}

// Goes through three campaigns in a row on disk: none at all, one whose scenario is unknown, and
// the same one with its state moved to a region that does not exist.
TEST(VLGuiCampaign, ACampaignFileOnDiskOutsideTheArchive)
{
    screentest::runScreen([](ScreenApp&) {
        // The file written further down exists on disk only, so the archive stays off until the
        // end of the test.
        SysMetaFile::setUseMetaFile(false);
        // A missing file: an empty campaign, without a message.
        std::unique_ptr<VLGuiCampaign> pCampaign;
        EXPECT_EQ(reported([&] { pCampaign.reset(VLGuiCampaign::fromFile(SysPathName("data/none.dat"))); }), "");
        EXPECT_FALSE(pCampaign->castOfCharacters().hasPcCharacter());
        EXPECT_FALSE(pCampaign->hasScoreSheet());
        EXPECT_EQ(pCampaign->campaignState(), nullptr);
        // Its print: without state and realms only the frame.
        std::ostringstream print;
        // With neither part present the line of dashes goes too, leaving the title between two
        // rows of stars.
        print << *pCampaign;
        const std::string stars(76, '*');
        EXPECT_EQ(print.str(), "\n" + stars + "\nVLGuiCampaign...\n\n" + stars + "\n");

        // A region whose scenario the data base does not hold sets up no battle.
        std::ofstream("elsewhere.dat")
            << "pc_character hero race_1 wizard_law\n"
               "variables\n{\ncurrent_realm vale\ncurrent_realm_portal_or_region field\n"
               "current_region_portal gate\nhas_portmanteau 0\ncampaign_complete 0\n}\n"
               "realms\n{\nrealm vale\n{\ndisplay_string_id IDS_REALM_GREENVALE\n"
               "models_bin_file models/greenvale.lod\nplanet_psf_file models/planets/greenvale/greenvale.psf\n"
               "region field\n{\nscenario sp_nowhere\nvisible true\nlocked false\n"
               "display_string_id IDS_REGION_MEADOW\ndescription_string_id IDS_REGION_MEADOW_D\n"
               "region_portal gate\n{\ntrigger_distance 2\n}\n}\n}\n}\n";
        // The file was written under a lower-case name and is asked for in capitals, so reading it
        // also shows that the case of the path does not matter.
        const std::string read =
            reported([&] { pCampaign.reset(VLGuiCampaign::fromFile(SysPathName("ELSEWHERE.DAT"))); });
        EXPECT_EQ(read, "");
        ASSERT_TRUE(pCampaign->castOfCharacters().hasPcCharacter());
        ASSERT_NE(pCampaign->realms(), nullptr);
        // The state fits the realms at this point, so the refusal below is down to the scenario
        // and not to the region.
        ASSERT_TRUE(pCampaign->campaignState()->isValid(*pCampaign->realms()));
        // A marker: both refused calls below must leave the game data as it was, and a changed
        // name would show that one wrote to it before giving up.
        pCampaign->gameData().setEntryPortalName(string("untouched"));
        std::ostringstream errors;
        // User errors go to the local stream for the length of the call. It is taken out again
        // straight afterwards, because the shared object would otherwise keep a pointer to a
        // stream that dies with this block.
        BaseUserError::instance().setStream(&errors);
        EXPECT_FALSE(pCampaign->prepareRegionGameData(1));
        BaseUserError::instance().setStream(nullptr);
        // Looks for the scenario's name alone, so the rest of the message may change; the full
        // text is shown on failure.
        EXPECT_NE(errors.str().find("sp_nowhere"), std::string::npos) << errors.str();
        EXPECT_EQ(pCampaign->gameData().entryPortalName(), string("untouched"));

        // Nor does a state that stands in no region of the realms.
        pCampaign->campaignState()->currentRealmPortalOrRegion(string("nowhere"));
        // Emptied so that the next search cannot match the message of the first refusal.
        errors.str("");
        BaseUserError::instance().setStream(&errors);
        // The realm still exists but its one region is called field, so the name nowhere matches
        // nothing and the call fails before any battle is set up.
        EXPECT_FALSE(pCampaign->prepareRegionGameData(1));
        BaseUserError::instance().setStream(nullptr);
        EXPECT_NE(errors.str().find("in a region"), std::string::npos) << errors.str();
        EXPECT_EQ(pCampaign->gameData().entryPortalName(), string("untouched"));
        SysMetaFile::setUseMetaFile(true);
    });
}
