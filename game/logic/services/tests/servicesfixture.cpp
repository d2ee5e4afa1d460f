#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagecodec.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace logictest
{
TestBroker::~TestBroker()
{
    // The network holds a bare pointer to its handler, so it is cleared before the broker goes.
    NetNetwork::instance().setMessageHandler(nullptr);
}

void TestBroker::messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    VLLogMessageBroker::messageReceived(sender, pBytes, length);
    // Asked after the base class has handled the message, so the world time noted already includes
    // a type 32 message's effect.
    if (!isBuffering())
        seen.push_back({sender, length, worldTimeNow()});
}

void TestBroker::castReceivedSpell(VLLogSpell& spell, const VLLogReceivedCast& cast)
{
    // Noted before the base class acts, so the record shows the cast as it was received.
    casts.push_back({&spell, cast});
    VLLogMessageBroker::castReceivedSpell(spell, cast);
}

std::string hexOf(const std::uint8_t* pBytes, std::uint32_t length)
{
    std::string text;
    char digits[4];
    for (std::uint32_t i = 0; i < length; ++i)
    {
        std::snprintf(digits, sizeof digits, "%02x", pBytes[i]);
        text += digits;
    }
    return text;
}

std::vector<std::uint8_t> worldTimeMessage(double time)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::WORLD_TIME);
    out.f64(time);
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

double worldTimeOf(const std::uint8_t* pBytes)
{
    double time = 0.0;
    // The time follows the 5 header bytes, so 13 bytes must be there. Offset 5 is not aligned for
    // a double, hence the copy.
    std::memcpy(&time, pBytes + 5, sizeof time);
    return time;
}

void useDemoData()
{
    SysMetaFile::setUseMetaFile(false);
    // Files already in the working folder are kept, so a test that changes one must put it back
    // itself.
    std::filesystem::copy(testsupport::demoDir() / "data", testsupport::workDir() / "data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    std::filesystem::current_path(testsupport::workDir());
}

void setWorldTime(double seconds)
{
    SimManager::instance().simTime().time(seconds);
}

ChildFolder::ChildFolder(const char* roleVariable)
{
    // Without the variable this is the parent process, which stays in the folder it has.
    if (!std::getenv(roleVariable))
        return;
    namespace fs = std::filesystem;
    const fs::path work = testsupport::workDir();
    const fs::path folder = work / "child";
    fs::create_directories(folder);
    // The level's models and cached terrain are the parent's, which it has read already.
    for (const char* shared : {"models", "pdata"})
    {
        fs::create_directories(work / shared);
        if (!fs::exists(folder / shared))
            fs::create_directory_symlink(work / shared, folder / shared);
    }
    fs::current_path(folder);
}

bool openConnection()
{
    NetNetwork& net = NetNetwork::instance();
    if (net.isConnectionInitialised())
        return true;
    // Index 0 below is chosen unseen, so exactly one connection must be on offer.
    if (net.connections().size() != 1)
        return false;
    net.setConnectionOptions({string("127.0.0.1"), string("")});
    return net.chooseConnection(0) == NetError::OK && net.initialiseConnection() == NetError::OK;
}

bool hostSession()
{
    return openConnection() && NetNetwork::instance().createGame(string("Arena"), string("hosty")) == NetError::OK;
}

std::uint32_t otherPlayer()
{
    for (const NetPlayerInfo& player : NetNetwork::instance().players())
        if (!player.isLocal())
            return player.id();
    return 0;
}

void findSessions(std::chrono::milliseconds limit)
{
    NetNetwork& net = NetNetwork::instance();
    net.enumerateSessions();
    const auto end = std::chrono::steady_clock::now() + limit;
    // Stops at the first name or at the limit; the caller must find out which.
    while (net.sessionNames().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool joinFirstSession()
{
    NetNetwork& net = NetNetwork::instance();
    findSessions(std::chrono::seconds(5));
    if (net.joinGame(0, string("joey")) != NetError::OK)
        return false;
    return pumpUntil([&] { return net.players().size() >= 2; }, std::chrono::seconds(10));
}

void pumpFor(std::chrono::milliseconds span)
{
    // The condition never holds, so the whole span is used.
    pumpUntil([] { return false; }, span);
}
} // namespace logictest
