/*
 * Checks that the campaign state's position and flags follow simulation variables that scripts can
 * reach by name. The tests read the demo's text or a short one of their own, change the state
 * through its setters or through the one SimManager, and ask it again, giving it the world read
 * from the same text where a position has to be resolved. Missing, ranged and repeated entries are
 * covered by altering the text before it is read.
 */
#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/tests/campaignfixture.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "base/usererror.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include <regex>
#include <set>
#include <sstream>

using camptest::readCampaignText;

namespace
{
class CampaignState : public camptest::CampaignTest
{
protected:
    // Cuts out the matching line with the blanks before it, putting one newline for the two around
    // it, so the lines below move up by one. The argument becomes part of a regular expression, so
    // characters special to one would need escaping. A text without the line comes back unchanged.
    static std::string demoWithout(const std::string& line)
    {
        const std::string text = demoCampaignText();
        return std::regex_replace(text, std::regex("\\n *" + line + "\\n"), "\n");
    }
};
} // namespace

TEST_F(CampaignState, TheDemoStateStandsAtAPortalOfARegionOfGreenvale)
{
    camptest::CampaignFile file = readCampaignText(demoCampaignText());
    ASSERT_TRUE(file.state && file.world);
    VLLogCampaignState& state = *file.state;
    const VLLogWorldOfRealms& world = *file.world;
    EXPECT_FALSE(state.isCampaignComplete());
    EXPECT_TRUE(state.hasPortmanteau());
    EXPECT_EQ(state.currentRealm(), "greenvale");
    EXPECT_EQ(state.currentRealmPortalOrRegion(), "meadow");
    EXPECT_EQ(state.currentRegionPortal(), "gate_south");
    ASSERT_TRUE(state.isValid(world));
    EXPECT_TRUE(state.isInRegion(world));
    EXPECT_FALSE(state.isAtRealmPortal(world));
    // Addresses are compared, because the state must hand out the world's own objects and not
    // copies.
    EXPECT_EQ(&state.currentRealm(world), &world.realm("greenvale"));
    EXPECT_EQ(&state.currentRegion(world), &world.realm("greenvale").region("meadow"));

    std::ostringstream print;
    print << state;
    EXPECT_EQ(print.str(), "VLLogCampaignState...\ncampaign_complete 0\ncurrent_realm greenvale\n"
                           "current_realm_portal_or_region meadow\ncurrent_region_portal gate_south\n"
                           "has_portmanteau 1\n");
}

TEST_F(CampaignState, ValidOnlyAtARealmPortalOrAtAPortalOfARegionOfTheCurrentRealm)
{
    camptest::CampaignFile file = readCampaignText(demoCampaignText());
    VLLogCampaignState& state = *file.state;
    const VLLogWorldOfRealms& world = *file.world;
    struct Case
    {
        const char* realm;
        const char* place;
        const char* regionPortal;
        bool valid;
        bool atRealmPortal;
    };
    // A region needs one of its own portals: meadow with gate_ridge fails, though ridge with
    // gate_ridge holds. At a realm portal the region portal's name is ignored, so pass with
    // nowhere is valid. These names go in through the setters and not through the lower-casing
    // tokeniser, so Greenvale keeps its capital and matches no realm.
    const Case cases[] = {
        {"greenvale", "meadow", "gate_north", true, false},
        {"greenvale", "meadow", "", false, false},
        {"greenvale", "meadow", "gate_ridge", false, false},
        {"greenvale", "ridge", "gate_ridge", true, false},
        {"greenvale", "pass", "", true, true},
        {"greenvale", "pass", "nowhere", true, true},
        {"greenvale", "nowhere", "gate_south", false, false},
        {"Greenvale", "meadow", "gate_south", false, false},
        {"frostmark", "gate", "", false, false},
        {"12abc", "meadow", "gate_south", false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.realm) + " " + test.place + " " + test.regionPortal);
        state.currentRealm(test.realm);
        state.currentRealmPortalOrRegion(test.place);
        state.currentRegionPortal(test.regionPortal);
        ASSERT_EQ(state.isValid(world), test.valid);
        // An invalid position may name a realm or place that does not exist, so the lookups below
        // are made for valid ones only.
        if (!test.valid)
            continue;
        EXPECT_EQ(state.isAtRealmPortal(world), test.atRealmPortal);
        EXPECT_EQ(state.isInRegion(world), !test.atRealmPortal);
        if (test.atRealmPortal)
            EXPECT_EQ(state.currentRealmPortal(world).name(), test.place);
        else
            EXPECT_EQ(state.currentRegion(world).name(), test.place);
    }
    // The loop leaves the last row's realm in the variable, so the row with 12abc must stay last.
    EXPECT_EQ(SimManager::instance().variable("current_realm")->value(), 12) << "the text's leading number";
    EXPECT_EQ(state.currentRealm(), "12abc");
}

TEST_F(CampaignState, ScriptsReadAndChangeTheStateByName)
{
    const camptest::CampaignFile file = readCampaignText(demoCampaignText());
    SimManager& manager = SimManager::instance();
    manager.variable("campaign_complete")->value(1);
    EXPECT_TRUE(file.state->isCampaignComplete());
    manager.variable("has_portmanteau")->value(0);
    EXPECT_FALSE(file.state->hasPortmanteau());
    manager.variable("current_realm_portal_or_region")->value(string("pass"));
    // Only the place was changed. The region portal's variable still says gate_south, which does
    // not matter at a realm portal.
    EXPECT_TRUE(file.state->isAtRealmPortal(*file.world));
}

TEST_F(CampaignState, AVariableTheBlockLacksIsAUserErrorAndTakenAsZero)
{
    BaseUserError& errors = BaseUserError::instance();
    std::ostringstream log;
    errors.setStream(&log);
    // The error object is shared, so earlier tests may have raised its count; only the difference
    // is checked.
    const std::uint32_t before = errors.recoverableErrorCount();
    const camptest::CampaignFile file = readCampaignText(demoWithout("has_portmanteau 1"));
    // The log is local and the error object outlives it, so the stream is taken away before a
    // later error could be written to a dead one.
    errors.setStream(nullptr);
    EXPECT_EQ(errors.recoverableErrorCount(), before + 1);
    EXPECT_NE(log.str().find("has_portmanteau"), std::string::npos) << log.str();
    // The number depends on where the block stands in the demo file, so lines added or removed
    // above it change it.
    EXPECT_NE(log.str().find("campaign.dat line 12"), std::string::npos) << log.str();
    EXPECT_FALSE(file.state->hasPortmanteau());
    EXPECT_EQ(SimManager::instance().variable("has_portmanteau")->stringValue(), "0");
    EXPECT_TRUE(file.state->isValid(*file.world));

    const camptest::CampaignFile noRealm = readCampaignText(demoWithout("current_realm greenvale"));
    // The missing realm reads as the text 0, which names no realm, so the position is no longer
    // valid. Without has_portmanteau it stayed valid above.
    EXPECT_EQ(noRealm.state->currentRealm(), "0");
    EXPECT_FALSE(noRealm.state->isValid(*noRealm.world));
}

TEST_F(CampaignState, FurtherVariablesAreKeptAndABoundedOneIsDrawnBelowItsTop)
{
    std::set<std::int32_t> drawn;
    // Each pass reads the text anew and draws current_realm from 3 to 6. If the four are equally
    // likely, sixty draws miss a given one with a chance of 0.75 to the power 60, about 3 in 100
    // million, so the checks on both ends hardly ever fail by bad luck.
    for (int i = 0; i < 60; ++i)
    {
        const camptest::CampaignFile file = readCampaignText("variables\n{\ncampaign_complete\ncurrent_realm 3 7\n"
                                                             "current_realm_portal_or_region\ncurrent_region_portal\n"
                                                             "has_portmanteau\nbonus yes\n}\n");
        const std::int32_t value = SimManager::instance().variable("current_realm")->value();
        EXPECT_EQ(file.state->currentRealm(), std::to_string(value));
        drawn.insert(value);
        EXPECT_EQ(SimManager::instance().variable("bonus")->stringValue(), "yes");
    }
    // The set is ordered, so its first and last elements are the lowest and highest numbers drawn.
    EXPECT_EQ(*drawn.begin(), 3);
    EXPECT_EQ(*drawn.rbegin(), 6) << "the top is excluded";
}

TEST_F(CampaignState, ASecondBlockOfAKindIsRefusedAndItsLinesReadAsTheFilesOwn)
{
    camptest::CampaignFile file;
    const std::string messages = reported([&] {
        file = readCampaignText(demoCampaignText() + "variables\n{\nhas_portmanteau 0\n}\n");
    });
    EXPECT_NE(messages.find("'variables' already defined"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Unknown token '{'"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Unknown token 'has_portmanteau'"), std::string::npos) << messages;
    // The second block said 0, so a true answer shows that the first block's 1 was kept.
    EXPECT_TRUE(file.state->hasPortmanteau());
}
