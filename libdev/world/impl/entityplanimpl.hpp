/*
 * Holds an entity plan's queues, one per kind of plan, along with its frame stamps and end time.
 * Motion plans are queued as W4dPendingPlan, while the other five kinds share the W4dPlanEntry
 * template, which pairs a counted plan with its start time, repetitions and animation id. Each
 * queue is reached through a pointer that starts null, so a plan object can exist with no queues
 * at all.
 */
#pragma once
// W4dEntityPlanImpl: the six queues, the frame stamps and the end time of an entity plan.

#include "containers/countedptr.hpp"
#include "containers/list.hpp"
#include "persistence/constructor.hpp"
#include "world/entityplan.hpp"
#include "world/pendingplan.hpp"

#include <cstdint>

// An entry of the kinds that are never stored.
template <class PlanPtr>
class W4dPlanEntry
{
public:
    W4dPlanEntry(const PlanPtr& plan, const double& startTime, std::uint32_t repetitions, std::uint32_t animationId)
        : plan_(plan), startTime_(startTime), repetitions_(repetitions), animationId_(animationId)
    {
    }

    const PlanPtr& plan() const { return plan_; }
    double startTime() const { return startTime_; }
    std::uint32_t repetitions() const { return repetitions_; }
    void repetitions(std::uint32_t n) { repetitions_ = n; }
    std::uint32_t animationId() const { return animationId_; }
    // Reads through plan_, so an entry must hold a non-null plan before its duration is asked for.
    double duration() const { return plan_->duration(); }

private:
    PlanPtr plan_;
    double startTime_;
    std::uint32_t repetitions_;
    std::uint32_t animationId_;
};

class W4dEntityPlanImpl
{
public:
    using MotionQueue = ctl_list<W4dPendingPlan>;
    using VisibilityQueue = ctl_list<W4dPlanEntry<W4dEntityPlan::VisibilityPlanPtr>>;
    using ScaleQueue = ctl_list<W4dPlanEntry<W4dEntityPlan::ScalePlanPtr>>;
    using UVQueue = ctl_list<W4dPlanEntry<W4dEntityPlan::UVPlanPtr>>;
    using MaterialQueue = ctl_list<W4dPlanEntry<W4dEntityPlan::MaterialPlanPtr>>;
    using MeshQueue = ctl_list<W4dPlanEntry<W4dEntityPlan::MeshPlanPtr>>;

    W4dEntityPlanImpl() = default;
    // The member initialisers below run here too, so an object made for reading starts with null
    // queues and a zero end time.
    explicit W4dEntityPlanImpl(PerConstructor) {}
    // A member-wise copy would leave two objects pointing at the same queues.
    W4dEntityPlanImpl(const W4dEntityPlanImpl&) = delete;
    W4dEntityPlanImpl& operator=(const W4dEntityPlanImpl&) = delete;
    ~W4dEntityPlanImpl();

    static const char* perClassName() { return "W4dEntityPlanImpl"; }
    friend void perWrite(PerOstream&, const W4dEntityPlanImpl&);
    friend void perRead(PerIstream&, W4dEntityPlanImpl&);

    MotionQueue* pMotion_ = nullptr;
    VisibilityQueue* pVisibility_ = nullptr;
    ScaleQueue* pScale_ = nullptr;
    UVQueue* pUV_ = nullptr;
    MaterialQueue* pMaterial_ = nullptr;
    MeshQueue* pMesh_ = nullptr;
    // Indexed by the stamp constants of W4dEntityPlan, such as UV_STAMP and MESH_STAMP.
    std::uint32_t stamps_[W4dEntityPlan::N_STAMPS] = {0, 0, 0, 0, 0};
    double endTime_ = 0.0;
    bool hasMotion_ = false;
    bool hasVisibility_ = false;
};
