/*
 * Ties pooled link names to counted motion plans and keeps the set as animation data. The length
 * is worked out when the set is built, and entries() gives the list out as const, so callers
 * cannot put the two out of step. Names are resolved against the entity passed to apply(), so one
 * set can serve several entities with like-named links.
 */
#pragma once
// W4dCompositeMotionData: keyframe motion of a composite, one motion plan per named link;
// applying it queues each plan on its link.

#include "containers/intrusivecountedptr.hpp"
#include "containers/vector.hpp"
#include "motion/motionplan.hpp"
#include "persistence/constructor.hpp"
#include "utility/pooledstring.hpp"
#include "world/animationdata.hpp"

class W4dCompositeMotionDataLinkEntry
{
public:
    W4dCompositeMotionDataLinkEntry(const UtlPooledString& linkName, const CtlIntrusiveCountedPtr<PhysMotionPlan>& plan)
        : linkName_(linkName), plan_(plan)
    {
    }
    // Leaves the plan null until perRead fills it.
    explicit W4dCompositeMotionDataLinkEntry(PerConstructor) {}

    const UtlPooledString& linkName() const { return linkName_; }
    const CtlIntrusiveCountedPtr<PhysMotionPlan>& plan() const { return plan_; }

    static const char* perClassName() { return "W4dCompositeMotionDataLinkEntry"; }
    friend void perWrite(PerOstream&, const W4dCompositeMotionDataLinkEntry&);
    friend void perRead(PerIstream&, W4dCompositeMotionDataLinkEntry&);

private:
    UtlPooledString linkName_;
    // May be null, which the length calculation and apply() test for; counted, so the plan lives
    // while an entry holds it.
    CtlIntrusiveCountedPtr<PhysMotionPlan> plan_;
};

class W4dCompositeMotionData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    using Entries = ctl_vector<W4dCompositeMotionDataLinkEntry>;
    // The length is the longest of the plans.
    explicit W4dCompositeMotionData(const Entries& entries);
    explicit W4dCompositeMotionData(PerConstructor);
    ~W4dCompositeMotionData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    // True as soon as there is an entry, even one whose plan is null.
    bool usesLinks() const override { return !entries_.empty(); }
    const Entries& entries() const { return entries_; }

    static const char* perClassName() { return "W4dCompositeMotionData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dCompositeMotionData&);
    friend void perRead(PerIstream&, W4dCompositeMotionData&);

private:
    double length_ = 0.0;
    Entries entries_;
};
