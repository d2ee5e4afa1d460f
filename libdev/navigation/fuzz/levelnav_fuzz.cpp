// A level's navigation file as the scenario reads it into a new space, followed by the space's
// next update (the beacons' cover) and a route search over each graph that the file filled.

#include "navigation/fuzz/fuzzspace.hpp"

#include "navigation/beacongraph.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilereader.hpp"

#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

namespace
{
void searchAcross(NavManager& space, NavBeaconGraph& graph)
{
    if (graph.beacons().size() < 2)
        return;
    NavBeaconPassageTest test(space);
    graph.nearestBeacon(MexPoint2d(320.0f, 320.0f), 1.0f, test, true);
    graph.routeNow(graph.beacons().front(), graph.beacons().back(), 0.5f, 10.0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzPrepareSpaces();
    const std::string name = fuzzsupport::writeInput("level.nav", pData, size);
    NavManager space(new FuzzFlatTerrain, new FuzzRaces, 10.0f, false);
    NavObstacleFileReader().read(SysPathName(name), space);
    space.update();
    searchAcross(space, space.impl().groundGraph());
    searchAcross(space, space.impl().flyingGraph());
    return 0;
}
