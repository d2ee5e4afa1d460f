// Fuzz harness of the GUI message readers: the input is a peer's message as the network hands it
// over. A GUI message's header chooses its reader by the code (the record messages, a text); what
// reads is printed, written again and read back, and must come back the same.

#include "game/screens/core/guimessages.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace
{
std::ostream& discard()
{
    static std::ostream stream(nullptr);
    return stream;
}

void readPlayerData(const std::uint8_t* pData, std::size_t size)
{
    const auto message = VLGuiPlayerDataMessage::read(pData, size);
    if (!message)
        return;
    discard() << *message;
    // Nothing of a record message is padding: it is written again as it came.
    const VLGuiPlayerDataMessage::Bytes bytes = message->bytes();
    if (!std::equal(bytes.begin(), bytes.end(), pData))
        __builtin_trap();
}

void readAllMultiplayerData(const std::uint8_t* pData, std::size_t size)
{
    const auto message = VLGuiAllMultiplayerDataMessage::read(pData, size);
    if (!message)
        return;
    discard() << *message << message->settings();
    if (message->count() > VLGuiAllMultiplayerDataMessage::maxRecords)
        __builtin_trap();
    const VLGuiAllMultiplayerDataMessage::Bytes bytes = message->bytes();
    const auto again = VLGuiAllMultiplayerDataMessage::read(bytes.data(), bytes.size());
    if (!again || again->bytes() != bytes || again->count() != message->count())
        __builtin_trap();
}

void readText(const std::uint8_t* pData, std::size_t size)
{
    if (size > guiMessageMaxLength)
        return;
    const std::string_view text(reinterpret_cast<const char*>(pData) + VLGuiMessageHeader::wireSize,
                                size - VLGuiMessageHeader::wireSize);
    std::array<std::uint8_t, guiMessageMaxPayload()> payload{};
    const std::size_t written = copyTextToMessage(payload.data(), payload.size(), text);
    if (written == 0 || written > payload.size() || payload[written - 1] != 0 ||
        guiMessageLength(written) > guiMessageMaxLength)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto header = VLGuiMessageHeader::read(pData, size);
    if (!header)
        return 0;
    discard() << *header;
    switch (header->code)
    {
    case PLAYER_DATA:
    case REQUEST_CHANGE_PLAYER_DATA:
    case REQUEST_PREVIOUS_WIZARD:
    case REQUEST_NEXT_WIZARD:
        readPlayerData(pData, size);
        break;
    case ALL_MULTIPLAYER_DATA:
        readAllMultiplayerData(pData, size);
        break;
    case CHAT_TEXT:
    case SYSTEM_CHAT_TEXT:
        readText(pData, size);
        break;
    default:
        break;
    }
    return 0;
}
