#pragma once
// The mobile actors' world (the demo planet's level with its navigation space) in a hosted
// session alone on 127.0.0.1: the local player hosts and drives race 1, a client (a player id the
// network does not know) drives race 3, whose creatures' navigation bodies are driven remotely
// here. Messages from either are handed to the broker directly.

#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/services/tests/ordersworld.hpp"

#include <cstdint>
#include <string>

class VLLogMobileActor;

namespace logictest
{
class MovingWorld : public acttest::MobileWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A creature of the class at (x, y) on the ground with the world id, as a peer's announcement
    // makes it.
    VLLogMobileActor* makeCreature(const std::string& className, std::uint32_t id, float x, float y,
                                   std::int32_t race);
    void receive(std::uint32_t sender, const Bytes& message);
    std::uint32_t droppedByLast() const { return lastDropped_; }

    TestBroker broker;
    std::uint32_t host = 0;
    std::uint32_t client = 0;

private:
    std::uint32_t lastDropped_ = 0;
};
} // namespace logictest
