/*
 * Turns the items met while a level file is parsed into obstacles, beacons and arcs of one
 * navigation space. read() chooses the space and its ground graph, then hands over to the base
 * reader, whose callbacks are the methods below. Obstacles are placed with a default-constructed
 * transform, since no entity stands behind them. A beacon graph section changes the graph that the
 * beacons and arcs after it go to.
 */
#include "navigation/obstaclefilereader.hpp"

#include "navigation/beacongraph.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"

#include "maths/transform3d.hpp"
#include "system/pathname.hpp"

bool NavObstacleFileReader::read(const SysPathName& path, NavManager& space)
{
    // Both pointers must be set before parsing, because the callbacks do nothing without them.
    pSpace_ = &space;
    pGraph_ = &space.impl().groundGraph();
    return ObstacleFileReader::read(path);
}

void NavObstacleFileReader::interiorLevel()
{
    if (!pSpace_)
        return;
    pSpace_->impl().setWholeLevelInterior();
    // The beacons' cover flags follow at the next update.
    pSpace_->impl().markGroundBeaconsStale();
}

void NavObstacleFileReader::settle(NavObstacle* pHandle, std::int32_t importance) const
{
    // A handle without a body has nothing to own it, so it is deleted at once.
    if (!pHandle->body())
    {
        delete pHandle;
        return;
    }
    pHandle->setOwnsHandle(true);
    // Runs after the body's constructor has made its own choice of size class, and so overrides
    // it.
    if (importance != 0)
        pHandle->setLarge(importance == 1);
}

void NavObstacleFileReader::circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                                   std::int32_t importance)
{
    if (!pSpace_)
        return;
    settle(new NavCircleObstacle(*pSpace_, circle.centre().x(), circle.centre().y(), circle.radius(), minHeight,
                                 maxHeight, MexTransform3d(), mask),
           importance);
}

void NavObstacleFileReader::barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide,
                                    float minHeight, float maxHeight, std::uint32_t mask, std::int32_t importance)
{
    if (!pSpace_)
        return;
    settle(new NavBarrierObstacle(*pSpace_, from, to, openSide, minHeight, maxHeight, MexTransform3d(), mask),
           importance);
}

void NavObstacleFileReader::polygon(const MexPoint2d& centre, const Points& vertices, const SubPolygons& subPolygons,
                                    float minHeight, float maxHeight, std::uint32_t mask, std::int32_t importance)
{
    if (!pSpace_)
        return;
    // Each sub-polygon becomes an obstacle of its own, so a concave shape can be given as convex
    // pieces; a refused piece does not stop the others.
    for (const Indices& indices : subPolygons)
    {
        ctl_vector<MexPoint2d> moved;
        moved.reserve(indices.size());
        // Vertices are offsets from the centre: centre (10, 5) and vertex (-1, 2) give (9, 7).
        // Each index must be below vertices.size().
        for (std::uint32_t index : indices)
            moved.emplace_back(vertices[index].x() + centre.x(), vertices[index].y() + centre.y());
        settle(new NavPolygonObstacle(*pSpace_, moved, minHeight, maxHeight, MexTransform3d(), mask), importance);
    }
}

void NavObstacleFileReader::beaconGraph(const string& name)
{
    // Any name other than "flying" selects the ground graph.
    if (pSpace_)
        pGraph_ = name == "flying" ? &pSpace_->impl().flyingGraph() : &pSpace_->impl().groundGraph();
}

void NavObstacleFileReader::beacon(const MexPoint2d& position, float radius)
{
    if (pGraph_)
        pGraph_->addBeacon(position, radius);
}

void NavObstacleFileReader::arc(std::uint32_t from, std::uint32_t to, bool /*oneWay*/)
{
    // The reader numbers within the section; the graph holds at least the section's beacons.
    if (!pGraph_)
        return;
    const auto& beacons = pGraph_->beacons();
    // An arc to a beacon that has not been added yet is dropped, so beacons must come before their
    // arcs. With 3 beacons, 0 to 2 is added and 0 to 3 is not.
    if (from < beacons.size() && to < beacons.size())
        pGraph_->addArc(beacons[from], beacons[to]);
}
