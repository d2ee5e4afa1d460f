#pragma once
// A session peer for tests: records every report (with getPeerInfo asked inside createPlayer, as the
// network code does), answers joins and searches as told, and waits for reports with a time limit.
// Child processes of the session tests run a role of their own and print their reports as lines.

#include "platform/session/session.hpp"

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sessiontest
{
using namespace platform::session;
using namespace std::chrono_literals;

inline constexpr Guid testApplication{0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

struct Event
{
    MessageId id = MessageId::asyncOpComplete;
    PlayerId player = 0;
    std::uint32_t reason = 0;
    Result result = 0;
    AsyncHandle handle = 0;
    Result infoResult = 0;
    PlayerInfo info;      // createPlayer: getPeerInfo inside the report
    ApplicationDesc desc; // enumHostsResponse
    std::string sender;   // enumHostsResponse: "host:port"
};

class Recorder
{
public:
    Recorder();
    ~Recorder();

    Peer peer;
    // Answers to indicateConnect and enumHostsQuery; 0 unless set.
    std::atomic<Result> connectAnswer{0};
    std::atomic<Result> queryAnswer{0};
    // Keep received buffers instead of returning them at once.
    std::atomic<bool> keepBuffers{false};

    Result start();
    Result hostSession(const std::u16string& name, std::uint32_t flags, std::uint16_t port = 0);
    Result join(std::uint16_t port, Guid instance = {});

    // Waits until pred (called under the lock) holds; false after the limit.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s);
    bool waitForEvent(MessageId id, std::chrono::milliseconds limit = 10s);

    std::vector<Event> events();
    std::vector<Event> eventsOf(MessageId id);
    // Received messages per sender, in arrival order.
    std::map<PlayerId, std::vector<std::vector<std::uint8_t>>> received();
    std::size_t receivedCount(PlayerId sender);
    std::vector<BufferHandle> keptBuffers();
    PlayerId localId();
    // The peer's player list, sorted by id; empty outside a session.
    std::vector<PlayerId> players();

    // Lines "E <kind> ..." for a parent to read from a child's output.
    void print(const char* prefix = "E");

private:
    static Result handle(void* pContext, MessageId id, void* pMessage);
    Result onMessage(MessageId id, void* pMessage);

    std::recursive_mutex mutex_; // recursive: wait predicates read the events too
    std::condition_variable_any changed_;
    std::vector<Event> events_;
    std::map<PlayerId, std::vector<std::vector<std::uint8_t>>> received_;
    std::vector<BufferHandle> kept_;
    PlayerId localId_ = 0;
};

std::string text(const std::u16string& wide);
std::u16string wide(const std::string& text);

// A parsed line of a child's output: its words after the prefix.
std::vector<std::vector<std::string>> linesOf(const std::string& output, const std::string& prefix = "E");

} // namespace sessiontest
