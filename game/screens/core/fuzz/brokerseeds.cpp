// brokerseeds <folder>: writes the seeds of the message broker's harness into the folder: the
// sender byte (0 the host, 1 the player 77, 2 a stranger) and a message of each code as the
// set-up sends them, some of them out of range.

#include "game/screens/core/guimessages.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The harness takes the first byte modulo 3 as the sender and hands the broker everything after
// it, so the message must start at the second byte. Binary mode keeps the bytes from being
// translated.
void writeSeed(const std::filesystem::path& folder, const std::string& name, std::uint8_t sender, const Bytes& message)
{
    std::ofstream out(folder / name, std::ios::binary);
    out.put(static_cast<char>(sender));
    out.write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
}

// For a code without a payload these bytes are the whole message; text() appends to them.
Bytes header(std::uint32_t code)
{
    Bytes bytes(VLGuiMessageHeader::wireSize);
    VLGuiMessageHeader(code).write(bytes.data());
    return bytes;
}

// Adds the closing zero itself and does not shorten the text: "welcome" becomes 8 payload bytes
// behind the header.
Bytes text(std::uint32_t code, const std::string& chat)
{
    Bytes bytes = header(code);
    bytes.insert(bytes.end(), chat.begin(), chat.end());
    bytes.push_back(0);
    return bytes;
}

// The player 77 as the host made it: race 2, wizard 1, slot 1, 3 lives.
VLGuiMultiplayerPlayerData member()
{
    VLGuiMultiplayerPlayerData record(77);
    record.race = 2;
    record.wizardMesh = 1;
    record.playerSlotDesignation = 1;
    return record;
}

Bytes playerData(std::uint32_t code, const VLGuiMultiplayerPlayerData& record)
{
    const auto bytes = VLGuiPlayerDataMessage(code, record).bytes();
    return Bytes(bytes.begin(), bytes.end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: brokerseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    // The same record goes out twice, once from the player it describes and once from the host, so
    // that only the sender differs.
    VLGuiMultiplayerPlayerData lower = member();
    lower.livesRemaining = 1;
    writeSeed(folder, "own-lost-life", 1, playerData(PLAYER_DATA, lower));
    writeSeed(folder, "host-player-data", 0, playerData(PLAYER_DATA, lower));
    VLGuiMultiplayerPlayerData race = member();
    race.race = 3;
    writeSeed(folder, "request-race", 1, playerData(REQUEST_CHANGE_PLAYER_DATA, race));
    // The harness accepts races up to 8 in a stored record, so 9 is the first value past that
    // range.
    race.race = 9;
    writeSeed(folder, "request-race-9", 1, playerData(REQUEST_CHANGE_PLAYER_DATA, race));
    writeSeed(folder, "request-next-wizard", 1, playerData(REQUEST_NEXT_WIZARD, member()));
    writeSeed(folder, "request-previous-wizard", 1, playerData(REQUEST_PREVIOUS_WIZARD, member()));
    // The record carries the id 90, which is also the id the harness gives to sender 2, so the
    // stranger speaks of itself.
    writeSeed(folder, "stranger-player-data", 2, playerData(PLAYER_DATA, VLGuiMultiplayerPlayerData(90)));

    VLGuiAllMultiplayerDataMessage all;
    all.addRecord(member());
    VLGuiMultiplayerPlayerData computer(1);
    computer.race = 3;
    computer.isAI = 1;
    computer.preplayStatus = 1;
    computer.playerSlotDesignation = 2;
    all.addRecord(computer);
    VLGuiMultiplayerSettings settings;
    // The demo's defaults, a seed of 77.
    const std::array<std::uint32_t, VLGuiMultiplayerSettings::N_FIELDS> values{0,  4,  4, 1, 4,  100, 100,
                                                                               77, 1,  0, 1, 200, 3,   3,
                                                                               20, 60, 2, 2, 2,   10};
    // The values are matched to the fields by position alone, so the list must keep the order of
    // the Field enumeration; a field added without a value here would be sent as zero.
    for (int i = 0; i < VLGuiMultiplayerSettings::N_FIELDS; ++i)
        settings.setValue(static_cast<VLGuiMultiplayerSettings::Field>(i), values[i]);
    all.setSettings(settings);
    // The records and settings must be in place by now, since the seed holds the message as it
    // stands at this call.
    const auto allBytes = all.bytes();
    writeSeed(folder, "all-multiplayer-data", 0, Bytes(allBytes.begin(), allBytes.end()));

    // Each code is written from the host and from the player, for example host-pause-game and
    // member-pause-game, so both senders are tried with identical bytes.
    for (const auto& [name, code] : {std::pair{"request-all", REQUEST_ALL_MULTIPLAYER_DATA},
                                     {"start-game", START_GAME}, {"pause-game", PAUSE_GAME},
                                     {"end-timed-game", END_TIMED_GAME}})
    {
        writeSeed(folder, std::string("host-") + name, 0, header(code));
        writeSeed(folder, std::string("member-") + name, 1, header(code));
    }
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // unsplit, the '1' would become part of the escape. The text thus holds two control
    // characters.
    writeSeed(folder, "chat", 1, text(CHAT_TEXT, "hello <colour:red>\x1b" "1\x1b"));
    writeSeed(folder, "system-chat", 2, text(SYSTEM_CHAT_TEXT, "welcome"));
    // With the closing zero the payload is 2043 bytes.
    writeSeed(folder, "long-chat", 0, text(CHAT_TEXT, std::string(2042, 'x')));
    return 0;
}
