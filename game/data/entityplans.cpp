/*
 * Builds linear alpha and scale plans from a few key values and hands them to entities, and looks
 * up named animations. The four public apply functions only lay out times and values; applyAlpha
 * and applyScale wrap these in counted plan objects and queue them. Alpha is spread here over the
 * entity and its links, while the scale is left to the entity's own propagation.
 */
#include "game/data/entityplans.hpp"

#include "containers/nb_vector.hpp"
#include "containers/vector.hpp"
#include "maths/vec3.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/generalscaleplans.hpp"
#include "world/linkiterator.hpp"
#include "world/materialplans.hpp"

namespace
{
// Entities without a physical object are passed over, so a link without one does not stop the fade
// of the others.
void queueMeshPlan(W4dEntity& entity, const W4dEntityPlan::MeshPlanPtr& plan, double startTime)
{
    if (entity.hasPhysicalObject())
        entity.entityPlanForEdit().meshPlan(plan, startTime, 1, 0);
}

// One plan is built and shared through the counted pointer by the entity and its links, so they
// fade in step from the same start time. The list of values is one longer than the list of times,
// since the first value belongs to time zero.
void applyAlpha(W4dEntity* pEntity, int nLevelsOfDetail, double startTime, double duration,
                const ctl_vector<float>& times, const ctl_vector<float>& values)
{
    const CtlCountedPtr<PhysScalarPlan> alphas(new PhysLinearScalarPlan(times, values));
    const W4dEntityPlan::MeshPlanPtr plan(
        new W4dMeshAlphaPlan(duration, static_cast<std::uint32_t>(nLevelsOfDetail), alphas));
    queueMeshPlan(*pEntity, plan, startTime);
    for (W4dLinkIterator it(*pEntity); !it.isFinished(); ++it)
        queueMeshPlan(*it.current(), plan, startTime);
}

void applyScale(W4dEntity* pEntity, double startTime, const ctl_nb_vector<double>& times,
                const ctl_nb_vector<MexVec3>& scales)
{
    const CtlCountedPtr<PhysVector3dPlan> vectors(new PhysLinearVector3dPlan(times, scales));
    const W4dEntity::ScalePlanPtr plan(new W4dGeneralNonUniformScalePlan(vectors));
    pEntity->propagateScalePlan(plan, startTime, 1, 0);
}
} // namespace

// The entity may have no animations, an unset table or no such name, and each gives false. The
// lookup writes to a local pointer so that the caller's is changed on success alone.
bool findEntityPlan(W4dEntity& entity, std::string_view name, W4dEntityAnimation** ppAnimation)
{
    if (!entity.hasAnimations())
        return false;
    const W4dEntity::AnimationTablePtr& table = *entity.animations();
    W4dEntityAnimation* pFound = nullptr;
    if (!table.isSet() || !table->animation(name, &pFound))
        return false;
    *ppAnimation = pFound;
    return true;
}

void applyMeshAlphaPlan(W4dEntity* pEntity, int nLevelsOfDetail, double startTime, double duration,
                        float startAlpha, float endAlpha)
{
    ctl_vector<float> times;
    times.push_back(static_cast<float>(duration));
    ctl_vector<float> values;
    values.push_back(startAlpha);
    values.push_back(endAlpha);
    applyAlpha(pEntity, nLevelsOfDetail, startTime, duration, times, values);
}

void applyDelayedMeshAlphaPlan(W4dEntity* pEntity, int nLevelsOfDetail, double startTime, double holdTime,
                               double endTime, float startAlpha, float endAlpha)
{
    ctl_vector<float> times;
    times.push_back(static_cast<float>(holdTime));
    times.push_back(static_cast<float>(endTime));
    ctl_vector<float> values;
    // The start value given twice makes the first stretch flat. With hold time 1, end time 3 and
    // alpha 0 to 1, the alpha stays 0 up to second 1, is 0.5 at second 2 and reaches 1 at second
    // 3.
    values.push_back(startAlpha);
    values.push_back(startAlpha);
    values.push_back(endAlpha);
    // The end time is the plan's whole duration, as it counts from the start time and not from the
    // end of the hold.
    applyAlpha(pEntity, nLevelsOfDetail, startTime, endTime, times, values);
}

void applyScalePlan(W4dEntity* pEntity, double startTime, double duration, const MexVec3& startScale,
                    const MexVec3& endScale)
{
    ctl_nb_vector<double> times;
    times.push_back(duration);
    ctl_nb_vector<MexVec3> scales;
    scales.push_back(startScale);
    scales.push_back(endScale);
    applyScale(pEntity, startTime, times, scales);
}

void applyDelayedScalePlan(W4dEntity* pEntity, double startTime, double holdTime, double endTime,
                           const MexVec3& startScale, const MexVec3& endScale)
{
    ctl_nb_vector<double> times;
    times.push_back(holdTime);
    times.push_back(endTime);
    ctl_nb_vector<MexVec3> scales;
    // The hold is made as for the alpha, by repeating the start scale: with times 1 and 3, the
    // scale changes only between seconds 1 and 3.
    scales.push_back(startScale);
    scales.push_back(startScale);
    scales.push_back(endScale);
    applyScale(pEntity, startTime, times, scales);
}
