/*
 * Answers ground queries by laying the space's hills and fluids over the ground that a derived
 * class supplies. height tries the regions of the grid cell first and falls back to the bare
 * ground; heightAndDepth starts from that result and raises it to the highest fluid top above it.
 * Without a space only the bare ground counts.
 */
#include "navigation/terrain.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/gridcircle.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/spacebody.hpp"

#include "containers/pvector.hpp"
#include "maths/circle2d.hpp"
#include "maths/vec3.hpp"

#include <ostream>

NavTerrain::~NavTerrain() = default;

float NavTerrain::height(float x, float y, MexVec3* pNormal) const
{
    if (pSpace_)
    {
        const NavGridCell* pCell = pSpace_->grid().cellAt(x, y);
        if (pCell && pCell->bumps())
        {
            float result = 0.0f;
            for (const NavGridCircle* pRegion : *pCell->bumps())
                if (pRegion->heightAt(x, y, &result, pNormal))
                    return result;
        }
    }
    if (pNormal)
        return groundHeightAndNormal(x, y, *pNormal);
    return groundHeight(x, y);
}

float NavTerrain::heightAndDepth(float x, float y, float& depth, MexVec3* pNormal) const
{
    const float h = height(x, y, pNormal);
    if (!pSpace_ || pSpace_->fluidAttributes() == 0)
        return h;
    const NavGridCell* pCell = pSpace_->grid().cellAt(x, y);
    if (!pCell || !pCell->obstacles() || pCell->obstacles()->empty())
        return h;
    ctl_pvector<NavObstacle> fluids;
    // The filter matches obstacles without a fluid attribute, and matched ones are left out, so
    // the fluids remain; the tiny circle stands for the point.
    const NavNoAttributeFilter dry(pSpace_->fluidAttributes());
    pSpace_->obstaclesInCircle(MexCircle2d(MexPoint2d(x, y), 0.001f), &dry, fluids);
    bool wet = false;
    // Starting from the ground keeps out fluids that lie below it: over ground at 3, tops at 2 and
    // 5 give surface 5 and depth 2.
    float surface = h;
    for (const NavObstacle* pFluid : fluids)
    {
        const float top = pFluid->body()->top();
        if (top > surface)
        {
            surface = top;
            wet = true;
        }
    }
    if (!wet)
        return h;
    depth = surface - h;
    if (pNormal)
        *pNormal = MexVec3(0.0f, 0.0f, 1.0f);
    return surface;
}

std::ostream& operator<<(std::ostream& out, const NavTerrain& terrain)
{
    const MexAlignedBox2d box = terrain.extent();
    return out << "NavTerrain (" << box.xMin() << ", " << box.yMin() << ") to (" << box.xMax() << ", "
               << box.yMax() << ")" << (terrain.space() ? " in a space" : "");
}
