#pragma once
// W4dEntityScale: the scale of an entity and, for the children and links of a scaled entity,
// the position they would have unscaled; scale plans reach it through the entity's plan.

#include "persistence/constructor.hpp"

#include <iosfwd>

class MexPoint3d;
class PerIstream;
class PerOstream;
class RenScale;
class W4dEntityPlan;

class W4dEntityScale
{
public:
    explicit W4dEntityScale(W4dEntityPlan* pPlan);
    explicit W4dEntityScale(PerConstructor) {}
    W4dEntityScale(const W4dEntityScale&) = delete;
    W4dEntityScale& operator=(const W4dEntityScale&) = delete;
    ~W4dEntityScale();

    bool hasScale() const { return pScale_ != nullptr; }
    // The unit scale when none is stored.
    const RenScale& scale() const;
    void scale(const RenScale& scale);
    void clearScale();

    bool hasUnscaledPosition() const { return pUnscaledPosition_ != nullptr; }
    const MexPoint3d& unscaledPosition() const { return *pUnscaledPosition_; }
    void unscaledPosition(const MexPoint3d& position);
    // Makes one at the origin, or deletes it.
    void keepUnscaledPosition(bool keep);

    W4dEntityPlan* plan() const { return pPlan_; }
    void plan(W4dEntityPlan* pPlan) { pPlan_ = pPlan; }

    // (1, 1, 1), unit and uniform.
    static const RenScale& unitScale();

    static const char* perClassName() { return "W4dEntityScale"; }
    friend void perWrite(PerOstream&, const W4dEntityScale&);
    friend void perRead(PerIstream&, W4dEntityScale&);
    friend std::ostream& operator<<(std::ostream&, const W4dEntityScale&);

private:
    MexPoint3d* pUnscaledPosition_ = nullptr;
    RenScale* pScale_ = nullptr;
    W4dEntityPlan* pPlan_ = nullptr;
};
