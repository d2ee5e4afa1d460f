#pragma once
// VLGuiMultiplayerPlayerData: one player of a multiplayer set-up, a plain record. On the wire (and
// in the PLAYER_DATA, REQUEST_CHANGE_PLAYER_DATA and ALL_MULTIPLAYER_DATA messages) it is 22
// bytes, little-endian, without padding:
//     0 id (u32)   4 race (u32)   8 preplayStatus (u32)   12 wizardMesh (u8)
//     13 livesRemaining (u32)   17 isAI (u8)   18 playerSlotDesignation (u32)
// A default record has every field 0 except 3 lives and slot 8 (no slot).

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class VLGuiMultiplayerPlayerData
{
public:
    static constexpr std::size_t wireSize = 22;
    static constexpr std::uint32_t defaultLives = 3;
    static constexpr std::uint32_t noSlot = 8;

    VLGuiMultiplayerPlayerData() = default;
    explicit VLGuiMultiplayerPlayerData(std::uint32_t playerId) : id(playerId) {}

    // The 22 bytes at pBytes.
    void write(std::uint8_t* pBytes) const;
    static VLGuiMultiplayerPlayerData read(const std::uint8_t* pBytes);

    bool operator==(const VLGuiMultiplayerPlayerData&) const = default;

    // The session's player id of a human player; a small number from 1 upward for a computer player.
    std::uint32_t id = 0;
    // 1 to 8; 0 none yet.
    std::uint32_t race = 0;
    // The player's progress through the pre-game screens.
    std::uint32_t preplayStatus = 0;
    // Index into the general data's wizard names.
    std::uint8_t wizardMesh = 0;
    std::uint32_t livesRemaining = defaultLives;
    std::uint8_t isAI = 0;
    // Set-up slot 0 to 7; 8 no slot.
    std::uint32_t playerSlotDesignation = noSlot;

    // "VLGuiMultiplayerPlayerData id <id>race <race name>preplayStatus <n>wizardMesh <the byte as a
    // character>livesRemaining <n>isAI <n>playerSlotDesignation<n>", without a line end.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerPlayerData& data);
};
