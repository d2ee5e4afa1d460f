// A launch descriptor as the two lobbies read it when the game asks whether a lobby launched it:
// the older lobby's two-call settings read and the address built from it, then the current lobby's.

#include "platform/session/lobby.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <cstdlib>

using namespace platform::session;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const std::string name = fuzzsupport::writeInput("launch.txt", pData, size);
    static const bool once = [&name] {
        setenv("VELMORA2_LOBBY_LAUNCH", (fuzzsupport::workDir() / name).c_str(), 1);
        return true;
    }();
    (void)once;

    LegacyLobby legacy;
    std::uint32_t connectionSize = 0;
    if (legacy.getConnectionSettings(0, nullptr, &connectionSize) == result::legacyBufferTooSmall)
    {
        LegacyConnection connection;
        if (legacy.getConnectionSettings(0, &connection, &connectionSize) == result::ok && !connection.address.empty())
        {
            Address address;
            buildFromDpAddress(address, connection.address.data(), static_cast<std::uint32_t>(connection.address.size()));
        }
    }
    LobbiedApplication current;
    LobbyConnection handle = 0;
    current.initialize(nullptr, [](void*, std::uint32_t, void*) { return result::ok; }, &handle, 0);
    std::uint32_t settingsSize = 0;
    if (handle != 0 && current.getConnectionSettings(handle, nullptr, &settingsSize, 0) == result::bufferTooSmall)
    {
        ConnectionSettings settings;
        current.getConnectionSettings(handle, &settings, &settingsSize, 0);
    }
    // The older lobby's address straight from the input too.
    Address address;
    buildFromDpAddress(address, pData, static_cast<std::uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    return 0;
}
