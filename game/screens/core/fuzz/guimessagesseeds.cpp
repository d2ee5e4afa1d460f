// guimessagesseeds <folder>: writes the seeds of the GUI message harness into the folder: a message
// of each code, as the set-up sends them.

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
// No sender byte comes first here, unlike in the broker's seeds: this harness reads the message
// header from the first byte of the input.
void writeSeed(const std::filesystem::path& path, const std::uint8_t* pBytes, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pBytes), static_cast<std::streamsize>(size));
}

// Wizard and slot are both derived from the race, so race 2 gives wizard 1 and slot 1. The race
// must be at least 1, as 0 would wrap the wizard to 255.
VLGuiMultiplayerPlayerData player(std::uint32_t id, std::uint32_t race, bool isAI)
{
    VLGuiMultiplayerPlayerData record(id);
    record.race = race;
    record.wizardMesh = static_cast<std::uint8_t>(race - 1);
    record.preplayStatus = isAI ? 1 : 0;
    record.isAI = isAI ? 1 : 0;
    record.playerSlotDesignation = race - 1;
    return record;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: guimessagesseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    // These four codes share one record layout and one reader in the harness, so the same player
    // serves for all and only the code differs.
    for (const auto& [name, code] : {std::pair{"player-data", PLAYER_DATA}, {"request-change", REQUEST_CHANGE_PLAYER_DATA},
                                     {"previous-wizard", REQUEST_PREVIOUS_WIZARD}, {"next-wizard", REQUEST_NEXT_WIZARD}})
    {
        const auto bytes = VLGuiPlayerDataMessage(code, player(0x1234, 2, false)).bytes();
        writeSeed(folder / name, bytes.data(), bytes.size());
    }

    VLGuiAllMultiplayerDataMessage all;
    // Races 1, 2 and 3 put the three players in slots 0, 1 and 2, so no two share a slot.
    all.addRecord(player(0x1234, 1, false));
    all.addRecord(player(1, 2, true));
    all.addRecord(player(2, 3, true));
    VLGuiMultiplayerSettings settings;
    const std::array<std::uint32_t, VLGuiMultiplayerSettings::N_FIELDS> values{0,  4,  4, 1, 4,  100, 100,
                                                                               77, 1,  0, 1, 200, 3,   3,
                                                                               20, 60, 2, 2, 2,   10};
    // Position in the list decides which field gets which value, so the order must follow the
    // Field enumeration.
    for (int i = 0; i < VLGuiMultiplayerSettings::N_FIELDS; ++i)
        settings.setValue(static_cast<VLGuiMultiplayerSettings::Field>(i), values[i]);
    all.setSettings(settings);
    const auto allBytes = all.bytes();
    writeSeed(folder / "all-multiplayer-data", allBytes.data(), allBytes.size());

    for (const auto& [name, code] : {std::pair{"chat-text", CHAT_TEXT}, {"system-chat-text", SYSTEM_CHAT_TEXT}})
    {
        // The buffer has the greatest length a message may have, but only the used part is
        // written. The count from copyTextToMessage includes the closing zero, so these 19
        // characters give a payload of 20, from which guiMessageLength works out the length of the
        // whole message.
        std::vector<std::uint8_t> message(guiMessageMaxLength);
        VLGuiMessageHeader(code).write(message.data());
        const std::size_t payload = copyTextToMessage(message.data() + VLGuiMessageHeader::wireSize,
                                                      guiMessageMaxPayload(), "Ready when you are.");
        writeSeed(folder / name, message.data(), guiMessageLength(payload));
    }

    // These messages are a header and nothing more; the harness reads and prints the header, then
    // its switch falls to the default case.
    for (const auto& [name, code] : {std::pair{"start-game", START_GAME}, {"request-all", REQUEST_ALL_MULTIPLAYER_DATA},
                                     {"pause-game", PAUSE_GAME}, {"end-timed-game", END_TIMED_GAME}})
    {
        std::array<std::uint8_t, VLGuiMessageHeader::wireSize> header{};
        VLGuiMessageHeader(code).write(header.data());
        writeSeed(folder / name, header.data(), header.size());
    }
    return 0;
}
