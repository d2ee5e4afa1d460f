#include "world/entityplan.hpp"

#include "base/debugprint.hpp"
#include "maths/transform3d.hpp"
#include "motion/motionplan.hpp"
#include "persistence/list.hpp"
#include "render/materialvec.hpp"
#include "render/scale.hpp"
#include "render/uvtransform.hpp"
#include "world/entity.hpp"
#include "world/entityscale.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityplanimpl.hpp"
#include "world/manager.hpp"
#include "world/materialplan.hpp"
#include "world/meshplan.hpp"
#include "world/scaleplan.hpp"
#include "world/soundmanager.hpp"
#include "world/timemappedplan.hpp"
#include "world/timemapping.hpp"
#include "world/uvplan.hpp"
#include "world/visibilityplan.hpp"

#include <algorithm>
#include <ostream>
#include <unordered_set>

namespace
{
// The entry due at time t and the local time within its plan; see W4dEntityPlan::Result.
template <class Queue>
const typename Queue::value_type* dueEntry(const Queue* pQueue, double t, double* pLocalTime,
                                           std::uint32_t* pNObsolete)
{
    *pNObsolete = 0;
    if (!pQueue || pQueue->empty() || pQueue->front().startTime() > t)
        return nullptr;
    const typename Queue::value_type* pDue = nullptr;
    std::uint32_t before = 0;
    for (const auto& entry : *pQueue)
    {
        if (entry.startTime() > t)
            break;
        if (pDue)
            ++before;
        pDue = &entry;
    }
    const double elapsed = t - pDue->startTime();
    const double duration = pDue->duration();
    const std::uint32_t repetitions = pDue->repetitions();
    double localTime = elapsed;
    if (static_cast<double>(repetitions) * duration <= elapsed)
    {
        localTime = duration;
        *pNObsolete = before + 1;
    }
    else
    {
        *pNObsolete = before;
        if (repetitions > 1 && duration > 0.0)
        {
            const double n = std::min(std::floor(elapsed / duration), static_cast<double>(repetitions));
            localTime = elapsed - n * duration;
        }
    }
    *pLocalTime = std::max(localTime, 0.0);
    return pDue;
}

template <class Queue>
void dropFront(Queue* pQueue, std::uint32_t n)
{
    for (; pQueue && n > 0 && !pQueue->empty(); --n)
        pQueue->pop_front();
}

template <class Queue>
bool holdsEntries(const Queue* pQueue)
{
    return pQueue && !pQueue->empty();
}

template <class Queue>
void clearQueueAtTime(Queue* pQueue, double t)
{
    while (pQueue && !pQueue->empty())
    {
        const auto& first = pQueue->front();
        const double end = first.startTime() + static_cast<double>(first.repetitions()) * first.duration();
        const bool superseded = pQueue->size() > 1 && std::next(pQueue->begin())->startTime() <= t;
        if (end <= t || superseded)
            pQueue->pop_front();
        else
            break;
    }
}

template <class Queue>
void finishQueue(Queue* pQueue, std::uint32_t animationId, double now, double* pResult)
{
    if (!pQueue)
        return;
    for (auto it = pQueue->begin(); it != pQueue->end();)
    {
        if (it->animationId() != animationId)
        {
            ++it;
            continue;
        }
        if (it->startTime() > now)
        {
            it = pQueue->erase(it);
            continue;
        }
        const double duration = it->duration();
        const double cycles = duration > 0.0 ? std::floor((now - it->startTime()) / duration) + 1.0 : 1.0;
        const std::uint32_t repetitions =
            cycles < static_cast<double>(it->repetitions()) ? static_cast<std::uint32_t>(cycles) : it->repetitions();
        it->repetitions(repetitions);
        *pResult = std::max(*pResult, it->startTime() + static_cast<double>(repetitions) * duration);
        ++it;
    }
}

template <class Queue>
void clearQueueAnimation(Queue* pQueue, std::uint32_t animationId)
{
    if (pQueue)
        pQueue->remove_if([animationId](const auto& entry) { return entry.animationId() == animationId; });
}

template <class Queue, class PlanPtr>
void append(Queue*& pQueue, const PlanPtr& plan, const double& startTime, std::uint32_t repetitions,
            std::uint32_t animationId, double* pEndTime)
{
    if (!pQueue)
        pQueue = new Queue();
    pQueue->emplace_back(plan, startTime, repetitions, animationId);
    *pEndTime = std::max(*pEndTime, startTime + static_cast<double>(repetitions) * plan->duration());
}

// Drops the entries at the back that start with the one to come, in the same animation, and end
// no later: that one is due instead of them at every time from their start (a plan given again in
// the same frame), and no finish or end time reads them.
template <class Queue, class PlanPtr>
void dropShadowed(Queue* pQueue, const PlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                  std::uint32_t animationId)
{
    const double end = startTime + static_cast<double>(repetitions) * plan->duration();
    for (; pQueue && !pQueue->empty(); pQueue->pop_back())
    {
        const auto& last = pQueue->back();
        if (last.startTime() != startTime || last.animationId() != animationId ||
            startTime + static_cast<double>(last.repetitions()) * last.duration() > end)
            break;
    }
}
} // namespace

W4dEntityPlanImpl::~W4dEntityPlanImpl()
{
    delete pMotion_;
    delete pVisibility_;
    delete pScale_;
    delete pUV_;
    delete pMaterial_;
    delete pMesh_;
}

W4dEntityPlan::W4dEntityPlan() = default;

namespace
{
// Plans made by reading a pointer that no owner has taken yet (main thread only).
std::unordered_set<const W4dEntityPlan*>& unclaimedPlans()
{
    static std::unordered_set<const W4dEntityPlan*> plans;
    return plans;
}
} // namespace

W4dEntityPlan::W4dEntityPlan(PerConstructor)
{
    unclaimedPlans().insert(this);
}

W4dEntityPlan::~W4dEntityPlan()
{
    unclaimedPlans().erase(this);
    delete pImpl_;
}

bool W4dEntityPlan::claimRead(const W4dEntityPlan* pPlan)
{
    return unclaimedPlans().erase(pPlan) != 0;
}

W4dEntityPlanImpl& W4dEntityPlan::implementation()
{
    if (!pImpl_)
        pImpl_ = new W4dEntityPlanImpl();
    return *pImpl_;
}

void W4dEntityPlan::motionPlan(const MotionPlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                               std::uint32_t animationId)
{
    W4dEntityPlanImpl& impl = implementation();
    if (impl.pMotion_)
        while (!impl.pMotion_->empty() && impl.pMotion_->back().startTime() >= startTime)
            impl.pMotion_->pop_back();
    append(impl.pMotion_, plan, startTime, repetitions, animationId, &impl.endTime_);
    impl.hasMotion_ = true;
    if (pOwner_)
    {
        pOwner_->invalidateCache();
        impl.stamps_[MOTION_STAMP] = 0xFFFFFFFFu;
    }
}

void W4dEntityPlan::visibilityPlan(const VisibilityPlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                                   std::uint32_t animationId)
{
    W4dEntityPlanImpl& impl = implementation();
    append(impl.pVisibility_, plan, startTime, repetitions, animationId, &impl.endTime_);
    impl.hasVisibility_ = true;
}

void W4dEntityPlan::scalePlan(const ScalePlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                              std::uint32_t animationId)
{
    W4dEntityPlanImpl& impl = implementation();
    dropShadowed(impl.pScale_, plan, startTime, repetitions, animationId);
    append(impl.pScale_, plan, startTime, repetitions, animationId, &impl.endTime_);
    if (pOwner_)
        pOwner_->scaleObject();
}

void W4dEntityPlan::uvPlan(const UVPlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                           std::uint32_t animationId)
{
    W4dEntityPlanImpl& impl = implementation();
    append(impl.pUV_, plan, startTime, repetitions, animationId, &impl.endTime_);
}

void W4dEntityPlan::materialPlan(const MaterialPlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                                 std::uint32_t animationId)
{
    W4dEntityPlanImpl& impl = implementation();
    append(impl.pMaterial_, plan, startTime, repetitions, animationId, &impl.endTime_);
}

void W4dEntityPlan::meshPlan(const MeshPlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                             std::uint32_t animationId)
{
    W4dEntityPlanImpl& impl = implementation();
    append(impl.pMesh_, plan, startTime, repetitions, animationId, &impl.endTime_);
}

bool W4dEntityPlan::hasMotionPlan() const
{
    return pImpl_ && pImpl_->hasMotion_;
}

bool W4dEntityPlan::hasVisibilityPlan() const
{
    // A plan read back may have the flag without its queue.
    return pImpl_ && pImpl_->hasVisibility_ && holdsEntries(pImpl_->pVisibility_);
}

bool W4dEntityPlan::hasScalePlan() const
{
    return pImpl_ && holdsEntries(pImpl_->pScale_);
}

bool W4dEntityPlan::hasUVPlan() const
{
    return pImpl_ && holdsEntries(pImpl_->pUV_);
}

bool W4dEntityPlan::hasMaterialPlan() const
{
    return pImpl_ && holdsEntries(pImpl_->pMaterial_);
}

bool W4dEntityPlan::hasMeshPlan() const
{
    return pImpl_ && holdsEntries(pImpl_->pMesh_);
}

std::uint32_t W4dEntityPlan::nMaterialPlans() const
{
    return pImpl_ && pImpl_->pMaterial_ ? static_cast<std::uint32_t>(pImpl_->pMaterial_->size()) : 0;
}

std::uint32_t* W4dEntityPlan::updateStamps()
{
    return implementation().stamps_;
}

W4dEntityPlan::Result W4dEntityPlan::transform(const double& time, MexTransform3d* pTransform,
                                               std::uint32_t* pNObsolete)
{
    double localTime = 0.0;
    const W4dPendingPlan* pDue = dueEntry(implementation().pMotion_, time, &localTime, pNObsolete);
    if (!pDue)
        return NOT_DUE;
    pDue->plan()->transform(localTime, pTransform);
    return EVALUATED;
}

W4dEntityPlan::Result W4dEntityPlan::visible(const double& time, bool* pVisible, std::uint32_t* pNObsolete)
{
    double localTime = 0.0;
    const auto* pDue = dueEntry(pImpl_ ? pImpl_->pVisibility_ : nullptr, time, &localTime, pNObsolete);
    if (!pDue)
        return NOT_DUE;
    *pVisible = pDue->plan()->visible(localTime);
    return EVALUATED;
}

W4dEntityPlan::Result W4dEntityPlan::scale(const double& time, W4dEntityScale* pScale, std::uint32_t* pNObsolete)
{
    double localTime = 0.0;
    const auto* pDue = dueEntry(pImpl_ ? pImpl_->pScale_ : nullptr, time, &localTime, pNObsolete);
    if (!pDue)
        return NOT_DUE;
    RenScale value;
    pDue->plan()->scale(localTime, &value);
    pScale->scale(value);
    return EVALUATED;
}

W4dEntityPlan::Result W4dEntityPlan::uvTransform(const double& time, std::uint32_t lod,
                                                 CtlCountedPtr<RenUVTransform>* pTransform, std::uint32_t* pMaxLOD,
                                                 std::uint32_t* pNObsolete)
{
    double localTime = 0.0;
    const auto* pDue = dueEntry(pImpl_ ? pImpl_->pUV_ : nullptr, time, &localTime, pNObsolete);
    if (!pDue)
        return NOT_DUE;
    W4dUVPlan& plan = *pDue->plan();
    *pMaxLOD = plan.maxLOD();
    if (lod > plan.maxLOD())
        return NOT_FOR_THIS_LOD;
    *pTransform = plan.transform(localTime);
    return EVALUATED;
}

W4dEntityPlan::Result W4dEntityPlan::material(const double& time, std::uint32_t lod,
                                              CtlCountedPtr<RenMaterialVec>* pMaterials, std::uint32_t* pNObsolete)
{
    double localTime = 0.0;
    const auto* pDue = dueEntry(pImpl_ ? pImpl_->pMaterial_ : nullptr, time, &localTime, pNObsolete);
    if (!pDue)
        return NOT_DUE;
    W4dMaterialPlan& plan = *pDue->plan();
    if (!plan.appliesToLOD(lod))
        return NOT_FOR_THIS_LOD;
    *pMaterials = plan.materials(localTime, lod);
    return EVALUATED;
}

W4dEntityPlan::Result W4dEntityPlan::meshAlpha(const double& time, std::uint32_t lod, float* pAlpha,
                                               std::uint32_t* pMaxLOD, std::uint32_t* pNObsolete)
{
    double localTime = 0.0;
    const auto* pDue = dueEntry(pImpl_ ? pImpl_->pMesh_ : nullptr, time, &localTime, pNObsolete);
    if (!pDue)
        return NOT_DUE;
    W4dMeshPlan& plan = *pDue->plan();
    *pMaxLOD = plan.maxLOD();
    if (lod > plan.maxLOD())
        return NOT_FOR_THIS_LOD;
    *pAlpha = plan.alpha(localTime);
    return EVALUATED;
}

void W4dEntityPlan::dropFinishedMotionPlans(std::uint32_t n)
{
    if (!pImpl_)
        return;
    dropFront(pImpl_->pMotion_, n);
    pImpl_->hasMotion_ = holdsEntries(pImpl_->pMotion_);
}

void W4dEntityPlan::dropFinishedVisibilityPlans(std::uint32_t n)
{
    if (!pImpl_)
        return;
    dropFront(pImpl_->pVisibility_, n);
    pImpl_->hasVisibility_ = holdsEntries(pImpl_->pVisibility_);
}

void W4dEntityPlan::dropFinishedScalePlans(std::uint32_t n)
{
    if (pImpl_)
        dropFront(pImpl_->pScale_, n);
}

void W4dEntityPlan::dropFinishedUVPlans(std::uint32_t n)
{
    if (pImpl_)
        dropFront(pImpl_->pUV_, n);
}

void W4dEntityPlan::dropFinishedMaterialPlans(std::uint32_t n)
{
    if (pImpl_)
        dropFront(pImpl_->pMaterial_, n);
}

void W4dEntityPlan::dropFinishedMeshPlans(std::uint32_t n)
{
    if (pImpl_)
        dropFront(pImpl_->pMesh_, n);
}

void W4dEntityPlan::clearMotionPlans()
{
    if (!pImpl_)
        return;
    if (pImpl_->pMotion_)
        pImpl_->pMotion_->clear();
    pImpl_->hasMotion_ = false;
}

void W4dEntityPlan::clearAtTime(const double& time)
{
    if (!pImpl_)
        return;
    W4dEntityPlanImpl& impl = *pImpl_;
    clearQueueAtTime(impl.pMotion_, time);
    clearQueueAtTime(impl.pVisibility_, time);
    clearQueueAtTime(impl.pScale_, time);
    clearQueueAtTime(impl.pUV_, time);
    clearQueueAtTime(impl.pMaterial_, time);
    clearQueueAtTime(impl.pMesh_, time);
    impl.hasMotion_ = holdsEntries(impl.pMotion_);
    impl.hasVisibility_ = holdsEntries(impl.pVisibility_);
}

double W4dEntityPlan::finishAnimation(std::uint32_t animationId)
{
    double result = 0.0;
    stopSounds(animationId);
    if (!pImpl_)
        return result;
    W4dEntityPlanImpl& impl = *pImpl_;
    const double now = W4dManager::instance().time();
    if (impl.hasMotion_)
        finishQueue(impl.pMotion_, animationId, now, &result);
    if (impl.hasVisibility_)
        finishQueue(impl.pVisibility_, animationId, now, &result);
    finishQueue(impl.pScale_, animationId, now, &result);
    finishQueue(impl.pUV_, animationId, now, &result);
    finishQueue(impl.pMaterial_, animationId, now, &result);
    finishQueue(impl.pMesh_, animationId, now, &result);
    impl.hasMotion_ = holdsEntries(impl.pMotion_);
    impl.hasVisibility_ = holdsEntries(impl.pVisibility_);
    return result;
}

void W4dEntityPlan::stopSounds(std::uint32_t animationId) const
{
    if (pOwner_ && W4dSoundManager::exists())
        W4dSoundManager::instance().stop(pOwner_, animationId);
}

void W4dEntityPlan::clearAnimation(std::uint32_t animationId)
{
    stopSounds(animationId);
    if (!pImpl_)
        return;
    W4dEntityPlanImpl& impl = *pImpl_;
    clearQueueAnimation(impl.pMotion_, animationId);
    clearQueueAnimation(impl.pVisibility_, animationId);
    clearQueueAnimation(impl.pScale_, animationId);
    clearQueueAnimation(impl.pUV_, animationId);
    clearQueueAnimation(impl.pMaterial_, animationId);
    clearQueueAnimation(impl.pMesh_, animationId);
    impl.hasMotion_ = holdsEntries(impl.pMotion_);
    impl.hasVisibility_ = holdsEntries(impl.pVisibility_);
}

void W4dEntityPlan::applyTimeMapping(const TimeMappingPtr& mapping, std::uint32_t animationId)
{
    if (pImpl_ && pImpl_->pMotion_)
        for (W4dPendingPlan& entry : *pImpl_->pMotion_)
            if (entry.animationId() == animationId)
                entry.plan(MotionPlanPtr(new W4dTimeMappedPlan(entry.plan(), mapping)));
    if (pOwner_ && pOwner_->isComposite())
        for (W4dEntity* pLink : pOwner_->composite().links())
            pLink->entityPlanForEdit().applyTimeMapping(mapping, animationId);
}

double W4dEntityPlan::endTime() const
{
    return pImpl_ ? pImpl_->endTime_ : 0.0;
}

void perWrite(PerOstream& out, const W4dEntityPlanImpl& impl)
{
    out << static_cast<const W4dEntityPlanImpl::MotionQueue*>(impl.pMotion_);
    out << impl.endTime_;
    out << impl.hasMotion_;
    out << impl.hasVisibility_;
}

void perRead(PerIstream& in, W4dEntityPlanImpl& impl)
{
    perReadOwnedPointer(in, impl.pMotion_);
    in >> impl.endTime_;
    in >> impl.hasMotion_;
    in >> impl.hasVisibility_;
}

void perWrite(PerOstream& out, const W4dEntityPlan& plan)
{
    out << plan.pOwner_;
    out << static_cast<const W4dEntityPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, W4dEntityPlan& plan)
{
    delete plan.pImpl_;
    plan.pImpl_ = nullptr;
    in >> plan.pOwner_;
    perReadOwnedPointer(in, plan.pImpl_);
}

std::ostream& operator<<(std::ostream& out, const W4dEntityPlan& plan)
{
    baseWriteDebugStart(out, "W4dEntityPlan", &plan);
    if (plan.pImpl_)
    {
        out << "end time " << plan.pImpl_->endTime_ << '\n';
        if (plan.pImpl_->pMotion_)
            for (const W4dPendingPlan& entry : *plan.pImpl_->pMotion_)
                out << entry << '\n';
    }
    baseWriteDebugEnd(out, "W4dEntityPlan", &plan);
    return out;
}
