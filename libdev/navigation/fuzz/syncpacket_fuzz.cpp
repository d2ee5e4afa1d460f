// A navigation-space packet from a peer, read into a network game's space holding copies of
// world ids 1 to 8 and two actors driven here (ids 9 and 10), followed by three updates in which
// the copies are pulled towards their targets, and a packet written back.

#include "navigation/fuzz/fuzzspace.hpp"

#include "navigation/explicitdestination.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <array>
#include <memory>
#include <vector>

namespace
{
class CopiesTerrain : public FuzzFlatTerrain
{
public:
    bool mobileActorById(std::uint16_t id, NavMobileActor*& pActor) const override
    {
        if (id == 0 || id > actors.size())
            return false;
        pActor = actors[id - 1];
        return true;
    }
    std::vector<NavMobileActor*> actors;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzPrepareSpaces();
    SimManager::instance();
    W4dManager::instance().setTime(1.0);
    W4dRoot root(1);
    auto* pTerrain = new CopiesTerrain;
    auto pSpace = std::make_unique<NavManager>(pTerrain, new FuzzRaces, 10.0f, true);
    std::vector<std::unique_ptr<NavMobileActor>> actors;
    for (std::uint16_t id = 1; id <= 10; ++id)
    {
        auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(30.0f * id, 300.0f, 0.0f)));
        pEntity->clientData(id);
        actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, id <= 8, 0));
        actors.back()->setSpeed(id == 3 ? 0.0f : 2.0f);
        pTerrain->actors.push_back(actors.back().get());
    }
    actors[8]->setDestination(NavMobileActor::Destination(
        new NavExplicitDestination(actors[8].get(), MexPoint3d(100.0f, 100.0f, 0.0f), 0)));

    // The body of the message, in a buffer of its own length.
    const std::vector<std::uint8_t> body(pData, pData + size);
    pSpace->readSyncPacket(body.data(), body.size());
    for (double t : {1.1, 1.5, 3.0})
    {
        W4dManager::instance().setTime(t);
        pSpace->update();
    }
    std::array<std::uint8_t, 2000> out{};
    pSpace->writeSyncPacket(out.data(), static_cast<std::uint32_t>(out.size()), 0.3);

    actors.clear();
    pSpace.reset();
    return 0;
}
