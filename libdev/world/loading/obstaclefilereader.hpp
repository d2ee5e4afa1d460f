#pragma once
// Obstacle and beacon-graph files: where a model blocks movement on the ground (circle, barrier and
// convex polygon obstacles with a height range, attribute mask and importance) and where movement
// may go (beacon graphs: numbered points with a radius, joined by arcs).
//
// ObstacleFileReader parses the format and hands each item, in file order, to an operation of a
// subclass. Keywords ignore case; attribute names are those of the world manager's attribute mask
// set. The reader stops at the first error, reports it and answers false; the items handed out
// before it stay handed out.
//
// Importance: 0 not given, 1 "major", 2 "minor". Open side: 0 not given, 1 "left", 2 "right".

#include "containers/vector.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "utility/tokeniserparser.hpp"

#include <cstdint>

class SysPathName;
class UtlLineTokeniser;
class W4dSpaceBeacon;
class W4dSpaceData;

class ObstacleFileReader : public UtlTokeniserParser
{
public:
    using Points = ctl_vector<MexPoint2d>;
    using Indices = ctl_vector<std::uint32_t>;
    using SubPolygons = ctl_vector<Indices>;

    ObstacleFileReader() = default;
    virtual ~ObstacleFileReader() = default;

    // Reads the file from the packed archive when it is in use, else from disk; true when the
    // whole file was read without error. A file missing from disk gives false.
    bool read(const SysPathName& path);

protected:
    virtual void interiorLevel() {}
    virtual void circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                        std::int32_t importance) = 0;
    virtual void barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide, float minHeight,
                         float maxHeight, std::uint32_t mask, std::int32_t importance) = 0;
    virtual void beaconGraph(const string& /*name*/) {}
    virtual void beacon(const MexPoint2d& position, float radius) = 0;
    // Indices from 0: positions of beacons in the current graph.
    virtual void arc(std::uint32_t from, std::uint32_t to, bool oneWay) = 0;
    // Each sub-polygon lists vertex indices (each below the vertex count) of one convex polygon;
    // every vertex is to be moved by the centre.
    virtual void polygon(const MexPoint2d& centre, const Points& vertices, const SubPolygons& subPolygons,
                         float minHeight, float maxHeight, std::uint32_t mask, std::int32_t importance) = 0;

private:
    struct Common;

    bool parse(UtlLineTokeniser& tokeniser);
    bool parseObstacles(UtlLineTokeniser& tokeniser);
    bool parseCircle(UtlLineTokeniser& tokeniser);
    bool parseBarrier(UtlLineTokeniser& tokeniser);
    bool parsePolygon(UtlLineTokeniser& tokeniser);
    bool parseVertices(UtlLineTokeniser& tokeniser, Points& vertices);
    bool parseSubPolygons(UtlLineTokeniser& tokeniser, SubPolygons& subPolygons);
    bool parseBeaconGraph(UtlLineTokeniser& tokeniser);
    bool parseBeacon(UtlLineTokeniser& tokeniser);
    bool parseArc(UtlLineTokeniser& tokeniser);
    // A line that every item block takes: 1 taken, 0 not this kind, -1 an error.
    int parseCommon(UtlLineTokeniser& tokeniser, Common& common);
    bool parseHeight(UtlLineTokeniser& tokeniser, Common& common);
    bool parseAttributes(UtlLineTokeniser& tokeniser, Common& common);
    bool closeAlone(UtlLineTokeniser& tokeniser);
    bool fail(UtlLineTokeniser& tokeniser);

    std::uint32_t beaconCount_ = 0;
};

// Fills a model's navigation space data. One list of beacons is kept for the whole file, so that
// the arcs of a second graph name the beacons by their position in the file.
class W4dObstacleFileReader : public ObstacleFileReader
{
public:
    bool read(W4dSpaceData& spaceData, const SysPathName& path);

protected:
    void circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                std::int32_t importance) override;
    void barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide, float minHeight,
                 float maxHeight, std::uint32_t mask, std::int32_t importance) override;
    void beacon(const MexPoint2d& position, float radius) override;
    void arc(std::uint32_t from, std::uint32_t to, bool oneWay) override;
    void polygon(const MexPoint2d& centre, const Points& vertices, const SubPolygons& subPolygons, float minHeight,
                 float maxHeight, std::uint32_t mask, std::int32_t importance) override;

private:
    W4dSpaceData* pTarget_ = nullptr;
    ctl_vector<W4dSpaceBeacon*>* pBeacons_ = nullptr;
};
