#pragma once
// What the plans' persistent forms share: vectors of owned pointers read so that a damaged
// file cannot give one object two owners, and a rotation's angle and axis.

#include "containers/vector.hpp"
#include "maths/quaternion.hpp"
#include "maths/vec3.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace physimpl
{
// The "ctl_vector" section of pointers that the vector's owner deletes.
template <class T>
void readOwnedPointers(PerIstream& in, ctl_vector<T*>& vector)
{
    Persistence& persistence = Persistence::instance();
    vector.clear();
    persistence.readObjectPre(in, &vector, ctl_vector<T*>::perClassName(), perTypeKey<ctl_vector<T*>>());
    const std::uint32_t count = perimpl::readElementCount<T*>(in, "vector size");
    std::uint32_t pendingReserve = 0;
    std::uint32_t capacity = 0;
    perReadRaw(in, pendingReserve);
    perReadRaw(in, capacity);
    if (!in.failed())
    {
        vector.reserve(std::max(count, perimpl::checkedCapacity(capacity, count)));
        for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        {
            vector.push_back(nullptr);
            perReadOwnedPointer(in, vector.back());
        }
    }
    persistence.readObjectPost(in, &vector, ctl_vector<T*>::perClassName());
}

// A plan's implementation pointer: the old implementation goes, the one read takes its place.
// A file that gives none leaves a fresh one and fails the read.
template <class Impl>
void readImplementation(PerIstream& in, Impl*& pImpl)
{
    delete pImpl;
    pImpl = nullptr;
    perReadOwnedPointer(in, pImpl);
    if (!pImpl)
    {
        pImpl = new Impl;
        if (!in.failed())
            in.fail("a plan without its implementation");
    }
}

// The first interval whose end time is at or after time, stepping forward from the interval
// used last; a step back starts again from the first. The last interval bounds the search.
inline void findInterval(const ctl_vector<float>& endTimes, double time, std::uint32_t& i)
{
    const std::uint32_t n = static_cast<std::uint32_t>(endTimes.size());
    if (n == 0)
    {
        i = 0;
        return;
    }
    if (i >= n)
        i = 0;
    if (endTimes[i] < time)
    {
        while (i + 1 < n && endTimes[i] < time)
            ++i;
    }
    else if (i > 0 && endTimes[i - 1] > time)
    {
        i = 0;
        while (i + 1 < n && endTimes[i] < time)
            ++i;
    }
}

// The angle of a unit quaternion, atan2(2ws, 1 - 2s²) with s the length of its vector part, in
// (-pi, pi]; the axis is that vector part made unit, or x when it is too short.
inline float angleAndAxis(const MexQuaternion& q, MexVec3& axis)
{
    const float x = q.x(), y = q.y(), z = q.z();
    const float sqrS = x * x + y * y + z * z;
    const float s = std::sqrt(sqrS);
    const float angle = std::atan2(2.0f * q.w() * s, 1.0f - 2.0f * sqrS);
    if (s < 0.0001f)
        axis.set(1.0f, 0.0f, 0.0f);
    else
        axis.set(x / s, y / s, z / s);
    return angle;
}
} // namespace physimpl
