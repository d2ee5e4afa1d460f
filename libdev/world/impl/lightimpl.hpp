/*
 * Keeps the state that ties a light to its renderer light: three switches that apply() combines,
 * the lit entities, and a counted scalar plan with its start time and repetitions. The base colour
 * and sphere are optional, held by owning pointers that start empty.
 */
#pragma once
// W4dLightImpl: what a light keeps besides its entity part.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "persistence/constructor.hpp"
#include "render/colour.hpp"

#include <cstdint>
#include <memory>

class MexSphere3d;
class PhysScalarPlan;
class RenLight;
class W4dEntity;
class W4dLight;

class W4dLightImpl
{
public:
    W4dLightImpl(W4dLight* pOwner, RenLight* pRenLight, bool bounded);
    explicit W4dLightImpl(PerConstructor);
    static const char* perClassName() { return "W4dLightImpl"; }
    friend void perWrite(PerOstream&, const W4dLightImpl&);
    friend void perRead(PerIstream&, W4dLightImpl&);
    W4dLightImpl(const W4dLightImpl&) = delete;
    W4dLightImpl& operator=(const W4dLightImpl&) = delete;
    // Must be defined where MexSphere3d is complete, since pSphere_ deletes one and this header
    // only declares it.
    ~W4dLightImpl();

    // The renderer light on exactly when enabled, switched on and not culled.
    void apply();

    W4dLight* pOwner_ = nullptr;
    ctl_pvector<W4dEntity> litEntities_;
    RenLight* pRenLight_ = nullptr;
    // Starts false, so by apply()'s rule a new light stays dark until switched on, although it is
    // enabled and not culled.
    bool switchedOn_ = false;
    bool enabled_ = true;
    bool culled_ = false;
    std::int64_t boundingVolumeStamp_ = -1;
    std::int64_t updateStamp_ = -1;
    std::unique_ptr<RenColour> pBaseColour_;
    CtlCountedPtr<PhysScalarPlan> plan_;
    double planStartTime_ = 0.0;
    std::unique_ptr<MexSphere3d> pSphere_;
    bool effective_ = false;
    bool bounded_ = false;
    std::uint32_t planRepetitions_ = 0;
};
