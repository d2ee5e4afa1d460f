#pragma once
// A hosted session alone on 127.0.0.1 with the demo world's races and actors, for the tests of the
// order and object messages as this computer receives them: the local player hosts and drives
// race 1, a client (a player id the network does not know) drives race 3, and messages from
// either are handed to the broker directly.

#include "game/logic/scenario/tests/worldfixture.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include <cstdint>
#include <vector>

namespace logictest
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const VLLogMessageWriter& out)
{
    return Bytes(out.data(), out.data() + out.length());
}

class OrdersWorld : public scntest::WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void receive(std::uint32_t sender, const Bytes& message);
    // The messages dropped by the last receive.
    std::uint32_t droppedByLast() const { return lastDropped_; }
    static std::uint16_t idOf(const VLLogActor* pActor);

    TestBroker broker;
    std::uint32_t host = 0;
    std::uint32_t client = 0;

private:
    std::uint32_t lastDropped_ = 0;
};
} // namespace logictest
