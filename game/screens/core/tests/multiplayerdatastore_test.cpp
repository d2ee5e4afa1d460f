// The multiplayer data store in a game root of the demo's data: its settings and preferences in the
// registry hives of the test's folder, its players, slots and chat history, its listeners and
// broker, and the game data it fills for a battle on the demo's multiplayer scenario.

#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/multiplayersettings.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "game/data/dataparser.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/services/network.hpp"

#include "network/network.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"

#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Relative to the root path of SysRegistry. Code that goes to the platform's registry directly has
// to put that root in front, as storedNames does.
const char* const settingsKey = "in game options\\multiplayer";
constexpr int currentUser = SysRegistry::CURRENT_USER;
using Settings = VLGuiMultiplayerSettings;
using Record = VLGuiMultiplayerPlayerData;

// Gives each test its own copy of the demo's data in the working folder and an empty current-user
// hive. The stores are built in the test bodies, so they read their settings after this
// preparation.
class MultiplayerDataStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        const fs::path demo = testsupport::demoDir();
        // Overwriting is needed, not just allowed: one test rewrites data/parmdata.dat, and a copy
        // that kept existing files would hand its changed default to the tests after it.
        fs::copy(demo / "data", "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The copy below creates models/planets itself but not the folder above it.
        fs::create_directories("models");
        fs::copy(demo / "models/planets", "models/planets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The parser is one instance for all tests and may hold the data of the test before, so it
        // reads again once the files are in place.
        VLPhysDataParser::instance().reload();
        // Every test starts from empty settings.
        fs::remove(platform::registry::hiveFile(platform::registry::Hive::currentUser));
        // Comes after the removal, so that the reload finds no file to take old values from.
        platform::registry::reload();
    }

    // Writes past the store, which lets a test plant values that the store has to refuse when it
    // is built.
    static void setStored(const char* name, std::uint32_t value)
    {
        SysRegistry::instance().setIntegerValue(settingsKey, name, value, currentUser);
    }

    // The names of the values under the settings key.
    static std::vector<std::string> storedNames()
    {
        const std::string path = std::string(SysRegistry::instance().rootPath().view()) + "\\" + settingsKey;
        platform::registry::KeyHandle key = 0;
        std::vector<std::string> names;
        // A key that cannot be opened gives an empty list, so a missing key looks the same as one
        // without values.
        if (platform::registry::openKey(platform::registry::Hive::currentUser, path, &key) ==
            platform::registry::Result::ok)
        {
            platform::registry::valueNames(key, &names);
            platform::registry::closeKey(key);
        }
        return names;
    }
};

// What the demo's skirmish options and single defaults give each field.
struct Default
{
    Settings::Field field;
    std::uint32_t value;
};
// The first test goes through this table only, so a new field has to be added here by hand before
// its default is checked.
const std::vector<Default> demoDefaults = {
    {Settings::SCENARIO_INDEX, 2},
    {Settings::PLACES_OF_POWER, 4},
    {Settings::FOOD, 4},
    {Settings::ENCHANTED_ITEMS, 1},
    {Settings::MANA_SPRITES, 4},
    {Settings::WIZARD_MAX_MANA, 100},
    {Settings::WIZARD_MAX_HIT_POINTS, 100},
    {Settings::RANDOM_SEED, 0},
    {Settings::MAGIC_ITEMS_TYPE, 2},
    {Settings::STATISTICS_AND_TALISMAN, 0},
    {Settings::WIN_CONDITIONS, 0},
    {Settings::XPS, 200},
    {Settings::MAGIC_ITEMS, 3},
    {Settings::LIVES, 3},
    {Settings::GAME_TIME, 20},
    {Settings::SELECTION_TIME, 60},
    {Settings::CHAOS_TALISMANS, 2},
    {Settings::NEUTRAL_TALISMANS, 2},
    {Settings::LAW_TALISMANS, 2},
    {Settings::CONTROL_LIMIT, 10},
};

// Listeners that share one log show the order in which they were told, one letter a call. The log
// is only pointed to and has to outlive them.
class Listener : public VLGuiWidgetListener
{
public:
    Listener(std::string* pLog, char name) : pLog_(pLog), name_(name) {}
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override
    {
        *pLog_ += name_;
        pLastWidget = pWidget;
    }

    VLGuiNotifyingWidget* pLastWidget = nullptr;

private:
    std::string* pLog_;
    char name_;
};

// The ids come in the order of the store's map, and the tests compare them with ascending lists.
// Only EXPECT checks can stand here, because ASSERT needs a function that returns nothing.
std::vector<std::uint32_t> idsOf(const VLGuiMultiplayerDataStore& store)
{
    std::vector<std::uint32_t> ids;
    for (const auto& [id, record] : store.players())
    {
        EXPECT_EQ(record.id, id) << "a record is kept under its own id";
        ids.push_back(id);
    }
    return ids;
}

// The seed has no setter: the broker writes it with the block.
void setSeed(VLGuiMultiplayerDataStore& store, std::uint32_t seed)
{
    // The whole block is copied, changed in one field and written back, so the other settings keep
    // their values.
    Settings settings = store.settings();
    settings.setValue(Settings::RANDOM_SEED, seed);
    store.setSettings(settings);
}

// Sets only the id and the race; the other fields stay as the record's constructor leaves them,
// which lets tests compare whole records.
Record human(std::uint32_t id, std::uint32_t race)
{
    Record record(id);
    record.race = race;
    return record;
}

// Differs from human() in the one flag, so the two kinds of record can be told apart by isAI
// alone.
Record computer(std::uint32_t id, std::uint32_t race)
{
    Record record = human(id, race);
    record.isAI = 1;
    return record;
}
} // namespace

TEST_F(MultiplayerDataStore, WithoutTheKeyEveryFieldButTheSeedTakesItsDefault)
{
    // Built on the emptied hive, so each value checked below comes from the game data and not from
    // a stored setting.
    VLGuiMultiplayerDataStore store;
    for (const Default& d : demoDefaults)
        EXPECT_EQ(store.settings().value(d.field), d.value) << Settings::registryName(d.field);
    // The named getters are checked besides the block, so a getter that read another field would
    // show here as far as the two defaults differ.
    EXPECT_EQ(store.lives(), 3u);
    EXPECT_EQ(store.gameTime(), 20u);
    EXPECT_EQ(store.selectionTime(), 60u);
    EXPECT_EQ(store.wizardMaxMana(), 100u);
    EXPECT_EQ(store.wizardMaxHitPoints(), 100u);
    EXPECT_EQ(store.controlLimit(), 10u);
    EXPECT_EQ(store.food(), 4u);
    EXPECT_EQ(store.scenarioIndex(), 2u) << "broadfield";
    EXPECT_EQ(store.randomSeed(), 0u);

    // A fresh store holds nothing else.
    EXPECT_TRUE(store.players().empty());
    EXPECT_TRUE(store.chatHistory().empty());
    for (std::size_t slot = 0; slot < VLGuiMultiplayerDataStore::nSlots; ++slot)
        EXPECT_EQ(store.slotState(slot), VLGuiMultiplayerDataStore::SLOT_OPEN) << slot;
    EXPECT_EQ(store.playerName(), "");
    EXPECT_EQ(store.gameName(), "");
    EXPECT_EQ(store.connectionType(), 0);
}

TEST_F(MultiplayerDataStore, ARegistryValueIsTakenOnlyWithinItsRange)
{
    // A default map index that differs from the kept one shows which one a field took.
    std::string parameters = testsupport::readFile("data/parmdata.dat");
    const std::string mapIndex = "default_map_index 2";
    // Has to stop the test: if the entry were not found, the position given to replace would lie
    // past the end and throw.
    ASSERT_NE(parameters.find(mapIndex), std::string::npos);
    parameters.replace(parameters.find(mapIndex), mapIndex.size(), "default_map_index 5");
    testsupport::writeFile("data/parmdata.dat", parameters);
    // SetUp has already parsed the file as it was, so the edit takes effect only with this second
    // reading.
    VLPhysDataParser::instance().reload();

    // For one field, the value kept differs from its default, so a wrong choice between the two
    // cannot pass unseen.
    struct Case
    {
        Settings::Field field;
        std::uint32_t refused; // gives the default
        std::uint32_t defaultValue;
        std::uint32_t kept;
    };
    // Many values lie right at a limit: 61 minutes are refused and 5 are kept, 11 food is refused
    // and 10 kept. The default is not held to the range itself: scenario index 5 comes back
    // although the three scenarios have the indices 0 to 2.
    const std::vector<Case> cases = {
        {Settings::SCENARIO_INDEX, 3, 5, 1}, // the demo has three multiplayer scenarios
        {Settings::MAGIC_ITEMS_TYPE, 3, 2, 1},
        {Settings::STATISTICS_AND_TALISMAN, 2, 0, 1},
        {Settings::WIN_CONDITIONS, 2, 0, 1},
        {Settings::LIVES, 0, 3, 5},           // 1 to 5
        {Settings::GAME_TIME, 61, 20, 5},     // 5 to 60
        {Settings::SELECTION_TIME, 9, 60, 120}, // 10 to 120
        {Settings::FOOD, 11, 4, 10},          // 0 to 10
        {Settings::PLACES_OF_POWER, 9, 4, 8},
        {Settings::WIZARD_MAX_MANA, 301, 100, 150},
        {Settings::WIZARD_MAX_HIT_POINTS, 49, 100, 50},
        {Settings::CONTROL_LIMIT, 0xFFFFFFFF, 10, 30},
        {Settings::LAW_TALISMANS, 7, 2, 0},
    };
    for (const Case& c : cases)
        setStored(Settings::registryName(c.field), c.refused);
    {
        // The settings are read when a store is built, so each set of planted values needs a new
        // store.
        const VLGuiMultiplayerDataStore store;
        for (const Case& c : cases)
            EXPECT_EQ(store.settings().value(c.field), c.defaultValue) << Settings::registryName(c.field);
    }
    for (const Case& c : cases)
        setStored(Settings::registryName(c.field), c.kept);
    // A value that is not a 32-bit integer is not taken.
    SysRegistry::instance().setStringValue(settingsKey, "xps", "7", currentUser);
    const VLGuiMultiplayerDataStore store;
    for (const Case& c : cases)
        EXPECT_EQ(store.settings().value(c.field), c.kept) << Settings::registryName(c.field);
    // 200 is the default: the string "7" is not turned into the number 7.
    EXPECT_EQ(store.xps(), 200u);
}

TEST_F(MultiplayerDataStore, SavedSettingsReadBackInTheNextStoreButTheSeed)
{
    // Declared outside the block because it is compared after the store it was copied from is
    // gone.
    Settings chosen;
    {
        VLGuiMultiplayerDataStore store;
        // The values set here lie inside the ranges that a store accepts. One outside would be
        // saved but replaced by its default in the next store, and the comparison at the end would
        // fail.
        store.setScenarioIndex(0);
        store.setPlacesOfPower(7);
        store.setFood(9);
        store.setEnchantedItems(5);
        store.setManaSprites(3);
        store.setWizardMaxMana(250);
        store.setWizardMaxHitPoints(60);
        store.setMagicItemsType(2);
        store.setStatisticsAndTalisman(1);
        store.setWinConditions(1);
        store.setXps(900);
        store.setMagicItems(8);
        store.setLives(4);
        store.setGameTime(45);
        store.setSelectionTime(100);
        store.setChaosTalismanCount(1);
        store.setNeutralTalismanCount(5);
        store.setLawTalismanCount(6);
        store.setControlLimit(25);
        // A value other than 0, so that the 0 in the next store proves the seed was left out of
        // the registry.
        setSeed(store, 99);
        chosen = store.settings();
        EXPECT_EQ(store.saveSettings(), 0);
    }
    // Sorted on both sides, because the order in which the registry lists its names is not part of
    // what is tested.
    std::vector<std::string> names = storedNames();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    // registryName gives null for a field that is not kept in the registry. This drops the seed
    // from the expected names.
    for (int i = 0; i < Settings::N_FIELDS; ++i)
        if (const char* name = Settings::registryName(static_cast<Settings::Field>(i)))
            expected.emplace_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "every field but the seed";
    EXPECT_EQ(SysRegistry::instance().queryIntegerValue(settingsKey, "food", currentUser), 9u);

    // Has no setter called on it: what it holds was read from the registry or is a default.
    const VLGuiMultiplayerDataStore next;
    for (int i = 0; i < Settings::N_FIELDS; ++i)
    {
        const Settings::Field field = static_cast<Settings::Field>(i);
        EXPECT_EQ(next.settings().value(field), field == Settings::RANDOM_SEED ? 0u : chosen.value(field))
            << Settings::registryName(field);
    }
}

TEST_F(MultiplayerDataStore, EachSetterWritesItsFieldOfTheBlock)
{
    VLGuiMultiplayerDataStore store;
    // Food is one byte in the block: 300 is 0x12C, and its low byte 0x2C is 44. The setter cuts
    // the value without refusing it.
    store.setFood(300);
    EXPECT_EQ(store.food(), 44u) << "the low byte";
    EXPECT_EQ(store.settings().bytes()[2], 44);
    store.setWizardMaxMana(150);
    // The greatest mana is a four-byte value at offsets 8 to 11, with the lowest byte first, so
    // 150 fills only the first of them.
    EXPECT_EQ(std::vector<std::uint8_t>(store.settings().bytes().begin() + 8, store.settings().bytes().begin() + 12),
              (std::vector<std::uint8_t>{150, 0, 0, 0}));

    // Every setter with its own value; each getter gives it back from the field of its name.
    struct Case
    {
        Settings::Field field;
        void (VLGuiMultiplayerDataStore::*set)(std::uint32_t);
        std::uint32_t (VLGuiMultiplayerDataStore::*get)() const;
    };
    using S = VLGuiMultiplayerDataStore;
    const std::vector<Case> cases = {
        {Settings::SCENARIO_INDEX, &S::setScenarioIndex, &S::scenarioIndex},
        {Settings::PLACES_OF_POWER, &S::setPlacesOfPower, &S::placesOfPower},
        {Settings::FOOD, &S::setFood, &S::food},
        {Settings::ENCHANTED_ITEMS, &S::setEnchantedItems, &S::enchantedItems},
        {Settings::MANA_SPRITES, &S::setManaSprites, &S::manaSprites},
        {Settings::WIZARD_MAX_MANA, &S::setWizardMaxMana, &S::wizardMaxMana},
        {Settings::WIZARD_MAX_HIT_POINTS, &S::setWizardMaxHitPoints, &S::wizardMaxHitPoints},
        {Settings::MAGIC_ITEMS_TYPE, &S::setMagicItemsType, &S::magicItemsType},
        {Settings::STATISTICS_AND_TALISMAN, &S::setStatisticsAndTalisman, &S::statisticsAndTalisman},
        {Settings::WIN_CONDITIONS, &S::setWinConditions, &S::winConditions},
        {Settings::XPS, &S::setXps, &S::xps},
        {Settings::MAGIC_ITEMS, &S::setMagicItems, &S::magicItems},
        {Settings::LIVES, &S::setLives, &S::lives},
        {Settings::GAME_TIME, &S::setGameTime, &S::gameTime},
        {Settings::SELECTION_TIME, &S::setSelectionTime, &S::selectionTime},
        {Settings::CHAOS_TALISMANS, &S::setChaosTalismanCount, &S::chaosTalismanCount},
        {Settings::NEUTRAL_TALISMANS, &S::setNeutralTalismanCount, &S::neutralTalismanCount},
        {Settings::LAW_TALISMANS, &S::setLawTalismanCount, &S::lawTalismanCount},
        {Settings::CONTROL_LIMIT, &S::setControlLimit, &S::controlLimit},
    };
    // All setters run before the first check, each with a different value, from 100 to 118. A
    // setter that wrote into a neighbour's field would spoil a value already set or be overwritten
    // later. The values fit one byte, and the setters take them without a range check: lives
    // become 112, though only 1 to 5 are read back from the registry.
    for (std::size_t i = 0; i < cases.size(); ++i)
        (store.*cases[i].set)(static_cast<std::uint32_t>(100 + i));
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const char* name = Settings::registryName(cases[i].field);
        EXPECT_EQ(store.settings().value(cases[i].field), 100 + i) << name;
        EXPECT_EQ((store.*cases[i].get)(), 100 + i) << name;
    }
    // No setter in the table may touch the seed, which still has the value the store started with.
    EXPECT_EQ(store.randomSeed(), 0u);
}

TEST_F(MultiplayerDataStore, PlayersAreKeptByIdAndComputerPlayersMakeWayForHumans)
{
    VLGuiMultiplayerDataStore store;
    // Ids are counted from 1. With 1, 2 and 4 in use the next free one is 3: the lowest gap is
    // filled before a new highest id is used.
    EXPECT_EQ(store.nextFreePlayerId(), 1u);
    store.setPlayer(human(1, 1));
    store.setPlayer(human(2, 2));
    store.setPlayer(human(4, 4));
    EXPECT_EQ(store.nextFreePlayerId(), 3u);
    // setPlayer never asks who holds the id, unlike addPlayer further down, which leaves a human's
    // record alone.
    store.setPlayer(human(2, 6));
    EXPECT_EQ(store.players().at(2).race, 6u) << "setPlayer replaces the record of its id";
    store.clearPlayers();
    EXPECT_TRUE(store.players().empty());

    // The first computer player takes id 1, ready, with the lives setting and the given race,
    // wizard and slot; other fields of the given record are not taken.
    store.setLives(4);
    // Carries an id, a status and lives that differ from the expected ones, so that a field copied
    // by mistake shows in the comparison of the whole records.
    Record wanted = human(99, 5);
    wanted.wizardMesh = 2;
    wanted.playerSlotDesignation = 3;
    wanted.preplayStatus = 7;
    wanted.livesRemaining = 1;
    store.addAIPlayer(wanted);
    // Has to stop the test when it fails, since at(1) below would throw without that id.
    ASSERT_EQ(idsOf(store), (std::vector<std::uint32_t>{1}));
    Record expected(1);
    expected.race = 5;
    expected.wizardMesh = 2;
    expected.playerSlotDesignation = 3;
    expected.isAI = 1;
    expected.preplayStatus = 1;
    expected.livesRemaining = 4;
    EXPECT_EQ(store.players().at(1), expected);

    // A human joining with a computer player's id takes it; the computer player moves to the next
    // free id.
    store.setPlayer(computer(2, 7));
    store.addPlayer(human(2, 3));
    ASSERT_EQ(idsOf(store), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(store.players().at(2), human(2, 3));
    // The moved record keeps its race 7 and changes only its id. It goes to 3 because 1 is held by
    // the other computer player.
    EXPECT_EQ(store.players().at(3), computer(3, 7));

    // A human's id is not taken by a joining record; a free id is.
    store.addPlayer(human(2, 8));
    // The joining record had race 8; race 3 shows that the first human's record was neither
    // replaced nor merged.
    EXPECT_EQ(store.players().at(2).race, 3u);
    store.addPlayer(human(10, 8));
    EXPECT_EQ(idsOf(store), (std::vector<std::uint32_t>{1, 2, 3, 10}));

    store.removePlayer(5);
    EXPECT_EQ(idsOf(store), (std::vector<std::uint32_t>{1, 2, 3, 10})) << "an absent id changes nothing";
    // Ids 1 and 3 are the computer players at this point, so the two humans 2 and 10 remain.
    store.removeAIPlayers();
    EXPECT_EQ(idsOf(store), (std::vector<std::uint32_t>{2, 10}));
    store.removePlayer(2);
    EXPECT_EQ(idsOf(store), (std::vector<std::uint32_t>{10}));
}

TEST_F(MultiplayerDataStore, LivesSetEveryPlayersLivesUntilOneIsSetApart)
{
    VLGuiMultiplayerDataStore store;
    for (std::uint32_t id = 1; id <= 3; ++id)
        store.setPlayer(human(id, id));
    // Writes the setting and also goes through the records already held, which is why the players
    // are added first.
    store.setLives(5);
    EXPECT_EQ(store.lives(), 5u);
    for (const auto& [id, record] : store.players())
        EXPECT_EQ(record.livesRemaining, 5u) << id;
    // A copy is changed and put back with setPlayer. That replaces this one record and leaves the
    // others, while the setting itself is not consulted.
    Record fewer = store.players().at(2);
    fewer.livesRemaining = 1;
    store.setPlayer(fewer);
    EXPECT_EQ(store.players().at(1).livesRemaining, 5u);
    EXPECT_EQ(store.players().at(2).livesRemaining, 1u);
    EXPECT_EQ(store.players().at(3).livesRemaining, 5u);
}

TEST_F(MultiplayerDataStore, SlotsAndChatHistory)
{
    VLGuiMultiplayerDataStore store;
    store.closeSlot(0);
    // Slot 7 is the last one; slots are counted from 0.
    store.closeSlot(7);
    store.openSlot(0);
    EXPECT_EQ(store.slotState(0), VLGuiMultiplayerDataStore::SLOT_OPEN);
    EXPECT_EQ(store.slotState(7), VLGuiMultiplayerDataStore::SLOT_CLOSED);

    // addChatText makes an entry without colour markup, as the comparison with an empty third
    // string shows. addChatHistoryEntry keeps the markup it is given.
    store.addChatText(string("Ana"), string("hello"));
    store.addChatHistoryEntry(VLGuiChatHistoryEntry(string("Bo"), string("hi"), string("<colour:r2>")));
    ASSERT_EQ(store.chatHistory().size(), 2u);
    EXPECT_EQ(store.chatHistory()[0], VLGuiChatHistoryEntry(string("Ana"), string("hello"), string()));
    EXPECT_EQ(store.chatHistory()[1].colourMarkup(), "<colour:r2>");
    store.clearChatHistory();
    EXPECT_TRUE(store.chatHistory().empty());
}

TEST_F(MultiplayerDataStore, ListenersHearOnlyOfNotifyChangedInTheOrderAdded)
{
    std::string log;
    // Declared as c, a, b but added as b, a, c, so the log "ba" can only come from the order of
    // adding. They stand before the store and therefore outlive it.
    Listener c(&log, 'c'), a(&log, 'a'), b(&log, 'b');
    // Held by pointer so that the test can end the store midway and then look at what the network
    // still knows.
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    VLGuiMultiplayerDataStore& store = *pStore;
    store.addListener(&b);
    store.addListener(&a);
    store.addListener(&c);
    store.removeListener(&c);

    // Each of these calls changes the store, so an empty log afterwards shows that changing and
    // telling are separate steps. Whoever changes the store has to call notifyChanged.
    store.setPlayer(human(1, 1));
    store.addAIPlayer(Record());
    store.setLives(2);
    store.setSettings(Settings());
    store.closeSlot(1);
    store.addChatText(string("Ana"), string("hello"));
    EXPECT_EQ(log, "") << "the store never tells by itself";
    store.notifyChanged();
    EXPECT_EQ(log, "ba");
    // The store is itself the widget that notifies, so a listener can compare the pointer it gets
    // with the store it watches.
    EXPECT_EQ(a.pLastWidget, &store);

    // The store's broker is the network's handler while the store lives.
    EXPECT_EQ(store.messageBroker().dataStore(), &store);
    EXPECT_TRUE(NetNetwork::instance().hasMessageHandler());
    EXPECT_EQ(VLLogNetwork::instance().messageBroker(), &store.messageBroker());
    // From here on the reference store must not be used. The network objects outlive the store, so
    // its end has to take the broker out of both of them.
    pStore.reset();
    EXPECT_FALSE(NetNetwork::instance().hasMessageHandler());
    EXPECT_FALSE(VLLogNetwork::instance().hasMessageBroker());
}

TEST_F(MultiplayerDataStore, PreferencesAreWrittenWhenTheStoreGoesAndReadByTheNext)
{
    {
        // The block ends the store, and its end is what writes the three preferences. No save call
        // is made, unlike for the settings.
        VLGuiMultiplayerDataStore store;
        store.setPlayerName(string("Ana"));
        store.setGameName(string("Vale"));
        store.setConnectionType(1);
        EXPECT_EQ(SysRegistry::instance().queryStringValue("Multiplayer Preferences", "Player Name", currentUser), "")
            << "written only when the store goes";
    }
    SysRegistry& registry = SysRegistry::instance();
    EXPECT_EQ(registry.queryIntegerValue("Multiplayer Preferences", "Connection", currentUser), 1u);
    EXPECT_EQ(registry.queryStringValue("Multiplayer Preferences", "Player Name", currentUser), "Ana");
    EXPECT_EQ(registry.queryStringValue("Multiplayer Preferences", "Game Name", currentUser), "Vale");
    // Finds the values in the registry alone, as the store that was given them no longer exists.
    const VLGuiMultiplayerDataStore next;
    EXPECT_EQ(next.playerName(), "Ana");
    EXPECT_EQ(next.gameName(), "Vale");
    EXPECT_EQ(next.connectionType(), 1);
}

TEST_F(MultiplayerDataStore, TheGameDataOfTheBattleComeFromTheScenarioTheSettingsAndThePlayers)
{
    VLGuiMultiplayerDataStore store;
    // Index 0 selects the greenvale scenario, from which the planet, environment and scenario
    // paths below follow. The default index would select another one.
    store.setScenarioIndex(0);
    store.setPlacesOfPower(6);
    store.setFood(7);
    store.setEnchantedItems(3);
    store.setManaSprites(2);
    store.setWizardMaxMana(250);
    store.setWizardMaxHitPoints(80);
    store.setMagicItemsType(2);
    store.setStatisticsAndTalisman(1);
    store.setXps(600);
    store.setMagicItems(9);
    store.setChaosTalismanCount(1);
    store.setNeutralTalismanCount(4);
    store.setLawTalismanCount(5);
    store.setControlLimit(12);
    store.setGameTime(20);
    setSeed(store, 201);
    // Ids and races are chosen apart: id 4 has race 1 and id 1 has race 3. Lives entered under the
    // id instead of the race would show at once.
    Record first = human(4, 1);
    first.livesRemaining = 2;
    Record second = computer(1, 3);
    second.livesRemaining = 5;
    store.setPlayer(first);
    store.setPlayer(second);

    struct Case
    {
        std::uint32_t winConditions;
        double seconds;
    };
    // A game time of 20 minutes is set for both passes. It becomes 20 * 60 = 1200 seconds only
    // with win condition 1; with 0 the limit stays 0.
    for (const Case c : {Case{0, 0.0}, Case{1, 1200.0}})
    {
        store.setWinConditions(c.winConditions);
        // New for each pass, so that nothing filled in for one win condition can be mistaken for
        // the result of the other.
        VLLogGameData gameData;
        // No player has race 2, so these 9 lives must still be there after the filling.
        gameData.setLives(2, 9);
        store.fillGameData(&gameData);
        EXPECT_EQ(gameData.planetPath(), SysPathName("models/planets/greenvale/greenvale.psf"));
        EXPECT_EQ(gameData.environmentPath(), SysPathName("data/environments/greenvale.env"));
        EXPECT_EQ(gameData.scenarioPath(), SysPathName("data/scenarios/greenvale/multiplayer.scn"));
        EXPECT_FALSE(gameData.conditionsPath().isSet()) << "the demo's scenario has no conditions";
        EXPECT_EQ(gameData.gameType(), VLLogGameType::MULTIPLAYER_GAME);
        EXPECT_EQ(gameData.winConditions_, static_cast<std::int32_t>(c.winConditions));
        EXPECT_DOUBLE_EQ(gameData.timeLimit_, c.seconds) << c.winConditions;
        // The time remaining starts at the full limit.
        EXPECT_DOUBLE_EQ(gameData.timeRemaining_, c.seconds) << c.winConditions;

        EXPECT_EQ(gameData.placesOfPower(), 6);
        EXPECT_EQ(gameData.food_, 7u);
        EXPECT_EQ(gameData.enchantedItems_, 3u);
        EXPECT_EQ(gameData.manaSprites_, 2u);
        EXPECT_EQ(gameData.manaLevel_, 250u);
        EXPECT_EQ(gameData.healthLevel_, 80u);
        EXPECT_EQ(gameData.magicItemsType_, 2);
        EXPECT_EQ(gameData.statisticsAndTalisman_, 1);
        EXPECT_EQ(gameData.experiencePoints_, 600u);
        EXPECT_EQ(gameData.magicItems_, 9u);
        EXPECT_EQ(gameData.noOfChaosTalisman_, 1u);
        EXPECT_EQ(gameData.noOfNeutralTalisman_, 4u);
        EXPECT_EQ(gameData.noOfLawTalisman_, 5u);
        EXPECT_EQ(gameData.controlLimit_, 12u);
        EXPECT_EQ(gameData.randomSeed(), 201);

        EXPECT_EQ(gameData.lives(1), 2) << "each player's race has the player's lives";
        EXPECT_EQ(gameData.lives(3), 5);
        EXPECT_EQ(gameData.lives(2), 9) << "a race of no player keeps its lives";
    }
}
