#pragma once
// VLGuiMultiplayerSettings: the game settings of a multiplayer set-up, the 68-byte block that the
// data store keeps and the ALL_MULTIPLAYER_DATA message carries byte for byte. Little-endian:
//     0 which scenario (u8)   1 places of power (u8)   2 food (u8)   3 enchanted items (u8)
//     4 mana sprites (u8)     5 unused (3)              8 wizard max mana   12 wizard max hit points
//     16 random seed (u8)     17 unused (3)             20 magic items type  24 statistics and talisman
//     28 win conditions       32 experience points      36 magic items       40 lives
//     44 game time (minutes)  48 selection time         52 chaos talismans   56 neutral talismans
//     60 law talismans        64 control limit          (u32 unless marked)
// The unused bytes are written 0 and never read. A one-byte field keeps the low byte of a value.
//
// Each field but the seed is kept between runs under its registry name, and is accepted from there
// only within its range: the general data's skirmish setting of its name, "which scenario" 0 to the
// number of multiplayer scenarios - 1, "magic items type" 0 to 2, "statistics and talisman" and
// "win conditions" 0 to 1 (the defaults: the general data's default map index, magic items type,
// statistics and talisman and win conditions).

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>

class VLPhysGeneralData;

class VLGuiMultiplayerSettings
{
public:
    // In the order of the block, which is the order they are read and written in the registry.
    enum Field
    {
        SCENARIO_INDEX,
        PLACES_OF_POWER,
        FOOD,
        ENCHANTED_ITEMS,
        MANA_SPRITES,
        WIZARD_MAX_MANA,
        WIZARD_MAX_HIT_POINTS,
        RANDOM_SEED,
        MAGIC_ITEMS_TYPE,
        STATISTICS_AND_TALISMAN,
        WIN_CONDITIONS,
        XPS,
        MAGIC_ITEMS,
        LIVES,
        GAME_TIME,
        SELECTION_TIME,
        CHAOS_TALISMANS,
        NEUTRAL_TALISMANS,
        LAW_TALISMANS,
        CONTROL_LIMIT,
        N_FIELDS
    };

    struct Range
    {
        std::int64_t minimum = 0;
        std::int64_t maximum = 0;
        std::uint32_t defaultValue = 0;

        bool contains(std::uint32_t value) const { return value >= minimum && value <= maximum; }
    };

    static constexpr std::size_t wireSize = 68;

    // Every field 0.
    VLGuiMultiplayerSettings() = default;

    std::uint32_t value(Field field) const;
    void setValue(Field field, std::uint32_t value);

    void write(std::uint8_t* pBytes) const;
    // The fields of the 68 bytes at pBytes; their unused bytes stay 0 here.
    static VLGuiMultiplayerSettings read(const std::uint8_t* pBytes);
    // The block as it travels.
    const std::array<std::uint8_t, wireSize>& bytes() const { return bytes_; }

    static std::size_t offset(Field field);
    // 1 or 4.
    static std::size_t width(Field field);
    // The registry value's name; null for the seed.
    static const char* registryName(Field field);
    // The accepted range and default of a field; none for the seed.
    static std::optional<Range> acceptedRange(Field field, const VLPhysGeneralData& generalData,
                                              std::size_t nMultiplayerScenarios);

    bool operator==(const VLGuiMultiplayerSettings&) const = default;

    // Each field by its registry name and value, one line.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerSettings& settings);

private:
    std::array<std::uint8_t, wireSize> bytes_{};
};
