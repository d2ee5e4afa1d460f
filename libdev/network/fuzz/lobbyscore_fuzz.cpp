// The lobby service's settings file as NetLobby reads it, from the current directory.

#include "network/impl/lobbyimpl.hpp"
#include "network/lobby.hpp"

#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool once = [] {
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)once;
    fuzzsupport::writeInput("LobbyScore.ini", pData, size);
    NetLobby lobby(nullptr);
    lobby.impl().readSettings();
    return 0;
}
