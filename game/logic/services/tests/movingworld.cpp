/*
 * Builds and takes down a hosted level in which one process plays both the host and a remote
 * client, and feeds messages from either to the broker.
 */
#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/transform3d.hpp"
#include "network/network.hpp"

namespace logictest
{
void MovingWorld::SetUp()
{
    acttest::MobileWorldTest::SetUp();
    ASSERT_TRUE(hostSession());
    host = NetNetwork::instance().localPlayerId();
    client = host + 1;
    broker.setRacesOfPlayer(host, VLLogMessageBroker::raceBit(1));
    // The client is no player of the session, so the broker learns its races from this call;
    // without it, what it sends for race 3's actors would be refused.
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
}

void MovingWorld::TearDown()
{
    // The world goes first, while the session it ran in is still open.
    acttest::MobileWorldTest::TearDown();
    NetNetwork::instance().closeSession();
}

VLLogMobileActor* MovingWorld::makeCreature(const std::string& className, std::uint32_t id, float x, float y,
                                            std::int32_t race)
{
    return VLLogActorMaker::createMobileActorFromNetwork(id, static_cast<VLPhysRace>(race), className,
                                                         MexTransform3d(MexPoint3d(x, y, 0.0f)), 10, 10,
                                                         VLLogActor::CREATURE);
}

void MovingWorld::receive(std::uint32_t sender, const Bytes& message)
{
    // droppedCount runs on over the whole test, so the difference is what this one message added.
    const std::uint32_t before = broker.droppedCount();
    broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
    lastDropped_ = broker.droppedCount() - before;
}
} // namespace logictest
