#pragma once
// VLPhysMarker: the health bar over an actor, a camera-facing bar whose full part (the texture's
// right half) shows the health and whose empty part the rest. The logic makes a new one whenever
// the bar must change and deletes the old one. Never hit by the cursor.

#include "world/specialentities.hpp"

class VLPhysActor;

class VLPhysMarker : public W4dCustom
{
public:
    using PerBase = W4dCustom;
    // Under the actor's entity, for a health of the percentage (0 to 100).
    VLPhysMarker(const VLPhysActor& actor, double healthPercentage);
    explicit VLPhysMarker(PerConstructor);
    ~VLPhysMarker() override;

    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "VLPhysMarker"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    double healthFraction() const { return fraction_; }

    // How the full part shows a partial health: its texture cut off (reveal, 0) or squeezed into
    // the shorter part (shrink, 1). Read once per run from the registry.
    enum ForegroundBehaviour
    {
        REVEAL = 0,
        SHRINK = 1
    };
    static ForegroundBehaviour foregroundBehaviour();

    friend void perWrite(PerOstream& out, const VLPhysMarker& marker);
    friend void perRead(PerIstream& in, VLPhysMarker& marker);

private:
    double fraction_ = 0.0;
};
