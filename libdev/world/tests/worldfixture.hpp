#pragma once
// Small pieces the world tests share: a visual with a box, a motion plan that records the times
// it is asked for, and transforms by position.

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/motionplan.hpp"
#include "motion/scalarplan.hpp"
#include "render/boundingvolume.hpp"
#include "render/materialvec.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include "persistence/persistence.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <sstream>
#include <string>

#include <vector>

namespace w4dtest
{
inline MexTransform3d at(float x, float y, float z)
{
    return MexTransform3d(MexPoint3d(x, y, z));
}

// The stored form of a tree, written from its top.
inline std::string stored(const W4dEntity* pTop)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pTop;
    }
    return target.str();
}

// A tree read back from its stored form; null, with the reader's message, when reading failed.
inline W4dEntity* restored(const std::string& bytes, std::string* pError)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    W4dEntity* pRead = nullptr;
    in >> pRead;
    if (!in.failed())
        return pRead;
    *pError = in.errorText();
    return nullptr;
}

// A visual with a unit box about the origin, a chosen solidity, and life until a world time.
class BoxObject : public W4dPhysicalObject
{
public:
    explicit BoxObject(std::uint32_t notSolid = 0, double livesUntil = 0.0, std::uint32_t levels = 1)
        : W4dPhysicalObject(notSolid, true), livesUntil_(livesUntil), levels_(levels)
    {
        volume_.setBox(MexAlignedBox3d(-1, -1, -1, 1, 1, 1));
        volume_.setSphere(MexSphere3d(MexPoint3d(0, 0, 0), 1.7320508f));
    }

    W4dPhysicalObject* clone(W4dEntity*) const override { return new BoxObject(notSolid(), livesUntil_, levels_); }
    std::uint32_t nLevels() const override { return levels_; }
    void overrideMaterials(std::uint32_t, const CtlCountedPtr<RenMaterialVec>&) override {}
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t) const override { return {}; }
    float maxVisibleDistance() const override { return 100.0f * static_cast<float>(levels_); }
    double remainingLifeAfterDeath() const override
    {
        return std::max(0.0, livesUntil_ - W4dManager::instance().time());
    }
    Kind kind() const override { return MESH_OBJECT; }
    void boundingVolume(RenBoundingVolume*) override {}
    const RenBoundingVolume& boundingVolume() const override { return volume_; }
    bool updateBoundingVolume() override { return true; }
    void render(const W4dCamera&, float, W4dEntity&) override {}
    void renderAtLevel(const W4dCamera&, std::uint32_t, W4dEntity&) override {}
    bool levelForDistance(float, std::uint32_t& level) const override
    {
        level = 0;
        return true;
    }
    const char* perMostDerivedClassName() const override { return "BoxObject"; }
    const void* perMostDerivedAddress() const override { return this; }
    void finishCopy() override { ++finishCopies; }

    int finishCopies = 0;

private:
    RenBasicBoundingVolume volume_;
    double livesUntil_;
    std::uint32_t levels_;
};

// A scalar plan of one value over a duration.
class ConstantScalar : public PhysScalarPlan
{
public:
    ConstantScalar(float value, double duration) : PhysScalarPlan(duration), value_(value) {}
    float value(const double&) const override { return value_; }

private:
    float value_;
};

// Moves along x by its local time, and keeps every time it was asked for.
class RecordingPlan : public PhysMotionPlan
{
public:
    explicit RecordingPlan(double duration) : PhysMotionPlan(duration) {}
    void transform(const double& time, MexTransform3d* pResult) const override
    {
        times.push_back(time);
        *pResult = at(static_cast<float>(time), 0, 0);
    }
    mutable std::vector<double> times;
};
} // namespace w4dtest
