/*
 * Keeps one quick battle's set-up in step with the user's stored settings and turns it into game
 * data. One table, settings(), ties each number's stored name to its member, range and default;
 * loading, defaulting, saving and printing walk that table, so a new row is covered by all four,
 * while applyToGameData copies field by field and needs a line of its own. The slot selections
 * travel apart from the table, as two parallel lists that are accepted or refused together. Making
 * a record by default reads the settings at once; copying one does not.
 */
#include "game/screens/frontend/qbspoptions.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/scenariodata.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"

#include "maths/basicrandom.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* section = "QBSPOptions";
constexpr const char* wizardsValue = "wizardSelections";
constexpr const char* racesValue = "raceSelections";
// Both ends are valid races; a stored 0 or 9 makes the whole selection fall back.
constexpr std::int32_t firstRace = 1;
constexpr std::int32_t lastRace = 8;
constexpr double secondsPerMinute = 60.0;

// One stored number: its value name, its field, its inclusive range and its default.
struct Setting
{
    const char* name;
    // A pointer to member, so a row belongs to no record: the loops apply it to whichever object
    // they work on.
    std::int32_t VLGuiQBSPOptions::*pField;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
};

Setting ranged(const char* name, std::int32_t VLGuiQBSPOptions::*pField, const VLPhysOptionSetting& entry)
{
    return {name, pField, entry.minimum, entry.maximum, entry.defaultValue};
}

// The nineteen values in the order they are read and written.
std::vector<Setting> settings()
{
    // The table is built anew on each call, because its ranges and defaults come from the general
    // data and the map count from the data base. Both are therefore needed as soon as a record is
    // made by default.
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    // With 5 maps the last index is 4; with none it is -1, so no stored index passes the test in
    // load and the default is taken. The default itself is not held against the range.
    const auto scenarios = static_cast<std::int64_t>(VLGuiDataBase::instance().skirmishScenarioCount());
    // An empty list admits no index: its range is empty.
    const std::int32_t lastScenario = scenarios > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(scenarios - 1, INT32_MAX)) : -1;
    return {
        {"magicItemsType", &VLGuiQBSPOptions::magicItemsType_, 0, 2, data.defaultMagicItemsType()},
        {"statisticsAndTalisman", &VLGuiQBSPOptions::statisticsAndTalisman_, 0, 1, data.defaultStatisticsAndTalisman()},
        {"winConditions", &VLGuiQBSPOptions::winConditions_, 0, 1, data.defaultWinConditions()},
        ranged("experiencePoints", &VLGuiQBSPOptions::experiencePoints_, data.experiencePointsSetting()),
        ranged("magicItems", &VLGuiQBSPOptions::magicItems_, data.magicItemsSetting()),
        ranged("lives", &VLGuiQBSPOptions::lives_, data.livesSetting()),
        ranged("gameTime", &VLGuiQBSPOptions::gameTime_, data.gameTimeSetting()),
        ranged("selectionTime", &VLGuiQBSPOptions::selectionTime_, data.selectionTimeSetting()),
        ranged("noOfChaosTalisman", &VLGuiQBSPOptions::noOfChaosTalisman_, data.chaosTalismanSetting()),
        ranged("noOfNeutralTalisman", &VLGuiQBSPOptions::noOfNeutralTalisman_, data.neutralTalismanSetting()),
        ranged("noOfLawTalisman", &VLGuiQBSPOptions::noOfLawTalisman_, data.lawTalismanSetting()),
        ranged("manaLevel", &VLGuiQBSPOptions::manaLevel_, data.manaLevelSetting()),
        ranged("healthLevel", &VLGuiQBSPOptions::healthLevel_, data.healthLevelSetting()),
        ranged("controlLimit", &VLGuiQBSPOptions::controlLimit_, data.controlLimitSetting()),
        {"whichScenario", &VLGuiQBSPOptions::whichScenario_, 0, lastScenario, data.defaultMapIndex()},
        ranged("placesOfPower", &VLGuiQBSPOptions::placesOfPower_, data.placesOfPowerSetting()),
        ranged("food", &VLGuiQBSPOptions::food_, data.foodSetting()),
        ranged("enchantedItems", &VLGuiQBSPOptions::enchantedItems_, data.enchantedItemsSetting()),
        ranged("manaSprites", &VLGuiQBSPOptions::manaSprites_, data.manaSpritesSetting()),
    };
}

// The first eight comma-separated tokens of the list, each a whole decimal number; false when one
// is not.
bool readList(std::string_view text, std::vector<std::int32_t>* pValues)
{
    pValues->clear();
    std::size_t start = 0;
    // Stops after eight numbers without looking at the rest, so a ninth token is ignored even when
    // it is malformed.
    while (pValues->size() < static_cast<std::size_t>(VLGuiQBSPOptions::nSlots))
    {
        const std::size_t comma = text.find(',', start);
        // A length of npos takes the rest of the text. In "3,12" the first pass finds the comma at
        // 1 and takes "3"; the second starts at 2, finds none and takes "12".
        const std::string_view token = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // from_chars stops at the first character that does not fit, so the test of the end
        // refuses "4x"; a leading blank or plus sign is refused too. A trailing comma leaves an
        // empty last token and fails the list.
        if (token.empty() || error != std::errc() || end != token.data() + token.size())
            return false;
        pValues->push_back(value);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return true;
}

std::string joined(const VLGuiQBSPOptions::Slots& slots, std::int32_t VLGuiQBSPSlotSelection::*pField)
{
    // The default slots give "0,1" for the wizards and "1,2" for the races. Both lists skip the
    // same locked slots and so stay parallel. No gap is recorded: open slots 0 and 3 are read back
    // as slots 0 and 1.
    std::string text;
    for (const VLGuiQBSPSlotSelection& slot : slots)
    {
        if (slot.locked)
            continue;
        if (!text.empty())
            text += ',';
        text += std::to_string(slot.*pField);
    }
    return text;
}
} // namespace

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPSlotSelection& slot)
{
    return out << (slot.locked ? "locked" : "open") << " wizard " << slot.wizardIndex << " race " << slot.race;
}

VLGuiQBSPOptions::VLGuiQBSPOptions()
{
    MexBasicRandom random;
    // The seed has no row in settings(), so load leaves the drawn value alone.
    randomSeed_ = random.next();
    load();
}

void VLGuiQBSPOptions::load()
{
    // Reads by section name and needs no open key, so a failure to get the key below sends only
    // the numbers to their defaults.
    loadSelections();
    SysRegistry& registry = SysRegistry::instance();
    SysRegistry::KeyHandle key = 0;
    if (registry.createKey(section, &key, SysRegistry::CURRENT_USER) != SysRegistry::SUCCESS)
    {
        setDefaultValues();
        return;
    }
    for (const Setting& setting : settings())
    {
        unsigned char bytes[4] = {};
        // Goes in as the room in the buffer and is compared afterwards as the width of the stored
        // value.
        std::uint32_t size = sizeof bytes;
        std::int32_t value = setting.defaultValue;
        // A value of any other width is of the wrong form.
        if (registry.queryValue(key, setting.name, SysRegistry::INTEGER, bytes, &size) == SysRegistry::SUCCESS &&
            size == sizeof bytes)
        {
            // Lowest byte first: 2C 01 00 00 gives 0x12C, which is 300. The top byte is made
            // unsigned before its shift, because a set high bit would not fit a signed int. Four
            // bytes of FF become -1 in the cast below.
            const std::uint32_t stored = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
            const auto candidate = static_cast<std::int32_t>(stored);
            // A number out of range is replaced, not clamped: with a range of 1 to 10, a stored 11
            // gives the default and not 10.
            if (candidate >= setting.minimum && candidate <= setting.maximum)
                value = candidate;
        }
        this->*setting.pField = value;
    }
    registry.closeKey(key);
}

void VLGuiQBSPOptions::loadSelections()
{
    SysRegistry& registry = SysRegistry::instance();
    const string wizardsText = registry.queryStringValue(section, wizardsValue, SysRegistry::CURRENT_USER);
    const string racesText = registry.queryStringValue(section, racesValue, SysRegistry::CURRENT_USER);
    const std::size_t nWizards = VLPhysDataParser::instance().generalData().nWizardNames();
    std::vector<std::int32_t> wizards;
    std::vector<std::int32_t> races;
    // The chain stops at the first failure, so the lengths are compared only once both lists are
    // parsed. An empty text fails first; that is also what joined yields when every slot is
    // locked.
    bool valid = !wizardsText.empty() && !racesText.empty() && readList(wizardsText.view(), &wizards) &&
                 readList(racesText.view(), &races) && wizards.size() == races.size();
    // The unsigned cast covers both bounds of the wizard index in one test: -1 becomes 4294967295
    // and fails against nWizards. One bad entry refuses both lists.
    for (std::size_t i = 0; valid && i < wizards.size(); ++i)
        valid = static_cast<std::uint32_t>(wizards[i]) < nWizards && races[i] >= firstRace && races[i] <= lastRace;
    if (!valid)
    {
        setDefaultSlots();
        return;
    }
    // readList gives at most nSlots numbers, which keeps i inside slots_. Slots beyond the lists
    // keep the state they were constructed with.
    for (std::size_t i = 0; i < wizards.size(); ++i)
        slots_[i] = {false, wizards[i], races[i]};
}

void VLGuiQBSPOptions::setDefaultSlots()
{
    // Starts from fresh slots, so that slots 2 to 7 keep nothing of an earlier selection.
    slots_ = Slots{};
    slots_[0] = {false, 0, 1};
    slots_[1] = {false, 1, 2};
}

void VLGuiQBSPOptions::setDefaultValues()
{
    // Touches the numbers only; in load the slots are already settled when this runs.
    for (const Setting& setting : settings())
        this->*setting.pField = setting.defaultValue;
}

void VLGuiQBSPOptions::save() const
{
    SysRegistry& registry = SysRegistry::instance();
    registry.setStringValue(section, wizardsValue, joined(slots_, &VLGuiQBSPSlotSelection::wizardIndex),
                            SysRegistry::CURRENT_USER);
    registry.setStringValue(section, racesValue, joined(slots_, &VLGuiQBSPSlotSelection::race),
                            SysRegistry::CURRENT_USER);
    // Ranges are not checked here but at the next load. The cast keeps the bits, so a negative
    // number survives the round trip.
    for (const Setting& setting : settings())
        registry.setIntegerValue(section, setting.name, static_cast<std::uint32_t>(this->*setting.pField),
                                 SysRegistry::CURRENT_USER);
}

void VLGuiQBSPOptions::applyToGameData(VLLogGameData& gameData) const
{
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    // The field is public and its default is not range-checked, so the index is tested before it
    // is used.
    if (whichScenario_ >= 0 && static_cast<std::size_t>(whichScenario_) < dataBase.skirmishScenarioCount())
    {
        const VLGuiScenarioData& scenario = dataBase.skirmishScenario(static_cast<std::size_t>(whichScenario_));
        // Read from the game data, so it must be set before this call. It picks one conditions
        // file and one scenario file, and a map with too few of either leaves that path unset. The
        // environment and planet files do not depend on it.
        const auto difficulty = static_cast<std::size_t>(gameData.difficulty_.value());
        if (difficulty < scenario.conditionsFileCount())
            gameData.setConditionsPath(scenario.conditionsFile(difficulty));
        gameData.setEnvironmentPath(scenario.environmentFile());
        if (difficulty < scenario.scnFileCount())
            gameData.setScenarioPath(scenario.scnFile(difficulty));
        gameData.setPlanetPath(scenario.planetFile());
    }
    // lives_ has no line below: the loading screen's setUpGameData sets it for each open slot's
    // race.
    gameData.setGameType(VLLogGameType::SKIRMISH_GAME);
    gameData.magicItemsType_ = magicItemsType_;
    gameData.statisticsAndTalisman_ = statisticsAndTalisman_;
    gameData.winConditions_ = winConditions_;
    // Only the low byte of the seed is used: 0x1234 gives 0x34.
    gameData.setRandomSeed(static_cast<std::uint8_t>(randomSeed_ & 0xFF));
    gameData.setPlacesOfPower(placesOfPower_);
    gameData.food_ = static_cast<std::uint32_t>(food_);
    gameData.enchantedItems_ = static_cast<std::uint32_t>(enchantedItems_);
    gameData.manaSprites_ = static_cast<std::uint32_t>(manaSprites_);
    gameData.controlLimit_ = static_cast<std::uint32_t>(controlLimit_);
    gameData.manaLevel_ = static_cast<std::uint32_t>(manaLevel_);
    gameData.healthLevel_ = static_cast<std::uint32_t>(healthLevel_);
    gameData.experiencePoints_ = static_cast<std::uint32_t>(experiencePoints_);
    gameData.noOfLawTalisman_ = static_cast<std::uint32_t>(noOfLawTalisman_);
    gameData.noOfNeutralTalisman_ = static_cast<std::uint32_t>(noOfNeutralTalisman_);
    gameData.noOfChaosTalisman_ = static_cast<std::uint32_t>(noOfChaosTalisman_);
    gameData.magicItems_ = static_cast<std::uint32_t>(magicItems_);
    // 30 minutes become 1800.0 seconds. Without the timed rule both fields are 0.0, so code that
    // tests the remaining time has to look at winConditions_ first, as the game over menu's update
    // does.
    const double limit = winConditions_ == 1 ? gameTime_ * secondsPerMinute : 0.0;
    gameData.timeLimit_ = limit;
    gameData.timeRemaining_ = limit;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPOptions& options)
{
    out << "VLGuiQBSPOptions start" << std::endl;
    for (int i = 0; i < VLGuiQBSPOptions::nSlots; ++i)
        out << "slot " << i << " " << options.slots_[static_cast<std::size_t>(i)] << std::endl;
    for (const Setting& setting : settings())
        out << setting.name << " " << options.*setting.pField << std::endl;
    out << "randomSeed " << options.randomSeed_ << std::endl;
    return out << "VLGuiQBSPOptions end" << std::endl;
}
