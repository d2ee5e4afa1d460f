/*
 * Feeds small campaign texts through readCampaignText and compares the world that comes out with
 * what the text asked for. Most checks go two ways: through the realm, region and portal objects,
 * and through the simulation variables that share their state. Those variables are registered
 * while their world exists, so a test keeps its world in a local for as long as it looks them up.
 * Tests of bad input also catch the reported messages and check what was dropped, what was kept
 * and which variables were made on the way.
 */
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/regionportal.hpp"
#include "game/logic/campaign/tests/campaignfixture.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "game/data/stringidtable.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "system/metafile.hpp"

#include <filesystem>
#include <sstream>

using camptest::readCampaignText;

namespace
{
class WorldOfRealms : public camptest::CampaignTest
{
protected:
    static std::string printOf(const auto& object)
    {
        std::ostringstream out;
        out << object;
        return out.str();
    }

    // Gives null when no variable of that name is registered, which is how the tests tell whether
    // a region or portal got far enough to make its own.
    static SimMetaVariable* variable(const char* name) { return SimManager::instance().variable(name); }

    // The greenvale realm with the given regions and portals; null when it was dropped.
    static std::unique_ptr<VLLogWorldOfRealms> greenvaleWith(const std::string& children,
                                                             std::string* pReported = nullptr)
    {
        // Declared outside the lambda, because the lambda fills it while its messages are being
        // collected and the world is needed afterwards.
        camptest::CampaignFile file;
        const std::string text = realmsText(greenvaleText(children));
        const std::string messages = reported([&] { file = readCampaignText(text); });
        if (pReported)
            *pReported = messages;
        // The caller takes over the world and with it the lifetime of the realm variables: they go
        // when the returned pointer does.
        return std::move(file.world);
    }

    // A region block with its entries filled in. An empty description leaves out a mandatory
    // entry, and extra puts nested blocks such as region portals just before the closing brace.
    static std::string region(const char* name, const std::string& extra = "",
                              const char* description = "description_string_id IDS_REGION_MEADOW_D\n")
    {
        // Description and extra must each be empty or end in a newline, since the closing brace
        // follows directly and has to stand on its own line.
        return std::string("region ") + name +
               "\n{\nscenario sp_greenvale\nvisible true\nlocked false\ndisplay_string_id IDS_REGION_MEADOW\n" +
               description + extra + "}\n";
    }
};
} // namespace

TEST_F(WorldOfRealms, TheDemoMapHasItsRealmRegionsPortalsAndNineVariables)
{
    const camptest::CampaignFile file = readCampaignText(demoCampaignText());
    ASSERT_TRUE(file.world);
    const VLLogWorldOfRealms& world = *file.world;
    ASSERT_TRUE(world.hasRealm("greenvale"));
    EXPECT_FALSE(world.hasRealm("frostmark"));
    const VLLogRealm& greenvale = world.realm("greenvale");
    EXPECT_EQ(greenvale.displayStringId(), VLPhysStringIdTable::instance().id("IDS_REALM_GREENVALE"));
    // Pins the number as well: the line above alone would also pass if the table gave one and the
    // same id for every name.
    EXPECT_EQ(greenvale.displayStringId(), 1700);
    EXPECT_EQ(greenvale.modelsFile(), SysPathName("models/realms/greenvale_map.lod"));
    EXPECT_EQ(greenvale.planetFile(), SysPathName("models/planets/greenvale_map/greenvale_map.psf"));
    EXPECT_TRUE(greenvale.hasRegion("meadow") && greenvale.hasRegion("ridge"));
    EXPECT_TRUE(greenvale.hasRealmPortal("pass"));
    // Portals and regions are asked for separately here, while hasRealmPortalOrRegion on the next
    // line answers for both kinds.
    EXPECT_FALSE(greenvale.hasRegion("pass"));
    EXPECT_TRUE(greenvale.hasRealmPortalOrRegion("pass") && greenvale.hasRealmPortalOrRegion("ridge"));

    const VLLogRegion& meadow = greenvale.region("meadow");
    EXPECT_EQ(meadow.scenario(), "sp_greenvale");
    EXPECT_EQ(meadow.displayStringId(), 1701);
    EXPECT_EQ(meadow.descriptionStringId(), 1702);
    EXPECT_TRUE(meadow.isVisible() && meadow.isVisibleNow());
    EXPECT_FALSE(meadow.isLocked() || meadow.isComplete());
    EXPECT_FLOAT_EQ(meadow.regionPortal("gate_south").triggerDistance(), 2.5f);
    EXPECT_FLOAT_EQ(meadow.regionPortal("gate_north").triggerDistance(), 2.0f);
    EXPECT_FALSE(meadow.hasRegionPortal("gate_ridge"));

    const VLLogRealmPortal& pass = greenvale.realmPortal("pass");
    EXPECT_EQ(pass.destinationRealm(), "frostmark") << "read although no such realm exists";
    EXPECT_EQ(pass.destinationRealmPortal(), "gate");
    EXPECT_FLOAT_EQ(pass.triggerDistance(), 3.0f);

    // Two regions with four variables each and one realm portal with one make the nine. Values are
    // compared as text because the scenario entry holds a name while the flags hold 0 or 1.
    const std::pair<const char*, const char*> variables[] = {
        {"greenvale_meadow_scenario", "sp_greenvale"}, {"greenvale_meadow_visible", "1"},
        {"greenvale_meadow_locked", "0"},              {"greenvale_meadow_complete", "0"},
        {"greenvale_ridge_scenario", "sp_ridge"},      {"greenvale_ridge_visible", "1"},
        {"greenvale_ridge_locked", "1"},               {"greenvale_ridge_complete", "0"},
        {"greenvale_pass_visible", "1"},
    };
    for (const auto& [name, value] : variables)
    {
        // Must be fatal: the next line dereferences the variable.
        ASSERT_NE(variable(name), nullptr) << name;
        EXPECT_EQ(variable(name)->stringValue(), value) << name;
    }
    const std::string print = printOf(world);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the print begins with this text.
    EXPECT_EQ(print.rfind("VLLogWorldOfRealms...\n\nRealm Variables...\ngreenvale_meadow_scenario sp_greenvale\n", 0),
              0u)
        << print;
    // The variables are not printed by name: greenvale_meadow_scenario comes first although
    // greenvale_meadow_complete sorts before it, and the portal's variable comes last, right
    // before the realms.
    EXPECT_NE(print.find("greenvale_pass_visible 1\nRealms...\nVLLogRealm: name greenvale, display \""), std::string::npos)
        << print;
    EXPECT_NE(print.find("  VLLogRealmPortal: name pass"), std::string::npos) << print;
    EXPECT_NE(print.find("  VLLogRegion: name meadow, scenario sp_greenvale"), std::string::npos) << print;
    EXPECT_NE(print.find("    VLLogRegionPortal: name gate_north, trigger_distance 2\n"
                         "    VLLogRegionPortal: name gate_south, trigger_distance 2.5\n"),
              std::string::npos)
        << "portals in name order\n"
        << print;
}

// Visibility has two parts: the object's own flag, read by isVisible, and the variable a script
// can set. While the flag is off, isVisibleNow follows the variable; becomeVisible turns the flag
// on and writes 1 to the variable. The gap between the two lets a newly opened region be shown
// appearing.
TEST_F(WorldOfRealms, AHiddenRegionOrPortalThatWantsToBecomeVisibleShowsItAndThenBecomesVisible)
{
    camptest::CampaignFile file = readCampaignText(demoCampaignText());
    VLLogRealm& greenvale = file.world->realm("greenvale");
    VLLogRegion& ridge = greenvale.region("ridge");
    EXPECT_FALSE(ridge.isVisible());
    EXPECT_TRUE(ridge.isVisibleNow());
    EXPECT_TRUE(ridge.isLocked());
    EXPECT_NE(printOf(ridge).find("invisible (wants to become visible), locked, uncompleted\n"), std::string::npos)
        << printOf(ridge);
    ridge.becomeVisible();
    EXPECT_TRUE(ridge.isVisible());
    EXPECT_EQ(variable("greenvale_ridge_visible")->value(), 1);
    EXPECT_NE(printOf(ridge).find(", visible, locked"), std::string::npos) << printOf(ridge);

    VLLogRealmPortal& pass = greenvale.realmPortal("pass");
    EXPECT_EQ(printOf(pass), "VLLogRealmPortal: name pass, destination [frostmark, gate], trigger_distance 3, "
                             "invisible (wants to become visible)\n");
    // With the flag off, the variable alone decides: 0 means the portal wants to stay invisible, 1
    // that it wants to appear.
    variable("greenvale_pass_visible")->value(0);
    EXPECT_FALSE(pass.isVisibleNow());
    EXPECT_NE(printOf(pass).find("invisible (wants to remain invisible)"), std::string::npos);
    variable("greenvale_pass_visible")->value(1);
    EXPECT_TRUE(pass.isVisibleNow());
    EXPECT_FALSE(pass.isVisible()) << "the flag waits for becomeVisible";
    // Back to 0 first: with 1 already in place, the check below would pass even if becomeVisible
    // left the variable alone.
    variable("greenvale_pass_visible")->value(0);
    pass.becomeVisible();
    EXPECT_TRUE(pass.isVisible());
    EXPECT_EQ(variable("greenvale_pass_visible")->value(), 1) << "0 becomes 1";
    EXPECT_NE(printOf(pass).find("trigger_distance 3, visible\n"), std::string::npos);

    // Meadow's own flag is already on, so this shows that becomeVisible writes the variable even
    // when the flag has nothing to change.
    variable("greenvale_meadow_visible")->value(0);
    VLLogRegion& meadow = greenvale.region("meadow");
    meadow.becomeVisible();
    EXPECT_EQ(variable("greenvale_meadow_visible")->value(), 1);
}

// The region references are taken before the variables change, so the new answers show that a
// region looks at its variables on each call and keeps no copy from reading.
TEST_F(WorldOfRealms, ScriptsChangeTheRegionsThroughTheirVariables)
{
    const camptest::CampaignFile file = readCampaignText(demoCampaignText());
    const VLLogRegion& ridge = file.world->realm("greenvale").region("ridge");
    variable("greenvale_ridge_locked")->value(0);
    EXPECT_FALSE(ridge.isLocked());
    variable("greenvale_meadow_scenario")->value(string("sp_frostmark"));
    EXPECT_EQ(file.world->realm("greenvale").region("meadow").scenario(), "sp_frostmark");
    // Ridge keeps its own scenario: the change above reached only the region whose name the
    // variable carries.
    EXPECT_EQ(ridge.scenario(), "sp_ridge");
    variable("greenvale_ridge_complete")->value(1);
    EXPECT_TRUE(ridge.isComplete());
    EXPECT_NE(printOf(ridge).find(", unlocked, complete\n"), std::string::npos) << printOf(ridge);
}

// Each case puts one child block into the realm. A null variableMade marks the region portal
// cases, which look for portal p inside region r; otherwise the case is a realm portal called
// east, and the named variable must exist exactly when the portal was kept.
TEST_F(WorldOfRealms, ABadPortalOrRegionIsDroppedAndTheRestOfTheRealmRead)
{
    struct Case
    {
        const char* what;
        std::string children;
        bool kept;
        const char* variableMade;
    };
    // Left without its closing brace, so that a case can add the destination portal entry before
    // closing the block, or close it at once and lack that entry.
    const std::string portal = "realm_portal east\n{\ntrigger_distance 1\nvisible true\ndestination_realm a\n";
    // A trigger distance has to be above zero: 0.5 is kept, while 0, -1 and a missing entry drop
    // the portal. The keyword in capitals passes because the tokeniser lowers the text by default.
    const Case cases[] = {
        {"region portal of 0", region("r", "region_portal p\n{\ntrigger_distance 0\n}\n"), false, nullptr},
        {"region portal of 0.5", region("r", "region_portal p\n{\ntrigger_distance 0.5\n}\n"), true, nullptr},
        {"region portal of -1", region("r", "region_portal p\n{\ntrigger_distance -1\n}\n"), false, nullptr},
        {"region portal without a distance", region("r", "region_portal p\n{\n}\n"), false, nullptr},
        {"region portal in capitals", region("r", "REGION_PORTAL p\n{\ntrigger_distance 1\n}\n"), true, nullptr},
        {"realm portal", portal + "destination_realm_portal b\n}\n", true, "greenvale_east_visible"},
        {"realm portal of 0", "realm_portal east\n{\ntrigger_distance 0\nvisible true\ndestination_realm a\n"
                              "destination_realm_portal b\n}\n",
         false, "greenvale_east_visible"},
        {"realm portal without its destination portal", portal + "}\n", false, "greenvale_east_visible"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The world lives for one round only. Its variables go with it, so greenvale_east_visible
        // from the kept portal is gone before the next case expects it to be missing.
        const std::unique_ptr<VLLogWorldOfRealms> world = greenvaleWith(test.children);
        ASSERT_TRUE(world && world->hasRealm("greenvale"));
        const VLLogRealm& realm = world->realm("greenvale");
        if (test.variableMade)
        {
            EXPECT_EQ(realm.hasRealmPortal("east"), test.kept);
            // A realm portal dropped for a bad or missing entry makes no variable, unlike a region
            // dropped for a name already taken.
            EXPECT_EQ(variable(test.variableMade) != nullptr, test.kept);
        }
        else
        {
            // Losing a portal must not cost the region: r has to be there before its portals can
            // be asked for.
            ASSERT_TRUE(realm.hasRegion("r"));
            EXPECT_EQ(realm.region("r").hasRegionPortal("p"), test.kept);
        }
    }
}

TEST_F(WorldOfRealms, ARegionLackingAMandatoryEntryIsDroppedWithoutVariables)
{
    // North has an empty description and so lacks description_string_id. It comes first, so
    // finding south also proves that reading went on after the drop.
    const std::unique_ptr<VLLogWorldOfRealms> world = greenvaleWith(region("north", "", "") + region("south"));
    ASSERT_TRUE(world);
    const VLLogRealm& realm = world->realm("greenvale");
    EXPECT_FALSE(realm.hasRegion("north"));
    EXPECT_TRUE(realm.hasRegion("south"));
    for (const char* suffix : {"_scenario", "_visible", "_locked", "_complete"})
    {
        EXPECT_EQ(variable((std::string("greenvale_north") + suffix).c_str()), nullptr) << suffix;
        EXPECT_NE(variable((std::string("greenvale_south") + suffix).c_str()), nullptr) << suffix;
    }
}

// Covers four clashes: a region against a realm portal, two region portals, and two realms, each
// with a message and with the first one kept. Variables are made before the name is checked, so
// the later one's variables remain even though it is dropped.
TEST_F(WorldOfRealms, NamesTakenTwiceAreReportedAndTheFirstStays)
{
    std::string messages;
    const std::string pass = "realm_portal pass\n{\ntrigger_distance 3\nvisible true\ndestination_realm a\n"
                             "destination_realm_portal b\n}\n";
    std::unique_ptr<VLLogWorldOfRealms> world = greenvaleWith(pass + region("pass"), &messages);
    EXPECT_NE(messages.find("'greenvale' realm: 'pass' portal or region already defined."), std::string::npos)
        << messages;
    EXPECT_TRUE(world->realm("greenvale").hasRealmPortal("pass"));
    EXPECT_FALSE(world->realm("greenvale").hasRegion("pass"));
    // Only regions have a _scenario variable, so this one cannot have come from the portal of the
    // same name.
    EXPECT_NE(variable("greenvale_pass_scenario"), nullptr) << "the dropped region's variables stay";

    // The new world is read in full before the assignment deletes the old one, so both have
    // variables registered for a moment; their child names, pass and r, keep those apart.
    world = greenvaleWith(region("r", "region_portal p\n{\ntrigger_distance 1\n}\nregion_portal p\n{\n"
                                      "trigger_distance 2\n}\n"),
                          &messages);
    EXPECT_NE(messages.find("'p' region portal already defined."), std::string::npos) << messages;
    // The first portal asks for 1 and the second for 2, so the distance tells which of them
    // stayed.
    EXPECT_FLOAT_EQ(world->realm("greenvale").region("r").regionPortal("p").triggerDistance(), 1.0f);

    camptest::CampaignFile file;
    messages = reported([&] {
        file = readCampaignText(realmsText(greenvaleText(region("a")) + greenvaleText(region("b"))));
    });
    EXPECT_NE(messages.find("'greenvale' realm already defined."), std::string::npos) << messages;
    // Region a is only in the first realm block and b only in the second, which shows that the
    // second was neither taken instead nor merged in.
    EXPECT_TRUE(file.world->realm("greenvale").hasRegion("a"));
    EXPECT_FALSE(file.world->realm("greenvale").hasRegion("b"));
    EXPECT_NE(variable("greenvale_b_locked"), nullptr) << "the dropped realm's variables stay";
}

TEST_F(WorldOfRealms, NestedKeywordsOfARealmCountOnlyInLowerCase)
{
    // Read without lowering, as only a tokeniser of another mode would hand them over.
    const std::string text = realmsText("REALM Greenvale\n{\n"
                                        "display_string_id IDS_REALM_GREENVALE\n"
                                        "models_bin_file models/greenvale.lod\n"
                                        "planet_psf_file models/planets/greenvale/greenvale.psf\n" +
                                        region("ridge") + region("Meadow").replace(0, 6, "Region") + "}\n");
    // Without lowering, names keep their capitals too, so realm, region and variable must be
    // looked up as they are written in the text.
    const camptest::CampaignFile file = readCampaignText(text, UtlLineTokeniser::NO_CASE_CONVERSION);
    ASSERT_TRUE(file.world->hasRealm("Greenvale")) << "the realm keyword in any case";
    const VLLogRealm& realm = file.world->realm("Greenvale");
    EXPECT_TRUE(realm.hasRegion("ridge"));
    EXPECT_FALSE(realm.hasRegion("Meadow"));
    EXPECT_EQ(variable("Greenvale_Meadow_scenario"), nullptr);
    // The realm's own entry gives 1700. The unrecognised Region block opens no region, so its
    // later display_string_id line goes to the realm and replaces that with 1701.
    EXPECT_EQ(realm.displayStringId(), 1701) << "the capitalised block's lines were read as the realm's";
}

TEST_F(WorldOfRealms, AHeaderOfTheWrongCountIsRefusedAndItsBlockReadAsTheEnclosingOnes)
{
    std::string messages;
    // The portal header has three items instead of two and is refused, but its block is still in
    // the text. Its closing brace then ends region r, r's own brace ends the realm, and region s
    // falls outside. Region r survives because its mandatory entries came before the bad header.
    const std::unique_ptr<VLLogWorldOfRealms> world =
        greenvaleWith(region("r", "region_portal p q\n{\ntrigger_distance 1\n}\n") + region("s"), &messages);
    EXPECT_NE(messages.find("items expected"), std::string::npos) << messages;
    ASSERT_TRUE(world->realm("greenvale").hasRegion("r"));
    EXPECT_FALSE(world->realm("greenvale").region("r").hasRegionPortal("p"));
    EXPECT_FALSE(world->realm("greenvale").hasRegion("s")) << "the refused block's closing line ended the realm";

    camptest::CampaignFile file;
    // The extra item makes the world's reader return at once, leaving a world without realms. The
    // brace on the next line then reaches the campaign's own reader, which does not know it.
    messages = reported([&] { file = readCampaignText("realms extra\n{\n" + greenvaleText("") + "}\n"); });
    ASSERT_TRUE(file.world);
    EXPECT_FALSE(file.world->hasRealm("greenvale")) << "nothing is read";
    EXPECT_NE(messages.find("Unknown token '{'"), std::string::npos) << messages;
}

TEST_F(WorldOfRealms, ARealmNeedsItsFilesUnlessThePackedArchiveIsOn)
{
    std::filesystem::remove("models/planets/greenvale/greenvale.psf");
    const std::unique_ptr<VLLogWorldOfRealms> dropped = greenvaleWith(region("r"));
    EXPECT_FALSE(dropped->hasRealm("greenvale"));
    EXPECT_NE(variable("greenvale_r_scenario"), nullptr) << "its regions' variables stay";
    // The planet file is still missing here, so keeping the realm shows that the switch turns the
    // check for loose files off.
    SysMetaFile::setUseMetaFile(true);
    EXPECT_TRUE(greenvaleWith(region("r"))->hasRealm("greenvale"));
    // The switch is static and would outlast this test. The check above is not a fatal one, so
    // this line runs even when that check fails.
    SysMetaFile::setUseMetaFile(false);

    // Puts the planet file back, so that the next drop can only come from the missing model set.
    // copy_file refuses an existing target, which the removal above has cleared.
    std::filesystem::copy_file(testsupport::demoDir() / "models/planets/greenvale/greenvale.psf",
                               "models/planets/greenvale/greenvale.psf");
    std::filesystem::remove("models/greenvale.mesh_set_low.bin");
    EXPECT_FALSE(greenvaleWith("")->hasRealm("greenvale")) << "the model set is missing";

    // Written out in full, since greenvaleText supplies the planet entry that has to be missing
    // here.
    const camptest::CampaignFile file = readCampaignText(
        realmsText("realm greenvale\n{\ndisplay_string_id IDS_REALM_GREENVALE\nmodels_bin_file models/props.enf\n}\n"));
    EXPECT_FALSE(file.world->hasRealm("greenvale")) << "without its planet entry";
}
