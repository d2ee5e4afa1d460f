/*
 * Draws one mesh level in three steps: evaluate the entity's plans, render, then restore the
 * instance. Material plans are evaluated on every call, but UV and mesh-alpha plans only when
 * their stamp differs from the current frame number. Each evaluation also reports how many plans
 * are finished, and those are dropped from the queue unless the manager is frozen.
 */
#include "world/impl/planneddraw.hpp"

#include "maths/transform3d.hpp"
#include "render/materialvec.hpp"
#include "render/meshinstance.hpp"
#include "render/scale.hpp"
#include "render/uvtransform.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"

void w4dimpl::drawLevelWithPlans(W4dMeshLODTable& table, std::uint32_t level, W4dEntityPlan* pPlan,
                                 const W4dEntityScale* pScale, const MexTransform3d& global)
{
    RenMeshInstance& instance = table.meshInstance(level);
    CtlCountedPtr<RenMaterialVec> savedOverride;
    bool restoreOverride = false;
    float savedAlpha = 1.0f;
    bool restoreAlpha = false;
    if (pPlan && pPlan->hasImplementation())
    {
        W4dManager& manager = W4dManager::instance();
        // Taken once, so all three kinds of plan are evaluated for the same moment.
        const double now = manager.time();
        const bool frozen = manager.isFrozen();
        const std::uint32_t frame = manager.frameNumber();
        std::uint32_t nObsolete = 0;
        if (pPlan->hasMaterialPlan())
        {
            CtlCountedPtr<RenMaterialVec> materials;
            if (pPlan->material(now, level, &materials, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                // Saved before the new override is set; the counted pointer keeps the old
                // materials alive through the draw.
                savedOverride = instance.materialOverride();
                instance.setMaterialOverride(materials);
                restoreOverride = true;
            }
            if (nObsolete > 0 && !frozen)
                pPlan->dropFinishedMaterialPlans(nObsolete);
        }
        std::uint32_t* stamps = pPlan->updateStamps();
        if (pPlan->hasUVPlan() && stamps[W4dEntityPlan::UV_STAMP] != frame)
        {
            CtlCountedPtr<RenUVTransform> transform;
            std::uint32_t maxLOD = 0;
            if (pPlan->uvTransform(now, level, &transform, &maxLOD, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                // While the plans stay queued, setting this level's instance is enough, as another
                // level can be evaluated later. Once plans are about to be dropped, their
                // transform goes to the table with maxLOD first, because they cannot be evaluated
                // again. Unlike the override and alpha, the UV transform is not put back after the
                // draw.
                if (nObsolete == 0 || frozen)
                    instance.setUVTransform(transform);
                else
                {
                    table.applyUVTransform(transform, maxLOD);
                    pPlan->dropFinishedUVPlans(nObsolete);
                }
            }
            stamps[W4dEntityPlan::UV_STAMP] = frame;
        }
        if (pPlan->hasMeshPlan() && stamps[W4dEntityPlan::MESH_STAMP] != frame)
        {
            float alpha = 1.0f;
            std::uint32_t maxLOD = 0;
            if (pPlan->meshAlpha(now, level, &alpha, &maxLOD, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                savedAlpha = instance.alpha();
                instance.setAlpha(alpha);
                restoreAlpha = true;
            }
            if (nObsolete > 0 && !frozen)
                pPlan->dropFinishedMeshPlans(nObsolete);
            // Set even when nothing was evaluated, so a second draw in the same frame skips this
            // block.
            stamps[W4dEntityPlan::MESH_STAMP] = frame;
        }
    }
    if (pScale)
        instance.renderScaled(global, pScale->scale());
    else
        instance.render(global);
    // The flag is needed because a null saved override can be a real earlier state, not a sign
    // that nothing was saved.
    if (restoreOverride)
        instance.setMaterialOverride(savedOverride);
    if (restoreAlpha)
        instance.setAlpha(savedAlpha);
}

