#pragma once
// The GUI messages of a multiplayer set-up (a network message whose first byte is 1): the 5-byte
// header (the kind byte 1, then the code as a little-endian u32), the codes, the limit of a text
// message and the two record messages. Every message is exactly as long as its fields:
//     PLAYER_DATA, REQUEST_CHANGE_PLAYER_DATA, REQUEST_PREVIOUS_WIZARD, REQUEST_NEXT_WIZARD
//         27 bytes: the header and one player record (VLGuiPlayerDataMessage)
//     ALL_MULTIPLAYER_DATA  426 bytes: the header, the count of valid records (u8, at most 16),
//         16 player records (the rest default ones) and at 358 the settings block
//     REQUEST_ALL_MULTIPLAYER_DATA, START_GAME, PAUSE_GAME, END_TIMED_GAME  the header alone
//     CHAT_TEXT, SYSTEM_CHAT_TEXT  6 to 2,048 bytes: the header, the text and a zero byte
// The readers take a peer's bytes: a message that is not a GUI message or not of its exact length
// reads as none.

#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/multiplayersettings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

enum VLGuiMessageCode : std::uint32_t
{
    PLAYER_DATA = 0,
    REQUEST_ALL_MULTIPLAYER_DATA = 1,
    ALL_MULTIPLAYER_DATA = 2,
    REQUEST_CHANGE_PLAYER_DATA = 3,
    START_GAME = 4,
    CHAT_TEXT = 5,
    SYSTEM_CHAT_TEXT = 6,
    REQUEST_PREVIOUS_WIZARD = 7,
    REQUEST_NEXT_WIZARD = 8,
    PAUSE_GAME = 9,
    END_TIMED_GAME = 10
};

// The name printed for codes 0 to 4 ("PLAYER_DATA" ... "START_GAME"); null for any other.
const char* guiMessageCodeName(std::uint32_t code);

// The network's limit of a message, and what a GUI message may carry after its header.
constexpr std::size_t guiMessageMaxLength = 2048;
constexpr std::size_t guiMessageMaxPayload()
{
    return 2043;
}
constexpr std::size_t guiMessageLength(std::size_t payloadLength)
{
    return payloadLength + 5;
}
// Copies the text up to its first zero byte, at most capacity - 1 characters of it, and a zero
// byte into the buffer: the bytes written (the characters copied + 1; 0 for a capacity of 0).
std::size_t copyTextToMessage(std::uint8_t* pBuffer, std::size_t capacity, std::string_view text);

class VLGuiMessageHeader
{
public:
    static constexpr std::size_t wireSize = 5;
    static constexpr std::uint8_t guiKind = 1;

    VLGuiMessageHeader() = default;
    explicit VLGuiMessageHeader(std::uint32_t messageCode) : code(messageCode) {}

    void write(std::uint8_t* pBytes) const;
    // None when the message is shorter than a header or its first byte is not 1.
    static std::optional<VLGuiMessageHeader> read(const std::uint8_t* pBytes, std::size_t length);

    bool operator==(const VLGuiMessageHeader&) const = default;

    std::uint8_t kind = guiKind;
    std::uint32_t code = 0;

    // The kind as a number, a blank and the code's name, or "Unknown message code (vlgui) <code>"
    // and a line end.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiMessageHeader& header);
};

class VLGuiPlayerDataMessage
{
public:
    static constexpr std::size_t wireSize = VLGuiMessageHeader::wireSize + VLGuiMultiplayerPlayerData::wireSize;
    using Bytes = std::array<std::uint8_t, wireSize>;

    VLGuiPlayerDataMessage(std::uint32_t code, const VLGuiMultiplayerPlayerData& playerRecord);

    Bytes bytes() const;
    // A GUI message of exactly 27 bytes, whatever its code (the caller chose the reader by it).
    static std::optional<VLGuiPlayerDataMessage> read(const std::uint8_t* pBytes, std::size_t length);

    VLGuiMessageHeader header;
    VLGuiMultiplayerPlayerData record;

    // "VLGuiPlayerDataMessage ", the header, a blank and the record, one line.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiPlayerDataMessage& message);
};

class VLGuiAllMultiplayerDataMessage
{
public:
    static constexpr std::size_t maxRecords = 16;
    static constexpr std::size_t countOffset = VLGuiMessageHeader::wireSize;
    static constexpr std::size_t recordsOffset = countOffset + 1;
    static constexpr std::size_t settingsOffset = recordsOffset + maxRecords * VLGuiMultiplayerPlayerData::wireSize;
    static constexpr std::size_t wireSize = settingsOffset + VLGuiMultiplayerSettings::wireSize;
    using Bytes = std::array<std::uint8_t, wireSize>;

    // Code ALL_MULTIPLAYER_DATA, no valid records, every setting 0.
    VLGuiAllMultiplayerDataMessage();

    // Appends a valid record; false (and nothing changes) when 16 are there.
    bool addRecord(const VLGuiMultiplayerPlayerData& record);
    std::size_t count() const { return count_; }
    // Any of the 16; those from count() on are default records.
    const VLGuiMultiplayerPlayerData& record(std::size_t index) const { return records_.at(index); }
    const VLGuiMultiplayerSettings& settings() const { return settings_; }
    void setSettings(const VLGuiMultiplayerSettings& settings) { settings_ = settings; }

    Bytes bytes() const;
    // A GUI message of exactly 426 bytes, whatever its code. A count above 16 is taken as 16; the
    // records beyond the count are not read.
    static std::optional<VLGuiAllMultiplayerDataMessage> read(const std::uint8_t* pBytes, std::size_t length);

    VLGuiMessageHeader header{ALL_MULTIPLAYER_DATA};

    // "VLGuiAllMultiplayerDataMessage ", the header, " elements: ", the count as a character and a
    // line end, then each valid record after a blank, one a line.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiAllMultiplayerDataMessage& message);

private:
    std::size_t count_ = 0;
    std::array<VLGuiMultiplayerPlayerData, maxRecords> records_{};
    VLGuiMultiplayerSettings settings_;
};

static_assert(VLGuiPlayerDataMessage::wireSize == 27);
static_assert(VLGuiAllMultiplayerDataMessage::settingsOffset == 358);
static_assert(VLGuiAllMultiplayerDataMessage::wireSize == 426);
static_assert(guiMessageLength(guiMessageMaxPayload()) == guiMessageMaxLength);
