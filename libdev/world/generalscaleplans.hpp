#pragma once
// Scale plans driven by the scalar and vector plans of the motion library: a uniform factor, or
// three factors that a transformed copy re-expresses in a child's axes.

#include "containers/countedptr.hpp"
#include "world/scaleplan.hpp"

class PhysScalarPlan;
class PhysVector3dPlan;

class W4dGeneralUniformScalePlan : public W4dScalePlan
{
public:
    using PerBase = W4dScalePlan;
    using ScalarPlanPtr = CtlCountedPtr<PhysScalarPlan>;

    // The duration is the scalar plan's.
    explicit W4dGeneralUniformScalePlan(const ScalarPlanPtr& plan);
    explicit W4dGeneralUniformScalePlan(PerConstructor);
    ~W4dGeneralUniformScalePlan() override;

    bool isNonUniform() const override { return false; }
    void scale(const double& localTime, RenScale* pScale) const override;
    W4dScalePlan* transformedCopy(const MexTransform3d&) const override { return nullptr; }

    static const char* perClassName() { return "W4dGeneralUniformScalePlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dGeneralUniformScalePlan&);
    friend void perRead(PerIstream&, W4dGeneralUniformScalePlan&);

private:
    ScalarPlanPtr plan_;
};

class W4dGeneralNonUniformScalePlan : public W4dScalePlan
{
public:
    using PerBase = W4dScalePlan;
    using VectorPlanPtr = CtlCountedPtr<PhysVector3dPlan>;

    // The duration is the vector plan's; no transform.
    explicit W4dGeneralNonUniformScalePlan(const VectorPlanPtr& plan);
    explicit W4dGeneralNonUniformScalePlan(PerConstructor);
    ~W4dGeneralNonUniformScalePlan() override;

    bool isNonUniform() const override { return true; }
    void scale(const double& localTime, RenScale* pScale) const override;
    // Shares the vector plan and holds its own copy of the transform.
    W4dScalePlan* transformedCopy(const MexTransform3d& transform) const override;

    static const char* perClassName() { return "W4dGeneralNonUniformScalePlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dGeneralNonUniformScalePlan&);
    friend void perRead(PerIstream&, W4dGeneralNonUniformScalePlan&);

private:
    VectorPlanPtr plan_;
    MexTransform3d* pTransform_ = nullptr;
};
