#pragma once
// W4dScalePlan: an entity's scale as a function of local time over a duration. Uniform plans
// are queued unchanged on the children of the entity they are given to; non-uniform ones make a
// copy for each child's axes.

#include "persistence/constructor.hpp"

class MexTransform3d;
class PerIstream;
class PerOstream;
class RenScale;

class W4dScalePlan
{
public:
    virtual ~W4dScalePlan() = default;
    virtual bool isNonUniform() const = 0;
    virtual void scale(const double& localTime, RenScale* pScale) const = 0;
    static const char* perClassName() { return "W4dScalePlan"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;
    // The plan re-expressed in the transform's axes, owned by the caller; null for uniform plans.
    virtual W4dScalePlan* transformedCopy(const MexTransform3d& transform) const = 0;

    const double& duration() const { return duration_; }

    friend void perWrite(PerOstream&, const W4dScalePlan&);
    friend void perRead(PerIstream&, W4dScalePlan&);

protected:
    explicit W4dScalePlan(const double& duration) : duration_(duration) {}
    explicit W4dScalePlan(PerConstructor) {}
    W4dScalePlan(const W4dScalePlan&) = default;
    W4dScalePlan& operator=(const W4dScalePlan&) = delete;

    // The flags recomputed from the factors, the uniform flag set.
    static void uniformScale(float factor, RenScale* pScale);

    double duration_ = 0.0;
};

class W4dSimpleUniformScalePlan : public W4dScalePlan
{
public:
    using PerBase = W4dScalePlan;

    W4dSimpleUniformScalePlan(float startScale, float endScale, const double& duration);
    explicit W4dSimpleUniformScalePlan(PerConstructor);

    bool isNonUniform() const override { return false; }
    void scale(const double& localTime, RenScale* pScale) const override;
    W4dScalePlan* transformedCopy(const MexTransform3d&) const override { return nullptr; }

    static const char* perClassName() { return "W4dSimpleUniformScalePlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSimpleUniformScalePlan&);
    friend void perRead(PerIstream&, W4dSimpleUniformScalePlan&);

private:
    float startScale_ = 1.0f;
    float endScale_ = 1.0f;
};
