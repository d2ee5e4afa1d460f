/*
 * Works out an object's transform at a given time from a fixed or keyed location and a fixed or
 * keyed rotation. transform limits the time and then calls the virtual location and rotation,
 * which fill their own parts of the same result. Keyed plans look up the two keys around the time
 * and blend them; outside the keys they hold the nearest one. Each perWrite puts out the base part
 * first and then its own data, and the matching perRead takes them in that same order. The default
 * plan keeps its keys in a separate impl object, which is null between the PerConstructor and
 * perRead.
 */
#include "motion/locationrotationplan.hpp"

#include "maths/transform3d.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// A key list as raw words: count, pending reserve, capacity, then each key's floats.
void writeFloats(PerOstream& out, std::initializer_list<float> values)
{
    for (const float value : values)
        perWriteRaw(out, value);
}

// The three counts come first because readRaw takes them in this order before the keys. The floats
// of a key go out in the order in which readRaw's make function picks them up: time, x, y, z.
// Changing one side alone would shift everything read afterwards.
void writeRaw(PerOstream& out, const ctl_vector<PhysLocationKey>& keys)
{
    perWriteCount(out, static_cast<std::uint32_t>(keys.size()));
    perWriteCount(out, static_cast<std::uint32_t>(keys.pendingReserve()));
    perWriteCount(out, static_cast<std::uint32_t>(keys.capacity()));
    for (const PhysLocationKey& key : keys)
        writeFloats(out, {key.time, key.location.x(), key.location.y(), key.location.z()});
}

void writeRaw(PerOstream& out, const ctl_vector<PhysRotationKey>& keys)
{
    perWriteCount(out, static_cast<std::uint32_t>(keys.size()));
    perWriteCount(out, static_cast<std::uint32_t>(keys.pendingReserve()));
    perWriteCount(out, static_cast<std::uint32_t>(keys.capacity()));
    for (const PhysRotationKey& key : keys)
        writeFloats(out, {key.time, key.rotation.x(), key.rotation.y(), key.rotation.z(), key.rotation.w()});
}

// FLOATS is the number of 4-byte words in one key, and make turns those words into a Key, so both
// key types share one loop. The old keys are dropped first, so a failed read does not leave them
// behind.
template <class Key, std::uint32_t FLOATS>
void readRaw(PerIstream& in, ctl_vector<Key>& keys, void (*make)(const float*, Key&))
{
    keys.clear();
    const std::uint32_t count =
        Persistence::instance().readCount(in, FLOATS * 4, perimpl::MAX_ELEMENTS, "key list size");
    std::uint32_t pendingReserve = 0;
    std::uint32_t capacity = 0;
    perReadRaw(in, pendingReserve);
    perReadRaw(in, capacity);
    // Without this test a capacity from a failed stream would reach the reserve below; the list
    // stays empty instead.
    if (in.failed())
        return;
    // Reserves for at least count keys, also when the saved capacity is smaller.
    keys.reserve(std::max(count, perimpl::checkedCapacity(capacity, count)));
    // A stream that fails partway ends the loop early instead of running through the full count.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        float values[FLOATS];
        for (float& value : values)
            perReadRaw(in, value);
        Key key;
        make(values, key);
        keys.push_back(key);
    }
}

void readRaw(PerIstream& in, ctl_vector<PhysLocationKey>& keys)
{
    // Key and FLOATS are spelled out, so nothing is left to deduce and the lambda, which captures
    // nothing, can convert to the function pointer.
    readRaw<PhysLocationKey, 4>(in, keys, [](const float* v, PhysLocationKey& key) {
        key.time = v[0];
        key.location.set(v[1], v[2], v[3]);
    });
}

void readRaw(PerIstream& in, ctl_vector<PhysRotationKey>& keys)
{
    readRaw<PhysRotationKey, 5>(in, keys, [](const float* v, PhysRotationKey& key) {
        key.time = v[0];
        key.rotation.set(v[1], v[2], v[3], v[4]);
    });
}

// The number of leading keys at or before the time.
template <class Key>
std::size_t keysAtOrBefore(const ctl_vector<Key>& keys, double time)
{
    // A linear scan that stops at the first later key. With keys at 0, 1 and 3, time 1 gives 2 and
    // time -1 gives 0. For a result i above 0 and below size(), key i - 1 is at or before the time
    // and key i is after it. An empty list gives 0.
    std::size_t i = 0;
    while (i < keys.size() && keys[i].time <= time)
        ++i;
    return i;
}

// Sets the key at time: replaces the value of a key at that time, else inserts in time order.
template <class Key, class Value, class Member>
void setKey(ctl_vector<Key>& keys, double time, const Value& value, Member member)
{
    // A time after the last key skips to the append at the end, so keys added in rising order need
    // no search. Otherwise the last key is at or after the time, which stops the while loop before
    // it can reach end().
    if (!keys.empty() && keys.back().time >= time)
    {
        auto where = keys.begin();
        while (where->time < time)
            ++where;
        if (where->time == time)
            (*where).*member = value;
        else
        {
            // Here where is the first key later than the time, so inserting ahead of it keeps the
            // order: with keys at 0, 1 and 3, a key at 2 lands before 3.
            Key key;
            key.time = static_cast<float>(time);
            key.*member = value;
            keys.insert(where, key);
        }
        return;
    }
    Key key;
    key.time = static_cast<float>(time);
    key.*member = value;
    keys.push_back(key);
}

MexQuaternion interpolated(const PhysRotationKey& from, const PhysRotationKey& to, double time)
{
    // Callers take both keys from keysAtOrBefore, so from.time <= time < to.time and the divisor
    // is above 0. Keys at 1 and 3 with time 1.5 give f = 0.25.
    const float f = static_cast<float>((time - from.time) / (to.time - from.time));
    MexQuaternion result;
    from.rotation.interpolate(to.rotation, f, result);
    return result;
}
} // namespace

void PhysLocationRotationPlan::transform(const double& time, MexTransform3d* pResult) const
{
    if (time < 0.0)
    {
        *pResult = MexTransform3d();
        return;
    }
    // Both parts are asked for the same limited time: with duration 2, time 5 makes both answer
    // for 2.
    const double tau = std::min(time, duration());
    location(tau, pResult);
    rotation(tau, pResult);
}

void perWrite(PerOstream& out, const PhysLocationRotationPlan& plan)
{
    // This level has no data of its own to add to the base part.
    out << static_cast<const PhysMotionPlan&>(plan);
}

void perRead(PerIstream& in, PhysLocationRotationPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
}

PhysLocationRotationPlanConstant::PhysLocationRotationPlanConstant(const MexPoint3d& location,
                                                                   const MexQuaternion& rotation)
    : PhysLocationRotationPlan(0.1), location_(location), rotation_(rotation)
{
}

void PhysLocationRotationPlanConstant::location(const double&, MexTransform3d* pResult) const
{
    pResult->setPosition(location_);
}

void PhysLocationRotationPlanConstant::rotation(const double&, MexTransform3d* pResult) const
{
    pResult->setRotation(rotation_);
}

void perWrite(PerOstream& out, const PhysLocationRotationPlanConstant& plan)
{
    out << static_cast<const PhysLocationRotationPlan&>(plan) << plan.location_ << plan.rotation_;
}

void perRead(PerIstream& in, PhysLocationRotationPlanConstant& plan)
{
    in >> static_cast<PhysLocationRotationPlan&>(plan) >> plan.location_ >> plan.rotation_;
}

std::ostream& operator<<(std::ostream& out, const PhysLocationRotationPlanConstant& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  at " << plan.location_ << ' ' << plan.rotation_
               << '\n';
}

// The base is initialised before the members, so the duration has to come from the parameter keys;
// keys_ does not exist yet at that point. No keys means a duration of 0.
PhysLocationRotationPlanSingleLocation::PhysLocationRotationPlanSingleLocation(
    const MexPoint3d& location, const ctl_vector<PhysRotationKey>& keys)
    : PhysLocationRotationPlan(keys.empty() ? 0.0 : keys.back().time), location_(location), keys_(keys)
{
}

void PhysLocationRotationPlanSingleLocation::location(const double&, MexTransform3d* pResult) const
{
    pResult->setPosition(location_);
}

void PhysLocationRotationPlanSingleLocation::rotation(const double& time, MexTransform3d* pResult) const
{
    // The empty test must come first, because back() and front() need a key. Keys at 0, 2 and 4
    // with time 3 get to the search, which gives next = 2, and the result is halfway between
    // keys_[1] and keys_[2].
    if (keys_.empty())
        pResult->setRotation(MexQuaternion());
    else if (time >= keys_.back().time)
        pResult->setRotation(keys_.back().rotation);
    else if (time <= keys_.front().time)
        pResult->setRotation(keys_.front().rotation);
    else
    {
        // Keys out of order (a damaged file) end the search at either end.
        const std::size_t next = keysAtOrBefore(keys_, time);
        if (next == 0)
            pResult->setRotation(keys_.front().rotation);
        else if (next == keys_.size())
            pResult->setRotation(keys_.back().rotation);
        else
            pResult->setRotation(interpolated(keys_[next - 1], keys_[next], time));
    }
}

void perWrite(PerOstream& out, const PhysLocationRotationPlanSingleLocation& plan)
{
    out << static_cast<const PhysLocationRotationPlan&>(plan) << plan.location_;
    writeRaw(out, plan.keys_);
}

void perRead(PerIstream& in, PhysLocationRotationPlanSingleLocation& plan)
{
    in >> static_cast<PhysLocationRotationPlan&>(plan) >> plan.location_;
    readRaw(in, plan.keys_);
}

std::ostream& operator<<(std::ostream& out, const PhysLocationRotationPlanSingleLocation& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  at " << plan.location_ << ", "
               << plan.keys_.size() << " rotation keys\n";
}

// Holds both key lists of the default plan, saved as one object through the plan's pointer.
// Locations precede rotations in the stream on both sides.
class PhysIDefaultLocationRotationPlanImpl
{
public:
    PhysIDefaultLocationRotationPlanImpl() = default;
    explicit PhysIDefaultLocationRotationPlanImpl(PerConstructor) {}

    static const char* perClassName() { return "PhysIDefaultLocationRotationPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysIDefaultLocationRotationPlanImpl& impl)
    {
        writeRaw(out, impl.locations_);
        writeRaw(out, impl.rotations_);
    }
    friend void perRead(PerIstream& in, PhysIDefaultLocationRotationPlanImpl& impl)
    {
        readRaw(in, impl.locations_);
        readRaw(in, impl.rotations_);
    }

    ctl_vector<PhysLocationKey> locations_;
    ctl_vector<PhysRotationKey> rotations_;
};

PhysDefaultLocationRotationPlan::PhysDefaultLocationRotationPlan(const double& duration, std::uint32_t locationKeys,
                                                                 std::uint32_t rotationKeys)
    : PhysLocationRotationPlan(duration), pImpl_(new PhysIDefaultLocationRotationPlanImpl)
{
    pImpl_->locations_.reserve(locationKeys);
    pImpl_->rotations_.reserve(rotationKeys);
}

// The impl stays null until perRead supplies one. The other methods and the printing use pImpl_
// without a test, so the plan must be read before it is used.
PhysDefaultLocationRotationPlan::PhysDefaultLocationRotationPlan(PerConstructor)
    : PhysLocationRotationPlan(PerConstructor{}), pImpl_(nullptr)
{
}

PhysDefaultLocationRotationPlan::~PhysDefaultLocationRotationPlan()
{
    // Plans cannot be copied, so this plan is the only owner of its impl. Deleting null is
    // harmless for a plan that was never read.
    delete pImpl_;
}

// Only the upper end is limited. A key set before 0 is kept and still shapes later answers: with
// keys at -1 and 1, time 0 lies halfway between them.
void PhysDefaultLocationRotationPlan::location(const double& time, const MexPoint3d& location)
{
    setKey(pImpl_->locations_, std::min(time, duration()), location, &PhysLocationKey::location);
}

void PhysDefaultLocationRotationPlan::rotation(const double& time, const MexQuaternion& rotation)
{
    setKey(pImpl_->rotations_, std::min(time, duration()), rotation, &PhysRotationKey::rotation);
}

void PhysDefaultLocationRotationPlan::location(const double& time, MexTransform3d* pResult) const
{
    const ctl_vector<PhysLocationKey>& keys = pImpl_->locations_;
    const std::size_t i = keysAtOrBefore(keys, time);
    // An empty list also gives i == 0, so it has to be tested before the branch that calls
    // front().
    if (keys.empty())
        pResult->setPosition(MexPoint3d());
    else if (i == 0)
        pResult->setPosition(keys.front().location);
    else if (i == keys.size())
        pResult->setPosition(keys.back().location);
    else
    {
        const PhysLocationKey& from = keys[i - 1];
        const PhysLocationKey& to = keys[i];
        // The blend is done in double and narrowed at the end. Keys at times 1 and 3 with x 10 and
        // 20 give, at time 1.5, f = 0.25 and x = 12.5.
        const double f = (time - from.time) / (to.time - from.time);
        const auto mix = [f](float a, float b) { return static_cast<float>((1.0 - f) * a + f * b); };
        pResult->setPosition(MexPoint3d(mix(from.location.x(), to.location.x()),
                                        mix(from.location.y(), to.location.y()),
                                        mix(from.location.z(), to.location.z())));
    }
}

void PhysDefaultLocationRotationPlan::rotation(const double& time, MexTransform3d* pResult) const
{
    const ctl_vector<PhysRotationKey>& keys = pImpl_->rotations_;
    const std::size_t i = keysAtOrBefore(keys, time);
    // Chooses between default, first, last and blended key as location does, with the quaternion's
    // own interpolation for the blend.
    if (keys.empty())
        pResult->setRotation(MexQuaternion());
    else if (i == 0)
        pResult->setRotation(keys.front().rotation);
    else if (i == keys.size())
        pResult->setRotation(keys.back().rotation);
    else
        pResult->setRotation(interpolated(keys[i - 1], keys[i], time));
}

void perWrite(PerOstream& out, const PhysDefaultLocationRotationPlan& plan)
{
    out << static_cast<const PhysLocationRotationPlan&>(plan);
    out << static_cast<const PhysIDefaultLocationRotationPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysDefaultLocationRotationPlan& plan)
{
    in >> static_cast<PhysLocationRotationPlan&>(plan);
    // The old impl is released before the new one is read, and the pointer is cleared so that it
    // never refers to freed memory during the read.
    delete plan.pImpl_;
    plan.pImpl_ = nullptr;
    perReadOwnedPointer(in, plan.pImpl_);
    // A null from the stream becomes an impl without keys, so the other methods can go on using
    // pImpl_ untested.
    if (!plan.pImpl_)
        plan.pImpl_ = new PhysIDefaultLocationRotationPlanImpl;
}

std::ostream& operator<<(std::ostream& out, const PhysDefaultLocationRotationPlan& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  " << plan.pImpl_->locations_.size()
               << " location keys, " << plan.pImpl_->rotations_.size() << " rotation keys\n";
}
