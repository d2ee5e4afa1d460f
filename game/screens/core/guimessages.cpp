/*
 * Turns the GUI's multiplayer messages into fixed-size byte buffers and back, and prints them for
 * logs. Both messages begin with the same header, a kind byte followed by a 32-bit code, and then
 * carry either one player record or a counted table of records with the settings. Reading checks
 * the header first and the exact message length next, and gives nullopt when either does not fit.
 * The records and the settings encode themselves; the code here only places them at their offsets.
 */
#include "game/screens/core/guimessages.hpp"

#include "game/screens/core/impl/wirefields.hpp"

#include <algorithm>
#include <array>
#include <ostream>

const char* guiMessageCodeName(std::uint32_t code)
{
    // The position in the table is the code, so the order must follow the numbering of the codes:
    // 0 gives "PLAYER_DATA", 4 gives "START_GAME", and 5 or more gives null.
    static const std::array<const char*, 5> names{"PLAYER_DATA", "REQUEST_ALL_MULTIPLAYER_DATA", "ALL_MULTIPLAYER_DATA",
                                                  "REQUEST_CHANGE_PLAYER_DATA", "START_GAME"};
    return code < names.size() ? names[code] : nullptr;
}

// Returns the bytes written including the closing zero: "Hello" into a capacity of 4 stores "Hel"
// and a zero and returns 4. An empty text still writes the zero and returns 1.
std::size_t copyTextToMessage(std::uint8_t* pBuffer, std::size_t capacity, std::string_view text)
{
    if (capacity == 0)
        return 0;
    // Without a zero in the text, find gives npos, the largest size, and min falls back to the
    // text's length.
    const std::size_t end = std::min(text.find('\0'), text.size());
    const std::size_t count = std::min(end, capacity - 1);
    std::copy_n(text.data(), count, pBuffer);
    pBuffer[count] = 0;
    return count + 1;
}

void VLGuiMessageHeader::write(std::uint8_t* pBytes) const
{
    pBytes[0] = kind;
    vlGuiWire::putU32(pBytes + 1, code);
}

std::optional<VLGuiMessageHeader> VLGuiMessageHeader::read(const std::uint8_t* pBytes, std::size_t length)
{
    // The length is tested before the first byte is touched. A longer buffer is accepted, since
    // the header is also read from the front of whole messages; their own read functions demand
    // the exact size.
    if (length < wireSize || pBytes[0] != guiKind)
        return std::nullopt;
    // The code is not compared with the known ones, so a header with an unknown code still reads.
    return VLGuiMessageHeader(vlGuiWire::getU32(pBytes + 1));
}

std::ostream& operator<<(std::ostream& out, const VLGuiMessageHeader& header)
{
    out << static_cast<unsigned>(header.kind) << " ";
    if (const char* name = guiMessageCodeName(header.code))
        out << name;
    else
        out << "Unknown message code (vlgui) " << header.code << std::endl;
    return out;
}

VLGuiPlayerDataMessage::VLGuiPlayerDataMessage(std::uint32_t code, const VLGuiMultiplayerPlayerData& playerRecord)
    : header(code), record(playerRecord)
{
}

VLGuiPlayerDataMessage::Bytes VLGuiPlayerDataMessage::bytes() const
{
    // Zeroed first, so any byte that the writers leave out goes out as 0 rather than as stray
    // memory.
    Bytes bytes{};
    header.write(bytes.data());
    record.write(bytes.data() + VLGuiMessageHeader::wireSize);
    return bytes;
}

std::optional<VLGuiPlayerDataMessage> VLGuiPlayerDataMessage::read(const std::uint8_t* pBytes, std::size_t length)
{
    const std::optional<VLGuiMessageHeader> header = VLGuiMessageHeader::read(pBytes, length);
    if (!header || length != wireSize)
        return std::nullopt;
    return VLGuiPlayerDataMessage(header->code,
                                  VLGuiMultiplayerPlayerData::read(pBytes + VLGuiMessageHeader::wireSize));
}

std::ostream& operator<<(std::ostream& out, const VLGuiPlayerDataMessage& message)
{
    return out << "VLGuiPlayerDataMessage " << message.header << " " << message.record << std::endl;
}

VLGuiAllMultiplayerDataMessage::VLGuiAllMultiplayerDataMessage() = default;

bool VLGuiAllMultiplayerDataMessage::addRecord(const VLGuiMultiplayerPlayerData& record)
{
    // A full table refuses the record and stays unchanged; the caller learns it only from the
    // result.
    if (count_ == maxRecords)
        return false;
    records_[count_++] = record;
    return true;
}

VLGuiAllMultiplayerDataMessage::Bytes VLGuiAllMultiplayerDataMessage::bytes() const
{
    Bytes bytes{};
    header.write(bytes.data());
    bytes[countOffset] = static_cast<std::uint8_t>(count_);
    // All maxRecords slots are written, used or not, which keeps the message at one size and the
    // settings at a fixed offset. The count byte tells the reader how many slots matter.
    for (std::size_t i = 0; i < maxRecords; ++i)
        records_[i].write(bytes.data() + recordsOffset + i * VLGuiMultiplayerPlayerData::wireSize);
    settings_.write(bytes.data() + settingsOffset);
    return bytes;
}

std::optional<VLGuiAllMultiplayerDataMessage> VLGuiAllMultiplayerDataMessage::read(const std::uint8_t* pBytes,
                                                                                   std::size_t length)
{
    const std::optional<VLGuiMessageHeader> header = VLGuiMessageHeader::read(pBytes, length);
    if (!header || length != wireSize)
        return std::nullopt;
    VLGuiAllMultiplayerDataMessage message;
    message.header = *header;
    // The count byte can hold up to 255, so it is cut to maxRecords; this keeps the loop inside
    // the record table and within what addRecord accepts. Slots past the count are ignored.
    const std::size_t count = std::min<std::size_t>(pBytes[countOffset], maxRecords);
    for (std::size_t i = 0; i < count; ++i)
        message.addRecord(
            VLGuiMultiplayerPlayerData::read(pBytes + recordsOffset + i * VLGuiMultiplayerPlayerData::wireSize));
    message.settings_ = VLGuiMultiplayerSettings::read(pBytes + settingsOffset);
    return message;
}

std::ostream& operator<<(std::ostream& out, const VLGuiAllMultiplayerDataMessage& message)
{
    out << "VLGuiAllMultiplayerDataMessage " << message.header << " elements: " << static_cast<char>(message.count_)
        << std::endl;
    for (std::size_t i = 0; i < message.count_; ++i)
        out << " " << message.records_[i] << std::endl;
    return out;
}
