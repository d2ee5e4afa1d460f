#pragma once
// A concrete logic broker with no player or session handling of its own, for the tests, the
// message harness and the broker benchmark.

#include "game/logic/services/messagebroker.hpp"

#include <cstdint>

namespace logictest
{
class QuietBroker : public VLLogMessageBroker
{
public:
    void playerAdded(const NetPlayerInfo&) override {}
    void playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void hostMigrated() override {}
    void sessionLost() override {}
    void sessionsChanged() override {}
    void networkClosed() override {}
};
} // namespace logictest
