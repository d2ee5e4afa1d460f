#pragma once
// Drawing one level of a visual's table under its entity's plans: the material, UV and mesh-alpha
// plans due now are applied to the level's instance, which is then drawn (scaled when there is a
// scale), and the override and alpha are put back.

#include <cstdint>

class MexTransform3d;
class W4dEntityPlan;
class W4dEntityScale;
class W4dMeshLODTable;

namespace w4dimpl
{
void drawLevelWithPlans(W4dMeshLODTable& table, std::uint32_t level, W4dEntityPlan* pPlan,
                        const W4dEntityScale* pScale, const MexTransform3d& global);
} // namespace w4dimpl
