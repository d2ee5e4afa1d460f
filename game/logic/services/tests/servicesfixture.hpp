#pragma once
// What the services' tests share: a broker that the network may call, sessions on 127.0.0.1 and the
// loop that handles their messages, the simulation clock set by hand, and type 32 messages made by hand.

#include "game/logic/services/spellmessages.hpp"
#include "game/logic/services/tests/quietbroker.hpp"

#include "network/tests/pump.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace logictest
{
// A quiet broker that notes every message it is handed (buffered ones again when they are
// dispatched) with the world time after it was applied.
class TestBroker : public QuietBroker
{
public:
    struct Seen
    {
        std::uint32_t sender;
        std::uint32_t length;
        double worldTimeAfter;
    };

    // A cast that a received message asked of the caster's spell.
    struct Cast
    {
        VLLogSpell* pSpell;
        VLLogReceivedCast cast;
    };

    ~TestBroker() override;
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override;
    void castReceivedSpell(VLLogSpell& spell, const VLLogReceivedCast& cast) override;

    std::vector<Seen> seen;
    std::vector<Cast> casts;
};

// The bytes as lower-case hexadecimal digits, two a byte.
std::string hexOf(const std::uint8_t* pBytes, std::uint32_t length);

// A logic message of type 32 carrying the time.
std::vector<std::uint8_t> worldTimeMessage(double time);
// The time of a type 32 message.
double worldTimeOf(const std::uint8_t* pBytes);

// Copies the demo's data into the working folder, the packed archive off (the warnings' log is
// written there too), and works there.
void useDemoData();

// Sets the simulation clock, and with it the world time.
void setWorldTime(double seconds);
// The clock runs on between being set and being read back: the world time is compared within this.
inline constexpr double clockDrift = 1e-3;

// In a child process of a two-process test (the role variable set), works in a folder of its own
// below the test's, so that the two processes never write the same data files; the level's models
// and cached terrain stay shared (the parent has read them before it starts the child).
struct ChildFolder
{
    explicit ChildFolder(const char* roleVariable);
};

// Chooses TCP/IP on 127.0.0.1 and initialises it; true when it could.
bool openConnection();
// Hosts a session alone: the local player is the host.
bool hostSession();

// The id of the session's first player that is not this computer's; 0 when there is none yet.
std::uint32_t otherPlayer();

// Looks for sessions and waits until one is found, for limit at the most.
void findSessions(std::chrono::milliseconds limit);
// Joins the first session found as "joey" and waits until both players are in; whether they are.
bool joinFirstSession();

// Handles the network's messages every 5 ms until a condition holds, for a bounded time; whether it held.
using nettest::pumpUntil;
// Handles the network's messages every 5 ms for span.
void pumpFor(std::chrono::milliseconds span);
} // namespace logictest
