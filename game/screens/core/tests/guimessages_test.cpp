// The GUI messages of a multiplayer set-up byte for byte: the player record, the settings block,
// the two record messages and their readers, the text helpers and the prints.

#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/multiplayersettings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Settings = VLGuiMultiplayerSettings;

// Copies a message's fixed-size array into a vector, so that a result of any length can be
// compared with an expected list and a mismatch fails instead of not compiling.
template <std::size_t N>
Bytes toVector(const std::array<std::uint8_t, N>& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// The write call is given only a pointer, so the buffer must already hold wireSize bytes before it
// is made.
Bytes recordBytes(const VLGuiMultiplayerPlayerData& record)
{
    Bytes bytes(VLGuiMultiplayerPlayerData::wireSize);
    record.write(bytes.data());
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A record whose every field differs from the others and from the defaults.
VLGuiMultiplayerPlayerData fullRecord(std::uint32_t id)
{
    // The numbers run upwards in wire order, low byte first: race 0x05040302 must come out as 2,
    // 3, 4, 5. A swapped field or a reversed byte order therefore breaks the sequence. The flag
    // isAI is 1 and stands where 0x0F would have been.
    VLGuiMultiplayerPlayerData record(id);
    record.race = 0x05040302;
    record.preplayStatus = 0x09080706;
    record.wizardMesh = 0x0A;
    record.livesRemaining = 0x0E0D0C0B;
    record.isAI = 1;
    record.playerSlotDesignation = 0x13121110;
    return record;
}

template <typename T>
std::string printed(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

// The fields are packed without padding: id at 0, race at 4, preplayStatus at 8, wizardMesh at 12,
// livesRemaining at 13, isAI at 17 and playerSlotDesignation at 18, which ends at 22.
TEST(GuiMessageRecords, ThePlayerRecordIs22BytesAtItsOffsets)
{
    // A default record is not all zeros: it has 3 lives at byte 13 and slot designation 8 at byte
    // 18.
    EXPECT_EQ(recordBytes(VLGuiMultiplayerPlayerData()),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 8, 0, 0, 0}));
    Bytes seven = recordBytes(VLGuiMultiplayerPlayerData(7));
    EXPECT_EQ(seven[0], 7);
    seven[0] = 0;
    EXPECT_EQ(seven, recordBytes(VLGuiMultiplayerPlayerData())) << "the rest as a default record";

    // This id has only its highest byte set, so the 1 must land at index 3; the id 7 above shows
    // only byte 0.
    const VLGuiMultiplayerPlayerData full = fullRecord(0x01000000);
    const Bytes bytes = recordBytes(full);
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 1, 0x10, 0x11, 0x12,
                            0x13}));
    EXPECT_EQ(VLGuiMultiplayerPlayerData::read(bytes.data()), full);
}

TEST(GuiMessageRecords, TheSettingsBlockIs68BytesWithItsUnusedBytesZero)
{
    // Each field gets its own number, so that each one's bytes show where it sits.
    Settings settings;
    // Field 5, for example, gets 0x05050515 and is sent as 15 05 05 05 in hex. A one-byte field
    // keeps only the low part, 0x10 plus its number.
    for (int i = 0; i < Settings::N_FIELDS; ++i)
        settings.setValue(static_cast<Settings::Field>(i), 0x01010100u * static_cast<std::uint32_t>(i) + 0x10u + i);
    const auto u32 = [](std::uint32_t field) {
        // The same formula as in the loop above; the two must change together.
        const std::uint32_t value = 0x01010100u * field + 0x10u + field;
        return Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    };
    // Fields 0 to 4 and field 7 take one byte each, and three zero bytes after each run bring the
    // next four-byte field to a multiple of four: field 5 starts at 8 and field 8 at 20. Twelve
    // more four-byte fields end at 68.
    const Bytes expected = concat({{0x10, 0x11, 0x12, 0x13, 0x14}, {0, 0, 0}, u32(5), u32(6), {0x17}, {0, 0, 0},
                                   u32(8), u32(9), u32(10), u32(11), u32(12), u32(13), u32(14), u32(15), u32(16),
                                   u32(17), u32(18), u32(19)});
    ASSERT_EQ(expected.size(), Settings::wireSize);
    EXPECT_EQ(toVector(settings.bytes()), expected);
    EXPECT_EQ(settings.value(Settings::FOOD), 0x12u) << "a one-byte field keeps the low byte";

    // A peer's block: its unused bytes are not taken.
    Bytes received = expected;
    for (const std::size_t unused : {5, 6, 7, 17, 18, 19})
        received[unused] = 0xEE;
    const Settings read = Settings::read(received.data());
    EXPECT_EQ(read, settings);
    // Filled with 0xFF, so that the zeros in the unused places must come from write itself and not
    // from a fresh buffer.
    Bytes written(Settings::wireSize, 0xFF);
    read.write(written.data());
    EXPECT_EQ(written, expected);
}

TEST(GuiMessageRecords, PlayerDataMessagesAre27BytesOfHeaderAndRecord)
{
    const VLGuiMultiplayerPlayerData record = fullRecord(9);
    const Bytes bytes = toVector(VLGuiPlayerDataMessage(PLAYER_DATA, record).bytes());
    // The header is a 1 followed by a four-byte code, low byte first. PLAYER_DATA is 0, so its
    // code bytes are all zero, and the 22 record bytes follow at index 5.
    EXPECT_EQ(bytes, concat({{1, 0, 0, 0, 0}, recordBytes(record)}));
    EXPECT_EQ(toVector(VLGuiPlayerDataMessage(REQUEST_NEXT_WIZARD, record).bytes())[1], 8);

    const auto read = VLGuiPlayerDataMessage::read(bytes.data(), bytes.size());
    // An assertion, because the lines after it dereference the result, which is empty for a
    // refused message.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->header, VLGuiMessageHeader(PLAYER_DATA));
    EXPECT_EQ(read->record, record);

    struct Case
    {
        const char* what;
        Bytes message;
    };
    Bytes logic = bytes;
    // Only the first byte changes and the length stays right, so the refusal must come from the
    // message kind.
    logic[0] = 0;
    Bytes longer = bytes;
    longer.push_back(0);
    // The length has to match exactly: one byte too many is refused just as one too few is.
    const std::vector<Case> refused = {{"a logic message", logic},
                                       {"a byte short", Bytes(bytes.begin(), bytes.end() - 1)},
                                       {"a byte over", longer},
                                       {"a header alone", Bytes(bytes.begin(), bytes.begin() + 5)},
                                       {"less than a header", {1, 0, 0}}};
    for (const Case& c : refused)
        EXPECT_FALSE(VLGuiPlayerDataMessage::read(c.message.data(), c.message.size())) << c.what;
}

TEST(GuiMessageRecords, AllMultiplayerDataIs426BytesWhateverThePlayers)
{
    Settings settings;
    settings.setValue(Settings::WIZARD_MAX_MANA, 150);
    settings.setValue(Settings::RANDOM_SEED, 77);
    VLGuiAllMultiplayerDataMessage message;
    message.setSettings(settings);
    // The size is already full before a record is added: 5 header bytes, 1 count byte, 16 records
    // of 22 bytes and 68 bytes of settings make 426.
    EXPECT_EQ(message.bytes().size(), 426u);
    for (std::uint32_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(message.addRecord(fullRecord(id)));

    const Bytes bytes = toVector(message.bytes());
    ASSERT_EQ(bytes.size(), 426u);
    // The sixth byte is the record count, which the three addRecord calls raised to 3.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{1, 2, 0, 0, 0, 3}));
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        // Record i starts at 6 + 22 * i, so record 2 takes bytes 50 to 71. Places past the count
        // hold default records, with their 3 lives and slot 8, rather than zeros.
        const Bytes record(bytes.begin() + 6 + 22 * i, bytes.begin() + 6 + 22 * (i + 1));
        EXPECT_EQ(record, recordBytes(i < 3 ? fullRecord(i + 1) : VLGuiMultiplayerPlayerData())) << "record " << i;
    }
    EXPECT_EQ(Bytes(bytes.begin() + 358, bytes.end()), toVector(settings.bytes()));

    const auto read = VLGuiAllMultiplayerDataMessage::read(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count(), 3u);
    EXPECT_EQ(read->record(2), fullRecord(3));
    EXPECT_EQ(read->settings(), settings);
    EXPECT_EQ(toVector(read->bytes()), bytes);

    // Sixteen fit, a seventeenth does not.
    VLGuiAllMultiplayerDataMessage full;
    for (std::uint32_t id = 1; id <= 16; ++id)
        ASSERT_TRUE(full.addRecord(fullRecord(id)));
    // A refused record leaves the message as it was, with the count still at 16.
    EXPECT_FALSE(full.addRecord(fullRecord(17)));
    EXPECT_EQ(full.count(), 16u);
}

TEST(GuiMessageRecords, AReceivedAllMultiplayerDataReadsOnlyItsCountedRecords)
{
    VLGuiAllMultiplayerDataMessage message;
    message.addRecord(fullRecord(4));
    Bytes bytes = toVector(message.bytes());
    // What follows the counted records is not read.
    std::fill(bytes.begin() + 6 + 22, bytes.begin() + 358, std::uint8_t{0xAB});
    auto read = VLGuiAllMultiplayerDataMessage::read(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count(), 1u);
    EXPECT_EQ(read->record(0), fullRecord(4));
    // The 0xAB bytes lie where this record would be, yet it reads as a default one because the
    // count is 1.
    EXPECT_EQ(read->record(1), VLGuiMultiplayerPlayerData());

    // A count above 16 is taken as 16.
    bytes[5] = 200;
    read = VLGuiAllMultiplayerDataMessage::read(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count(), 16u);
    // The limited count is also what gets written out again, so the 200 is not passed on.
    EXPECT_EQ(read->bytes()[5], 16);

    // Only the stated length shrinks while the buffer stays whole: one byte short, a bare header,
    // and nothing at all.
    for (const std::size_t length : {std::size_t{425}, std::size_t{5}, std::size_t{0}})
        EXPECT_FALSE(VLGuiAllMultiplayerDataMessage::read(bytes.data(), length)) << length;
    bytes.push_back(0);
    EXPECT_FALSE(VLGuiAllMultiplayerDataMessage::read(bytes.data(), bytes.size())) << "427 bytes";
}

TEST(GuiMessageText, TextIsCutToTheMessageLimitAndEndsWithAZero)
{
    // With the 5 header bytes this fills a message of 2048 bytes.
    EXPECT_EQ(guiMessageMaxPayload(), 2043u);
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t capacity;
        std::size_t written;
    };
    // The written size includes the closing zero, so 2,042 characters just fit in 2,043 bytes, and
    // 3,000 are cut to the same 2,042. The text with a zero inside is built with its length of 5,
    // since otherwise the string itself would end at "ab" and the case would show nothing.
    const std::vector<Case> cases = {
        {"empty", "", guiMessageMaxPayload(), 1},
        {"short", "hello", guiMessageMaxPayload(), 6},
        {"3,000 characters", std::string(3000, 'x'), guiMessageMaxPayload(), 2043},
        {"2,042 characters", std::string(2042, 'x'), guiMessageMaxPayload(), 2043},
        {"up to its zero byte", std::string("ab\0cd", 5), guiMessageMaxPayload(), 3},
        {"a room of one", "hello", 1, 1},
        {"no room", "hello", 0, 0},
    };
    for (const Case& c : cases)
    {
        // One byte more than the capacity serves as a marker, which also gives the case with no
        // room a byte to check.
        std::vector<std::uint8_t> buffer(c.capacity + 1, 0xEE);
        const std::size_t written = copyTextToMessage(buffer.data(), c.capacity, c.text);
        EXPECT_EQ(written, c.written) << c.what;
        // With nothing written, written - 1 would wrap round to a huge index.
        if (written > 0)
        {
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + written - 1), c.text.substr(0, written - 1)) << c.what;
            EXPECT_EQ(buffer[written - 1], 0) << c.what;
        }
        EXPECT_EQ(buffer[written], 0xEE) << c.what << ": nothing written past the text";
    }
    EXPECT_EQ(guiMessageLength(1), 6u);
    EXPECT_EQ(guiMessageLength(2043), 2048u);
}

TEST(GuiMessagePrints, CodesRecordsAndMessages)
{
    EXPECT_EQ(printed(VLGuiMessageHeader(ALL_MULTIPLAYER_DATA)), "1 ALL_MULTIPLAYER_DATA");
    EXPECT_EQ(printed(VLGuiMessageHeader(START_GAME)), "1 START_GAME");
    // An unknown code prints a sentence with its own line end, unlike the known names.
    EXPECT_EQ(printed(VLGuiMessageHeader(7)), "1 Unknown message code (vlgui) 7\n");

    VLGuiMultiplayerPlayerData record(7);
    record.race = 2;
    record.wizardMesh = 'A';
    record.isAI = 1;
    record.playerSlotDesignation = 4;
    // The print puts no separator between a value and the next label, so mesh 'A' runs into
    // "livesRemaining" as "AlivesRemaining". The lives and preplayStatus shown are the defaults, 3
    // and 0.
    const std::string recordText =
        "VLGuiMultiplayerPlayerData id 7race RACE_2preplayStatus 0wizardMesh AlivesRemaining 3isAI 1"
        "playerSlotDesignation4";
    EXPECT_EQ(printed(record), recordText);
    EXPECT_EQ(printed(VLGuiPlayerDataMessage(PLAYER_DATA, record)),
              "VLGuiPlayerDataMessage 1 PLAYER_DATA " + recordText + "\n");

    VLGuiAllMultiplayerDataMessage message;
    message.addRecord(record);
    message.addRecord(record);
    // The count is printed as a raw character, the byte 2 and not the digit "2", and each record
    // starts on a new line after a space.
    EXPECT_EQ(printed(message), "VLGuiAllMultiplayerDataMessage 1 ALL_MULTIPLAYER_DATA elements: \x02\n " + recordText +
                                    "\n " + recordText + "\n");
}
