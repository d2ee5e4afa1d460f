#pragma once
// VLPhysAxisMarker: the three coordinate axes of a place, in red, green and blue with the letters
// X, Y and Z at their ends, as long as the registry's axis marker multiplier says.

#include "world/specialentities.hpp"

class VLPhysAxisMarker : public W4dCustom
{
public:
    using PerBase = W4dCustom;
    VLPhysAxisMarker(W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit VLPhysAxisMarker(PerConstructor);
    ~VLPhysAxisMarker() override;

    // The length of the axes: "in game options" / "Axis marker multiplier (x1000)" over 1000, 1
    // when that is below 0.0001.
    static float axisLength();
};
