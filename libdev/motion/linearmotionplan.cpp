/*
 * Evaluates keyframed motion by finding the segment around a time, expressing its end keyframe in
 * the frame of its start keyframe, and applying a scaled share of that offset and turn to the
 * start. The implementation owns the keyframes and also remembers the segment used last, so the
 * const transform() changes state and calls on one plan must not overlap. Evaluation needs two
 * keyframes or more: the public constructor supplies them, and reading restores that minimum.
 */
#include "motion/linearmotionplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

namespace
{
// One keyframe.
class Entry
{
public:
    Entry() = default;
    Entry(double time, const MexTransform3d& transform) : time_(time), transform_(transform) {}
    explicit Entry(PerConstructor) {}

    static const char* perClassName() { return "Entry"; }
    friend void perWrite(PerOstream& out, const Entry& entry) { out << entry.time_ << entry.transform_; }
    friend void perRead(PerIstream& in, Entry& entry) { in >> entry.time_ >> entry.transform_; }

    double time_ = 0.0;
    MexTransform3d transform_;
};
} // namespace

// currentSegment_ is the index of the entry that ends the segment, so a segment in use is numbered
// 1 or more and 0 means that none is chosen. delta_, axis_ and angle_ describe that segment only
// while cached_ is true.
class PhysLinearMotionPlanImpl
{
public:
    PhysLinearMotionPlanImpl() { entries_.reserve(2); }
    explicit PhysLinearMotionPlanImpl(PerConstructor) {}
    ~PhysLinearMotionPlanImpl() { deleteEntries(); }
    PhysLinearMotionPlanImpl(const PhysLinearMotionPlanImpl&) = delete;
    PhysLinearMotionPlanImpl& operator=(const PhysLinearMotionPlanImpl&) = delete;

    void deleteEntries()
    {
        while (!entries_.empty())
        {
            delete entries_.back();
            entries_.pop_back();
        }
    }

    // The relative transform of segment i, from entry i - 1 to entry i.
    void cacheSegment(std::uint32_t i)
    {
        MexTransform3d relative;
        entries_[i - 1]->transform_.transformInverse(entries_[i]->transform_, relative);
        relative.position(delta_);
        MexQuaternion rotation;
        relative.rotation(rotation);
        angle_ = physimpl::angleAndAxis(rotation, axis_);
        cached_ = true;
    }

    double time(std::uint32_t i) const { return entries_[i]->time_; }

    static const char* perClassName() { return "PhysLinearMotionPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysLinearMotionPlanImpl& impl)
    {
        // perRead() takes the fields in this same order, with cached_ as a raw value at the end;
        // the two must change together.
        out << impl.entries_ << impl.currentSegment_ << impl.delta_ << impl.axis_ << impl.angle_;
        perWriteRaw(out, impl.cached_);
    }
    friend void perRead(PerIstream& in, PhysLinearMotionPlanImpl& impl)
    {
        // readOwnedPointers() clears the vector without deleting what it points to, so the old
        // entries must go first or they would leak.
        impl.deleteEntries();
        physimpl::readOwnedPointers(in, impl.entries_);
        in >> impl.currentSegment_ >> impl.delta_ >> impl.axis_ >> impl.angle_;
        perReadRaw(in, impl.cached_);
        impl.mendAfterRead(in);
    }

    // A damaged file leaves a plan that still evaluates: two entries at least, none missing,
    // and a segment inside the list.
    void mendAfterRead(PerIstream& in)
    {
        bool damaged = entries_.size() < 2;
        // A null slot becomes an entry at time 0 with a default transform, because time() and
        // cacheSegment() dereference entries without a check.
        for (Entry*& pEntry : entries_)
            if (!pEntry)
            {
                pEntry = new Entry;
                damaged = true;
            }
        while (entries_.size() < 2)
            entries_.push_back(new Entry);
        // The stored offset and turn belong to the rejected segment, so cached_ must fall together
        // with the index.
        if (currentSegment_ >= entries_.size())
        {
            currentSegment_ = 0;
            cached_ = false;
            damaged = true;
        }
        if (damaged && !in.failed())
            in.fail("a linear motion plan needs two keyframes or more");
    }

    ctl_vector<Entry*> entries_;
    std::uint32_t currentSegment_ = 0;
    MexPoint3d delta_;
    MexVec3 axis_;
    float angle_ = 0.0f;
    bool cached_ = false;
};

PhysLinearMotionPlan::PhysLinearMotionPlan(const MexTransform3d& from, const MexTransform3d& to,
                                           const double& duration)
    : PhysMotionPlan(duration), pImpl_(new PhysLinearMotionPlanImpl)
{
    pImpl_->entries_.push_back(new Entry(0.0, from));
    pImpl_->entries_.push_back(new Entry(duration, to));
}

// pImpl_ stays null until perRead() fills it; add() and transform() need it set.
PhysLinearMotionPlan::PhysLinearMotionPlan(PerConstructor)
    : PhysMotionPlan(PerConstructor{}), pImpl_(nullptr)
{
}

PhysLinearMotionPlan::~PhysLinearMotionPlan()
{
    delete pImpl_;
}

void PhysLinearMotionPlan::add(const MexTransform3d& transform, const double& time)
{
    // Appending leaves the earlier entries in place, so a cached segment stays valid and needs no
    // reset.
    pImpl_->entries_.push_back(new Entry(time, transform));
    duration(time);
}

void PhysLinearMotionPlan::transform(const double& time, MexTransform3d* pResult) const
{
    PhysLinearMotionPlanImpl& impl = *pImpl_;
    const ctl_vector<Entry*>& entries = impl.entries_;
    const std::uint32_t last = static_cast<std::uint32_t>(entries.size() - 1);
    if (time >= duration())
    {
        *pResult = entries[last]->transform_;
        return;
    }

    // Forward from the segment used last; a step back starts again from the first.
    std::uint32_t i = impl.currentSegment_;
    // With keyframes at 0, 2, 5 and 9, segment 1 in use and time 6, i goes to 2, then to 3 because
    // 5 < 6, and stops there because 9 is not below 6.
    if (time > impl.time(i))
    {
        impl.cached_ = false;
        ++i;
        while (i < last && impl.time(i) < time)
            ++i;
    }
    else if (i == 0 || time < impl.time(i - 1))
    {
        // Entry 0 has no entry before it, so the search begins at 1, the lowest index
        // cacheSegment() can take.
        impl.cached_ = false;
        i = 1;
        while (i < last && impl.time(i) < time)
            ++i;
    }
    // The increment above steps past the end when the last segment was already in use.
    if (i > last)
        i = last;
    impl.currentSegment_ = i;
    if (!impl.cached_)
        impl.cacheSegment(i);

    // Gives the stored keyframe itself, without the rounding of the calculation below.
    if (time == impl.time(i))
    {
        *pResult = entries[i]->transform_;
        return;
    }

    // For a segment from 2 to 6 and time 3, f = (3 - 2) / 4 = 0.25, so a quarter of the offset and
    // a quarter of the angle are applied in the start keyframe's frame.
    const double start = impl.time(i - 1);
    const double span = impl.time(i) - start;
    const float f = span == 0.0 ? 1.0f : static_cast<float>((time - start) / span);
    const MexPoint3d position(f * impl.delta_.x(), f * impl.delta_.y(), f * impl.delta_.z());
    const MexTransform3d local(MexQuaternion(impl.axis_, f * impl.angle_), position);
    entries[i - 1]->transform_.transform(local, *pResult);
}

void perWrite(PerOstream& out, const PhysLinearMotionPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    out << static_cast<const PhysLinearMotionPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysLinearMotionPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    delete plan.pImpl_;
    plan.pImpl_ = nullptr;
    perReadOwnedPointer(in, plan.pImpl_);
    // The fresh implementation has no entries, so mendAfterRead() adds two default ones and fails
    // the read if it has not failed yet.
    if (!plan.pImpl_)
    {
        plan.pImpl_ = new PhysLinearMotionPlanImpl;
        plan.pImpl_->mendAfterRead(in);
    }
}

std::ostream& operator<<(std::ostream& out, const PhysLinearMotionPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    for (const Entry* pEntry : plan.pImpl_->entries_)
        out << "  at " << pEntry->time_ << ' ' << pEntry->transform_.position() << '\n';
    return out;
}
