#pragma once
// NavObstacleFileReader: puts the items of a level's navigation file into a navigation space:
// its fixed obstacles (owned by their bodies, living as long as the space), the beacons and arcs
// of its ground graph and of the section named "flying" (the flying graph), and the declaration
// that the whole level is an interior. Arc numbers count from the graph's first beacon, so a
// graph is given in one section.

#include "world/loading/obstaclefilereader.hpp"

class NavBeaconGraph;
class NavManager;
class NavObstacle;

class NavObstacleFileReader : public ObstacleFileReader
{
public:
    NavObstacleFileReader() = default;

    // What was read before an error stays in the space; a missing file adds nothing.
    bool read(const SysPathName& path, NavManager& space);

protected:
    void interiorLevel() override;
    void circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                std::int32_t importance) override;
    void barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide, float minHeight,
                 float maxHeight, std::uint32_t mask, std::int32_t importance) override;
    void beaconGraph(const string& name) override;
    void beacon(const MexPoint2d& position, float radius) override;
    void arc(std::uint32_t from, std::uint32_t to, bool oneWay) override;
    void polygon(const MexPoint2d& centre, const Points& vertices, const SubPolygons& subPolygons, float minHeight,
                 float maxHeight, std::uint32_t mask, std::int32_t importance) override;

private:
    // The handle is owned by its body; importance 1 makes it large, 2 not, 0 leaves the shape's
    // choice. A handle that made no body is deleted.
    void settle(NavObstacle* pHandle, std::int32_t importance) const;

    NavManager* pSpace_ = nullptr;
    NavBeaconGraph* pGraph_ = nullptr;
};
