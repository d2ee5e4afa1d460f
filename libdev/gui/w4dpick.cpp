/*
 * Turns a pointer position into a line in the world and finds the entity it meets. guiW4dPickLine
 * builds the line from the scene's camera, then guiW4dPick chooses the domain to start in and runs
 * the recursive search from there. entryOverGround serves that choice for a line that begins
 * outside the level. The search reports a distance along the line, which is turned back into a
 * point at the end.
 */
#include "gui/w4dpick.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/camera.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/domainsearch.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace
{
constexpr float PICK_LENGTH = 500000.0f;

// The point at which the line first comes over the level's ground (0 .. xLength, 0 .. yLength),
// when it starts outside it and comes over it at all.
bool entryOverGround(const MexLine3d& line, const LevelTerrainQuery& terrain, MexPoint3d* pEntry)
{
    const MexPoint3d& start = line.end1();
    const MexPoint3d& end = line.end2();
    const double x0 = start.x(), y0 = start.y();
    const double dx = double(end.x()) - x0, dy = double(end.y()) - y0;
    const double xLength = terrain.xLength(), yLength = terrain.yLength();
    if (x0 >= 0.0 && x0 <= xLength && y0 >= 0.0 && y0 <= yLength)
        return false;
    // Fractions of the line, 0 at its start and 1 at its end, which each axis narrows to the
    // stretch over the ground. With x starting at -100, a delta of 400 and a length of 200, the x
    // axis gives 0.25 to 0.75.
    double enter = 0.0, leave = 1.0;
    for (const auto& [from, delta, length] : {std::tuple{x0, dx, xLength}, std::tuple{y0, dy, yLength}})
    {
        // Without movement along this axis the division below would be by zero; the line is then
        // within the range all the way or not at all.
        if (delta == 0.0)
        {
            if (from < 0.0 || from > length)
                return false;
            continue;
        }
        double t0 = (0.0 - from) / delta, t1 = (length - from) / delta;
        // With a negative delta the line crosses the far edge before the edge at 0.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // Nothing is left when the line leaves one range before entering the other, or when the ground
    // lies behind its start or beyond its end.
    if (enter > leave)
        return false;
    *pEntry = MexPoint3d(x0 + dx * enter, y0 + dy * enter, start.z() + (double(end.z()) - start.z()) * enter);
    return true;
}
} // namespace

MexLine3d guiW4dPickLine(const W4dScene& scene, const GuiCursor::Position& position)
{
    const W4dCamera& camera = *scene.pCamera();
    // Depth 0 is the near distance of a perspective camera; an orthographic camera's line starts
    // on its near plane too.
    const double depth = camera.isPerspective() ? 0.0 : camera.pRenCamera().nearDistance();
    MexPoint3d underPointer;
    scene.projectThroughCamera(underPointer, MexPoint2d(position.x, position.y), depth);
    const MexTransform3d& global = camera.globalTransform();
    // The projected point is relative to the camera, and this takes it into world space, where the
    // line is built.
    global.transform(underPointer);
    MexPoint3d start;
    MexPoint3d through;
    if (camera.isPerspective())
    {
        // Perspective lines all start at the camera; the pointer decides only the direction.
        start = global.position();
        through = underPointer;
    }
    else
    {
        // An orthographic camera looks the same way at every pixel, so here the pointer moves the
        // start, and the direction is always the camera's x axis.
        MexVec3 axis;
        global.xBasis(axis);
        start = underPointer;
        through = MexPoint3d(start.x() + axis.x(), start.y() + axis.y(), start.z() + axis.z());
    }
    MexPoint3d end;
    // The two points so far give only the direction, whatever their distance; this sets the real
    // end.
    MexLine3d(start, through).pointAtDistance(PICK_LENGTH, end);
    return MexLine3d(start, end);
}

bool guiW4dPick(const W4dScene& scene, const GuiCursor::Position& position, W4dLineTestFilter& filter,
                W4dIntersectionTester* pTester, bool useTerrainDomain, GuiW4dPickResult* pResult)
{
    const W4dCamera* pCamera = scene.pCamera();
    if (!pCamera)
        return false;
    const MexLine3d line = guiW4dPickLine(scene, position);
    W4dDomainSearch search(line, W4dEntity::nextUniqueId(), W4dEntity::MEDIUM, filter);
    search.intersectionTester(pTester);
    W4dDomain* pDomain = pCamera->containingDomain();
    const W4dRoot* pRoot = scene.pRoot();
    const LevelTerrainQuery* pTerrain = pRoot && pRoot->hasTerrainQuery() ? pRoot->terrainQuery() : nullptr;
    if (pTerrain && useTerrainDomain && !pCamera->isPerspective())
    {
        // When there is no terrain domain at the line's start, the camera's domain stays. The
        // entry test below is not tried then, as it belongs to the else.
        if (W4dDomain* pTerrainDomain = pTerrain->domainAt(line.end1()))
            pDomain = pTerrainDomain;
    }
    // A camera beyond the level's edge sits in the nearest tile's domain, which the line need not
    // cross: the search starts where the line comes over the ground.
    else if (MexPoint3d entry; pTerrain && entryOverGround(line, *pTerrain, &entry))
    {
        if (W4dDomain* pTerrainDomain = pTerrain->domainAt(entry))
            pDomain = pTerrainDomain;
    }
    if (!pDomain)
        return false;
    W4dEntity* pHit = nullptr;
    float distance = 0.0f;
    if (!pDomain->findIntersectionRecursive(search, line.length(), &pHit, &distance))
        return false;
    // The result is written only on a hit, so after false the caller's values are unchanged.
    pResult->pEntity = pHit;
    line.pointAtDistance(distance, pResult->point);
    return true;
}
