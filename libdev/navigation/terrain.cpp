#include "navigation/terrain.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/gridcircle.hpp"
#include "navigation/impl/managerimpl.hpp"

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

float NavTerrain::heightAndDepth(float x, float y, float& /*depth*/, MexVec3* pNormal) const
{
    // Fluid obstacles come with the obstacles of the space; until then every point is dry land.
    return height(x, y, pNormal);
}

std::ostream& operator<<(std::ostream& out, const NavTerrain& terrain)
{
    const MexAlignedBox2d box = terrain.extent();
    return out << "NavTerrain (" << box.xMin() << ", " << box.yMin() << ") to (" << box.xMax() << ", "
               << box.yMax() << ")" << (terrain.space() ? " in a space" : "");
}
