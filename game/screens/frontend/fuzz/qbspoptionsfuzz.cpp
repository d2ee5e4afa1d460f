// Fuzz harness of the quick battle options record's reading of the settings section "QBSPOptions",
// in a game root holding the demo's data and planet. The input is the section: the wizard list up
// to the first line break, the race list up to the next, then five bytes for each of the nineteen
// numbers in the section's order: a form (0 a 32-bit number, 1 a text, 2 two bytes) and the
// number's four bytes, little-endian (missing bytes are 0). A record read from it must hold only
// values in their ranges and open slots with a wizard and race that exist; saved and read again,
// it must come back with its open slots in order and the same numbers.

#include "game/screens/frontend/qbspoptions.hpp"

#include "game/screens/core/database.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* section = "QBSPOptions";
constexpr const char* valueNames[] = {
    "magicItemsType", "statisticsAndTalisman", "winConditions", "experiencePoints", "magicItems", "lives",
    "gameTime", "selectionTime", "noOfChaosTalisman", "noOfNeutralTalisman", "noOfLawTalisman", "manaLevel",
    "healthLevel", "controlLimit", "whichScenario", "placesOfPower", "food", "enchantedItems", "manaSprites"};

std::array<std::int32_t, 19> valuesOf(const VLGuiQBSPOptions& o)
{
    return {o.magicItemsType_,    o.statisticsAndTalisman_, o.winConditions_,   o.experiencePoints_, o.magicItems_,
            o.lives_,             o.gameTime_,              o.selectionTime_,   o.noOfChaosTalisman_,
            o.noOfNeutralTalisman_, o.noOfLawTalisman_,     o.manaLevel_,       o.healthLevel_,
            o.controlLimit_,      o.whichScenario_,         o.placesOfPower_,   o.food_,
            o.enchantedItems_,    o.manaSprites_};
}

bool inRanges(const VLGuiQBSPOptions& options)
{
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    const VLPhysOptionSetting* ranged[] = {&data.experiencePointsSetting(), &data.magicItemsSetting(),
                                           &data.livesSetting(), &data.gameTimeSetting(),
                                           &data.selectionTimeSetting(), &data.chaosTalismanSetting(),
                                           &data.neutralTalismanSetting(), &data.lawTalismanSetting(),
                                           &data.manaLevelSetting(), &data.healthLevelSetting(),
                                           &data.controlLimitSetting()};
    const VLPhysOptionSetting* mapOptions[] = {&data.placesOfPowerSetting(), &data.foodSetting(),
                                               &data.enchantedItemsSetting(), &data.manaSpritesSetting()};
    const std::array<std::int32_t, 19> values = valuesOf(options);
    const auto within = [](std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; };
    bool ok = within(values[0], 0, 2) && within(values[1], 0, 1) && within(values[2], 0, 1);
    for (std::size_t i = 0; i < 11; ++i)
        ok = ok && within(values[3 + i], ranged[i]->minimum, ranged[i]->maximum);
    const auto maps = static_cast<std::int64_t>(VLGuiDataBase::instance().skirmishScenarioCount());
    ok = ok && (values[14] == data.defaultMapIndex() || (values[14] >= 0 && values[14] < maps));
    for (std::size_t i = 0; i < 4; ++i)
        ok = ok && within(values[15 + i], mapOptions[i]->minimum, mapOptions[i]->maximum);
    for (const VLGuiQBSPSlotSelection& slot : options.slots_)
        ok = ok && (slot.locked || (static_cast<std::size_t>(slot.wizardIndex) < data.nWizardNames() &&
                                    slot.race >= 1 && slot.race <= 8));
    return ok;
}

std::string_view line(std::string_view& rest)
{
    const std::size_t end = rest.find('\n');
    const std::string_view first = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return first;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        fuzzsupport::copyDemoFolder("models/planets");
        SysMetaFile::setUseMetaFile(false);
        SysRegistry::instance().setCompanyName("Orvane");
        SysRegistry::instance().setProductName("Velmora 2");
        // The readers' messages and the user-error log are not wanted here.
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        return true;
    }();
    (void)ready;
    SysRegistry& registry = SysRegistry::instance();
    std::string_view rest(reinterpret_cast<const char*>(pData), size);
    registry.setStringValue(section, "wizardSelections", line(rest), SysRegistry::CURRENT_USER);
    registry.setStringValue(section, "raceSelections", line(rest), SysRegistry::CURRENT_USER);
    SysRegistry::KeyHandle key = 0;
    if (registry.createKey(section, &key, SysRegistry::CURRENT_USER) != SysRegistry::SUCCESS)
        __builtin_trap();
    for (const char* name : valueNames)
    {
        std::array<unsigned char, 5> bytes{};
        for (std::size_t i = 0; i < bytes.size() && !rest.empty(); ++i, rest.remove_prefix(1))
            bytes[i] = static_cast<unsigned char>(rest.front());
        switch (bytes[0] % 3)
        {
        case 0:
            registry.setValue(key, name, SysRegistry::INTEGER, bytes.data() + 1, 4);
            break;
        case 1:
            registry.setValue(key, name, SysRegistry::STRING, "x", 2);
            break;
        default:
            registry.setValue(key, name, SysRegistry::BINARY, bytes.data() + 1, 2);
            break;
        }
    }
    registry.closeKey(key);

    const VLGuiQBSPOptions options;
    if (!inRanges(options))
        __builtin_trap();
    options.save();
    const VLGuiQBSPOptions readBack;
    std::vector<VLGuiQBSPSlotSelection> open;
    for (const VLGuiQBSPSlotSelection& slot : options.slots_)
        if (!slot.locked)
            open.push_back(slot);
    for (std::size_t i = 0; i < readBack.slots_.size(); ++i)
        if ((i < open.size() ? !(readBack.slots_[i] == open[i]) : !readBack.slots_[i].locked))
            __builtin_trap();
    if (valuesOf(readBack) != valuesOf(options))
        __builtin_trap();
    return 0;
}
