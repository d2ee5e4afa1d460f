#pragma once
// What the GUI message broker's session tests share: the demo's data in the working folder, a
// multiplayer data store on a session of 127.0.0.1, the network's messages handled until a
// condition holds (always for a bounded time), the bytes of a store, and joiners: children of
// this program (GuiSessionChild.Run) that join the session and carry out commands the test
// hands them one by one through meeting files, answering with their state.

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/core/multiplayerplayerdata.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VLLogScoreSheet;

namespace brokertest
{
using namespace std::chrono_literals;
using Record = VLGuiMultiplayerPlayerData;
using Bytes = std::vector<std::uint8_t>;

// The longest any wait of these tests lasts: a loaded machine of two cores is slow, not stuck.
inline constexpr std::chrono::milliseconds patience = 90s;

// The demo's data and greenvale's planet (the multiplayer scenario's) copied into the working
// folder, the packed archive off, the data parser read again; with extra wizard names
// ("wizard_extra1", ...) after the demo's two.
void useDemoData(std::size_t extraWizards = 0);
// Every "<name>_available" variable of the general data's wizards set to the value.
void setWizardsAvailable(int available);

// Chooses TCP/IP on 127.0.0.1 and initialises it.
bool openConnection();
// The name of the session this program hosts: its own, among the sessions of other programs.
std::string sessionName();
// Hosts the session as "hosty" and waits until the store holds the host's record.
bool hostSession(const VLGuiMultiplayerDataStore& store);
// Handles the network's messages every 5 ms until the condition holds, at most limit; whether it held.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = patience);

std::string hexOf(const std::uint8_t* pBytes, std::size_t length);
Bytes bytesOfHex(const std::string& hex);
// The store's records in ascending id order and its settings block, as ALL_MULTIPLAYER_DATA
// carries them, in hexadecimal.
std::string storeBytes(const VLGuiMultiplayerDataStore& store);
// The record of the id; none when the store has none.
std::optional<Record> recordOf(const VLGuiMultiplayerDataStore& store, std::uint32_t id);
// Whether a chat line of the text is in the history.
bool hasChatLine(const VLGuiMultiplayerDataStore& store, const std::string& text);

// A battle's world as the multiplayer loading leaves it, without a level: the races made, races 1
// ("law") and 2 ("chaos") named, the local race driven here and the other one remote, the score
// sheet below, the records' lives in the game data, 60 s of a timed game left; the broker told
// that the battle runs. endBattle tears it down.
void startBattle(VLGuiMultiplayerDataStore& store, std::int32_t localRace);
void endBattle(VLGuiMultiplayerDataStore& store);
VLLogScoreSheet& battleSheet();

// A GUI message with the header of the code and the given fields.
Bytes guiMessage(std::uint32_t code, const Bytes& fields = {});
Bytes playerDataMessage(std::uint32_t code, const Record& record);

// Hears what the broker tells its listeners.
struct HeardListener : VLGuiMultiplayerListener
{
    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) override;
    void sessionLost() override { ++lost; }
    void hostMigrated() override { ++migrated; }
    void gameStarting() override { ++starting; }

    std::vector<std::uint32_t> left;
    int lost = 0;
    int migrated = 0;
    int starting = 0;
};

// The "key=value" lines of a joiner's answer.
using State = std::map<std::string, std::string>;
State stateOf(const std::string& answer);

// A joiner: a child of this program that joins the session under the name and answers commands.
class Joiner
{
public:
    // Starts it; ready() waits until it has joined and holds a race.
    Joiner(const std::string& role, const std::string& name);
    // Tells it to end and waits for it.
    ~Joiner();
    Joiner(const Joiner&) = delete;
    Joiner& operator=(const Joiner&) = delete;

    bool ready();
    std::uint32_t id() const { return id_; }
    // Hands it the command and handles the network's messages until it answers: its state after
    // the command, empty when it did not answer in time.
    State run(const std::string& command);
    // Ends it; what it wrote.
    std::string finish();

private:
    std::string role_;
    std::uint32_t id_ = 0;
    int commands_ = 0;
    bool finished_ = false;
    std::future<std::string> child_;
    std::string output_;
};

// The child's side: joins and carries out commands until told to end (GuiSessionChild.Run).
void runJoiner(const std::string& role, const std::string& name);
} // namespace brokertest
