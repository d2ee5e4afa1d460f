// Fuzz harness of the GUI message broker's receipt: the input's first byte chooses the sender (the
// session host itself, a player with a record, a stranger), the rest is the message as the network
// hands it over. The broker's store hosts a session alone on 127.0.0.1 with one more player of a
// made-up id, the demo's data and six wizard names. After each message every record must be within
// its ranges and every chat line free of control characters and within a message's length; the
// players, settings, chat and clock are then put back, so that each input starts alike. Logic
// messages (first byte 0) are the logic harness's.

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/multiplayersettings.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/screens/core/database.hpp"

#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "simulation/variableholder.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "testsupport/ports.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using Record = VLGuiMultiplayerPlayerData;
using Settings = VLGuiMultiplayerSettings;
constexpr std::uint32_t member = 77;
constexpr std::uint32_t stranger = 90;

struct Session
{
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore;
    VLGuiMultiplayerDataStore::Players players;
    Settings settings;
    std::uint32_t host = 0;
    std::size_t nWizards = 0;
    std::uint32_t maximumLives = 0;
};

void addWizardNames()
{
    std::ifstream in("data/parmdata.dat");
    std::stringstream text;
    text << in.rdbuf();
    std::string parameters = text.str();
    const std::string last = "wizard_chaos models/wizard_chaos.lod models/wizard_chaos.cdf\n";
    std::string names;
    for (int i = 1; i <= 4; ++i)
        names += "wizard_extra" + std::to_string(i) + " models/wizard_law.lod models/wizard_law.cdf\n";
    if (const std::size_t at = parameters.find(last); at != std::string::npos)
        parameters.insert(at + last.size(), names);
    std::ofstream("data/parmdata.dat", std::ios::trunc) << parameters;
}

Session makeSession()
{
    Session made;
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    fuzzsupport::copyDemoFolder("models/planets");
    SysMetaFile::setUseMetaFile(false);
    addWizardNames();
    // A session on 127.0.0.1 only, on a port range of this process's own.
    setenv("VELMORA2_NET_LOOPBACK", "1", 1);
    if (!std::getenv("VELMORA2_NET_PORT_BASE"))
        setenv("VELMORA2_NET_PORT_BASE", testsupport::reservePortBase().c_str(), 1);
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    made.nWizards = data.nWizardNames();
    for (std::size_t i = 0; i < made.nWizards; ++i)
        VLGuiManager::instance().globalVariables().add(
            new SimMetaVariable(data.wizardName(i).name() + "_available", i % 2 == 0 ? 1 : 0));
    made.maximumLives = static_cast<std::uint32_t>(
        Settings::acceptedRange(Settings::LIVES, data, VLGuiDataBase::instance().multiplayerScenarioCount())
            ->maximum);
    made.pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    NetNetwork& network = NetNetwork::instance();
    network.setConnectionOptions({string("127.0.0.1"), string("")});
    if (network.connections().size() != 1 || network.chooseConnection(0) != NetError::OK ||
        network.initialiseConnection() != NetError::OK ||
        network.createGame(string("Fuzz"), string("hosty")) != NetError::OK)
        __builtin_trap();
    made.host = network.localPlayerId();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (made.pStore->players().count(made.host) == 0 && std::chrono::steady_clock::now() < end)
    {
        network.processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (made.pStore->players().count(made.host) == 0)
        __builtin_trap();
    made.pStore->messageBroker().playerAdded(NetPlayerInfo(string("member"), member, 0.0, false, false));
    made.players = made.pStore->players();
    made.settings = made.pStore->settings();
    return made;
}

// Made once and kept; at exit, before the network goes, the session is closed and the store deleted.
Session& session()
{
    static Session* const pSession = [] {
        auto* pMade = new Session(makeSession());
        std::atexit([] {
            NetNetwork::instance().closeSession();
            session().pStore.reset();
        });
        return pMade;
    }();
    return *pSession;
}

bool hasControlCharacter(const string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    return false;
}

void check(const Session& s)
{
    for (const auto& [id, record] : s.pStore->players())
        if (record.id != id || record.race > 8 || record.wizardMesh >= s.nWizards ||
            record.playerSlotDesignation > Record::noSlot || record.preplayStatus > 5 || record.isAI > 1 ||
            record.livesRemaining > s.maximumLives)
            __builtin_trap();
    for (const VLGuiChatHistoryEntry& entry : s.pStore->chatHistory())
        if (hasControlCharacter(entry.name()) || hasControlCharacter(entry.text()) ||
            entry.text().size() > guiMessageMaxPayload() - 1)
            __builtin_trap();
}

void putBack(Session& s)
{
    VLGuiMultiplayerDataStore& store = *s.pStore;
    store.clearPlayers();
    for (const auto& [id, record] : s.players)
        store.setPlayer(record);
    store.setSettings(s.settings);
    store.clearChatHistory();
    SimManager::instance().simTime().resume();
    // What the host answered goes out now, to no one.
    NetNetwork::instance().flushMessages();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    Session& s = session();
    if (size < 2 || size > 1 + guiMessageMaxLength || pData[1] == 0)
        return 0;
    const std::uint32_t senders[] = {s.host, member, stranger};
    const std::uint32_t sender = senders[pData[0] % 3];
    // Exactly the message, so that a read past it is seen.
    const std::unique_ptr<std::uint8_t[]> pMessage(new std::uint8_t[size - 1]);
    std::copy(pData + 1, pData + size, pMessage.get());
    VLGuiMessageBroker& broker = s.pStore->messageBroker();
    const std::uint32_t dropped = broker.droppedCount();
    broker.messageReceived(sender, pMessage.get(), static_cast<std::uint32_t>(size - 1));
    if (broker.droppedCount() - dropped > 1)
        __builtin_trap();
    check(s);
    putBack(s);
    return 0;
}
