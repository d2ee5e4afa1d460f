/*
 * Saves a campaign map to bytes and loads it back, checking that prints and re-saved bytes agree
 * and that the loaded objects answer to the variables scripts find by name. The other tests damage
 * the input: bytes cut short, pointers to variables of a wrong holder and an inflated count must
 * each yield an error text. To make wrong pointers they redirect a live object's member, save, and
 * put the member back.
 */
#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/impl/realmportalimpl.hpp"
#include "game/logic/campaign/impl/regionimpl.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/regionportal.hpp"
#include "game/logic/campaign/tests/campaignfixture.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include <sstream>

using camptest::load;
using camptest::loadRecord;
using camptest::savedRecord;
using camptest::readCampaignText;
using camptest::saved;

namespace
{
class CampaignSave : public camptest::CampaignTest
{
protected:
    template <class T>
    static std::string printOf(const T& object)
    {
        std::ostringstream out;
        out << object;
        return out.str();
    }

    static SimMetaVariable* variable(const char* name) { return SimManager::instance().variable(name); }
};

} // namespace

TEST_F(CampaignSave, ASavedCampaignMapAnswersAsBeforeAndScriptsFindTheLoadedVariables)
{
    std::string bytes;
    std::string worldPrint;
    std::string statePrint;
    {
        // The file lives only in this scope, so its variables are gone before the load. Otherwise
        // the lookups by name further down could find the old ones.
        camptest::CampaignFile file = readCampaignText(demoCampaignText());
        file.world->realm("greenvale").region("ridge").becomeVisible();
        variable("greenvale_meadow_complete")->value(1);
        // The text says gate_south, so a load that fell back on the text's values instead of the
        // saved ones would show in the prints.
        file.state->currentRegionPortal("gate_north");
        worldPrint = printOf(*file.world);
        statePrint = printOf(*file.state);
        bytes = savedRecord(file.world.get(), file.state.get());
    }
    EXPECT_EQ(variable("greenvale_ridge_locked"), nullptr) << "the holders left with their objects";
    camptest::CampaignFile record;
    ASSERT_EQ(loadRecord(bytes, &record), "");
    ASSERT_TRUE(record.world && record.state);
    EXPECT_EQ(printOf(*record.world), worldPrint);
    EXPECT_EQ(printOf(*record.state), statePrint);
    // Saving the loaded map again also catches a difference that the prints do not show.
    EXPECT_EQ(savedRecord(record.world.get(), record.state.get()), bytes);

    const VLLogWorldOfRealms& world = *record.world;
    const VLLogCampaignState& state = *record.state;
    ASSERT_TRUE(state.isValid(world));
    EXPECT_EQ(state.currentRegion(world).name(), "meadow");
    EXPECT_TRUE(state.hasPortmanteau());
    const VLLogRegion& ridge = world.realm("greenvale").region("ridge");
    EXPECT_TRUE(ridge.isVisible());
    EXPECT_TRUE(world.realm("greenvale").region("meadow").isComplete());
    EXPECT_FLOAT_EQ(world.realm("greenvale").region("meadow").regionPortal("gate_south").triggerDistance(), 2.5f);
    EXPECT_EQ(world.realm("greenvale").realmPortal("pass").destinationRealm(), "frostmark");
    EXPECT_EQ(world.realm("greenvale").displayStringId(), 1700);
    EXPECT_EQ(world.realm("greenvale").planetFile(), SysPathName("models/planets/greenvale_map/greenvale_map.psf"));

    variable("greenvale_ridge_locked")->value(0);
    EXPECT_FALSE(ridge.isLocked()) << "the loaded region reads the loaded holder";
    variable("greenvale_pass_visible")->value(0);
    EXPECT_FALSE(world.realm("greenvale").realmPortal("pass").isVisibleNow());
    variable("has_portmanteau")->value(0);
    EXPECT_FALSE(state.hasPortmanteau());
}

TEST_F(CampaignSave, ADamagedSaveFailsCleanly)
{
    const camptest::CampaignFile file = readCampaignText(demoCampaignText());
    const std::string bytes = savedRecord(file.world.get(), file.state.get());
    // Tries each cut from no bytes at all up to one byte short; the full length is left out
    // because it reads cleanly.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        camptest::CampaignFile record;
        EXPECT_NE(loadRecord(bytes.substr(0, size), &record), "") << size;
        EXPECT_FALSE(record.world || record.state);
    }
}

TEST_F(CampaignSave, AVariableOfAnotherHolderOrOfItsOwnFailsTheRead)
{
    camptest::CampaignFile file = readCampaignText(demoCampaignText());
    const VLLogRegion& meadow = file.world->realm("greenvale").region("meadow");
    // A reference to the region's own pointer member, so that the assignments below redirect the
    // region itself and not a local copy.
    SimMetaVariable*& pLocked = const_cast<VLLogRegionImpl&>(meadow.impl()).pLocked_;
    SimMetaVariable* const pOwn = pLocked;

    pLocked = variable("has_portmanteau");
    // The state goes first so that has_portmanteau is already in the stream when meadow refers to
    // it. Meadow's pointer is then a plain reference, but to a variable outside its realm's
    // holder.
    std::string bytes = savedRecord(file.world.get(), file.state.get(), true);
    {
        camptest::CampaignFile record;
        EXPECT_NE(loadRecord(bytes, &record, true).find("names a variable of no realm variables"), std::string::npos);
    }
    SimMetaVariable stray("stray", 1);
    pLocked = &stray;
    // No holder owns stray, so nothing has written it before meadow's pointer does, and the
    // pointer brings the whole object along, which the reader refuses.
    bytes = savedRecord(file.world.get(), file.state.get());
    {
        camptest::CampaignFile record;
        EXPECT_NE(loadRecord(bytes, &record).find("comes with an object of its own"), std::string::npos);
    }
    // The next save must contain the portal's wrong pointer alone. Besides, stray is destroyed
    // before file, and its address must not stay behind in the region.
    pLocked = pOwn;

    SimMetaVariable*& pVisible =
        const_cast<VLLogRealmPortalImpl&>(file.world->realm("greenvale").realmPortal("pass").impl()).pVisibleVariable_;
    SimMetaVariable* const pPortalOwn = pVisible;
    pVisible = variable("campaign_complete");
    // State first again, as campaign_complete belongs to the state's variables and has to be
    // written before the portal refers to it.
    bytes = savedRecord(file.world.get(), file.state.get(), true);
    {
        camptest::CampaignFile record;
        EXPECT_NE(loadRecord(bytes, &record, true).find("names a variable of no realm variables"), std::string::npos);
    }
    pVisible = pPortalOwn;
}

TEST_F(CampaignSave, ACountBeyondTheBytesLeftFailsTheRead)
{
    const camptest::CampaignFile file = readCampaignText(demoCampaignText());
    std::string bytes = saved(file.world.get());
    // The realm count follows the holder: raw, before the realm's pointer tag.
    const std::string one("\x01\x00\x00\x00", 4);
    const std::size_t at = bytes.find(one + '\x03');
    ASSERT_NE(at, std::string::npos);
    // Low byte first, ff ff ff 00 is 16777215, far more realms than the remaining bytes could
    // hold. The explicit length is needed because a plain C string would end at the zero byte.
    bytes.replace(at, 4, std::string("\xff\xff\xff\x00", 4));
    VLLogWorldOfRealms* pWorld = nullptr;
    EXPECT_NE(load(bytes, pWorld).find("realm count"), std::string::npos);
    // A failed load may have left a partly read world here or nothing; deleting a null pointer
    // does nothing, so both cases are covered.
    delete pWorld;
}

TEST_F(CampaignSave, AStateWithoutOneOfItsNamesTakesItAsZeroOnLoading)
{
    const camptest::CampaignFile file =
        readCampaignText("variables\n{\ncampaign_complete\ncurrent_realm greenvale\n}\n");
    const std::string bytes = saved(file.state.get());
    VLLogCampaignState* pState = nullptr;
    ASSERT_EQ(load(bytes, pState), "");
    // The block gives two of the state's five names. Two of the three it lacks are checked after
    // loading, one as text and one as a flag.
    EXPECT_EQ(pState->currentRegionPortal(), "0");
    EXPECT_FALSE(pState->hasPortmanteau());
    delete pState;
}
