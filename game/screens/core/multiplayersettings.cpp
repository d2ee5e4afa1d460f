/*
 * Reads and writes game settings inside one flat byte block through a single table of offsets,
 * widths and registry names, indexed by the Field enum. value and setValue convert single fields,
 * read and write move the block as raw bytes, and the stream operator walks the same table.
 * acceptedRange stands apart: setValue does not consult it, so a caller who wants a checked value
 * must test the range first.
 */
#include "game/screens/core/multiplayersettings.hpp"

#include "game/screens/core/impl/wirefields.hpp"

#include "game/data/generaldata.hpp"

#include <cassert>
#include <cstring>
#include <ostream>

namespace
{
struct FieldLayout
{
    std::size_t offset;
    std::size_t width;
    const char* registryName;
};

using Settings = VLGuiMultiplayerSettings;

// The rows must stand in the order of Field, since lookups use the enum value as the index. The
// gaps keep the 4-byte fields on multiples of four: mana sprites ends at 5, yet wizard max mana
// starts at 8.
constexpr std::array<FieldLayout, Settings::N_FIELDS> layout{{
    {0, 1, "which scenario"},
    {1, 1, "places of power"},
    {2, 1, "food"},
    {3, 1, "enchanted items"},
    {4, 1, "mana sprites"},
    {8, 4, "wizard max mana"},
    {12, 4, "wizard max hit points"},
    {16, 1, nullptr},
    {20, 4, "magic items type"},
    {24, 4, "statistics and talisman"},
    {28, 4, "win conditions"},
    {32, 4, "xps"},
    {36, 4, "magic items"},
    {40, 4, "lives"},
    {44, 4, "game time"},
    {48, 4, "selection time"},
    {52, 4, "no of chaos talisman"},
    {56, 4, "no of neutral talisman"},
    {60, 4, "no of law talisman"},
    {64, 4, "control limit"},
}};

// The last row gives 64 + 4 = 68. A forgotten row would leave a zeroed one at the end, giving 0,
// and stop the build; the order of the rows is not checked.
static_assert(layout.back().offset + layout.back().width == Settings::wireSize);

Settings::Range rangeOf(const VLPhysOptionSetting& setting)
{
    return {setting.minimum, setting.maximum, static_cast<std::uint32_t>(setting.defaultValue)};
}

Settings::Range rangeOf(std::int64_t maximum, std::int32_t defaultValue)
{
    return {0, maximum, static_cast<std::uint32_t>(defaultValue)};
}
} // namespace

std::size_t VLGuiMultiplayerSettings::offset(Field field)
{
    return layout.at(field).offset;
}

std::size_t VLGuiMultiplayerSettings::width(Field field)
{
    return layout.at(field).width;
}

const char* VLGuiMultiplayerSettings::registryName(Field field)
{
    return layout.at(field).registryName;
}

std::uint32_t VLGuiMultiplayerSettings::value(Field field) const
{
    const FieldLayout& at = layout.at(field);
    return at.width == 1 ? bytes_[at.offset] : vlGuiWire::getU32(bytes_.data() + at.offset);
}

void VLGuiMultiplayerSettings::setValue(Field field, std::uint32_t value)
{
    const FieldLayout& at = layout.at(field);
    // The cast drops the higher bits, so 256 stored in a one-byte field reads back as 0.
    if (at.width == 1)
        bytes_[at.offset] = static_cast<std::uint8_t>(value);
    else
        vlGuiWire::putU32(bytes_.data() + at.offset, value);
}

void VLGuiMultiplayerSettings::write(std::uint8_t* pBytes) const
{
    std::memcpy(pBytes, bytes_.data(), wireSize);
}

VLGuiMultiplayerSettings VLGuiMultiplayerSettings::read(const std::uint8_t* pBytes)
{
    VLGuiMultiplayerSettings settings;
    // Copying field by field leaves the gaps 0 whatever the source holds there. Equality compares
    // the whole block, so stray gap bytes would make two equal set-ups differ.
    for (const FieldLayout& at : layout)
        std::memcpy(settings.bytes_.data() + at.offset, pBytes + at.offset, at.width);
    return settings;
}

std::optional<VLGuiMultiplayerSettings::Range> VLGuiMultiplayerSettings::acceptedRange(
    Field field, const VLPhysGeneralData& data, std::size_t nMultiplayerScenarios)
{
    switch (field)
    {
    case SCENARIO_INDEX:
        // With 5 scenarios the indices 0 to 4 pass; with none the signed maximum is -1 and
        // contains rejects every value.
        return rangeOf(static_cast<std::int64_t>(nMultiplayerScenarios) - 1, data.defaultMapIndex());
    case PLACES_OF_POWER:
        return rangeOf(data.placesOfPowerSetting());
    case FOOD:
        return rangeOf(data.foodSetting());
    case ENCHANTED_ITEMS:
        return rangeOf(data.enchantedItemsSetting());
    case MANA_SPRITES:
        return rangeOf(data.manaSpritesSetting());
    case WIZARD_MAX_MANA:
        return rangeOf(data.manaLevelSetting());
    case WIZARD_MAX_HIT_POINTS:
        return rangeOf(data.healthLevelSetting());
    case RANDOM_SEED:
        return std::nullopt;
    case MAGIC_ITEMS_TYPE:
        return rangeOf(2, data.defaultMagicItemsType());
    case STATISTICS_AND_TALISMAN:
        return rangeOf(1, data.defaultStatisticsAndTalisman());
    case WIN_CONDITIONS:
        return rangeOf(1, data.defaultWinConditions());
    case XPS:
        return rangeOf(data.experiencePointsSetting());
    case MAGIC_ITEMS:
        return rangeOf(data.magicItemsSetting());
    case LIVES:
        return rangeOf(data.livesSetting());
    case GAME_TIME:
        return rangeOf(data.gameTimeSetting());
    case SELECTION_TIME:
        return rangeOf(data.selectionTimeSetting());
    case CHAOS_TALISMANS:
        return rangeOf(data.chaosTalismanSetting());
    case NEUTRAL_TALISMANS:
        return rangeOf(data.neutralTalismanSetting());
    case LAW_TALISMANS:
        return rangeOf(data.lawTalismanSetting());
    case CONTROL_LIMIT:
        return rangeOf(data.controlLimitSetting());
    case N_FIELDS:
        break;
    }
    // N_FIELDS is a count, not a field: asking for it stops a debug build and otherwise yields no
    // range.
    assert(false);
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerSettings& settings)
{
    out << "VLGuiMultiplayerSettings";
    for (std::size_t i = 0; i < layout.size(); ++i)
    {
        const char* name = layout[i].registryName;
        // The seed has no registry name, and streaming a null character pointer is undefined.
        out << " " << (name ? name : "random seed") << " "
            << settings.value(static_cast<VLGuiMultiplayerSettings::Field>(i)) << ";";
    }
    return out << std::endl;
}
