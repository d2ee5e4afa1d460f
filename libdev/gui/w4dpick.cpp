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

namespace
{
constexpr float PICK_LENGTH = 500000.0f;
}

MexLine3d guiW4dPickLine(const W4dScene& scene, const GuiCursor::Position& position)
{
    const W4dCamera& camera = *scene.pCamera();
    // Depth 0 is the near distance of a perspective camera; an orthographic camera's line starts
    // on its near plane too.
    const double depth = camera.isPerspective() ? 0.0 : camera.pRenCamera().nearDistance();
    MexPoint3d underPointer;
    scene.projectThroughCamera(underPointer, MexPoint2d(position.x, position.y), depth);
    const MexTransform3d& global = camera.globalTransform();
    global.transform(underPointer);
    MexPoint3d start;
    MexPoint3d through;
    if (camera.isPerspective())
    {
        start = global.position();
        through = underPointer;
    }
    else
    {
        MexVec3 axis;
        global.xBasis(axis);
        start = underPointer;
        through = MexPoint3d(start.x() + axis.x(), start.y() + axis.y(), start.z() + axis.z());
    }
    MexPoint3d end;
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
    if (useTerrainDomain && !pCamera->isPerspective())
    {
        const W4dRoot* pRoot = scene.pRoot();
        if (pRoot && pRoot->hasTerrainQuery())
            if (W4dDomain* pTerrainDomain = pRoot->terrainQuery()->domainAt(line.end1()))
                pDomain = pTerrainDomain;
    }
    if (!pDomain)
        return false;
    W4dEntity* pHit = nullptr;
    float distance = 0.0f;
    if (!pDomain->findIntersectionRecursive(search, line.length(), &pHit, &distance))
        return false;
    pResult->pEntity = pHit;
    line.pointAtDistance(distance, pResult->point);
    return true;
}
