#pragma once
// VLLogSpatial: aiming a transform at a point. No state.

#include <iosfwd>

class MexPoint3d;
class MexTransform3d;

class VLLogSpatial
{
public:
    // The out transform's rotation becomes the heading from the transform towards the point:
    // the point taken into the transform's frame and dropped onto its x-y plane, the azimuth
    // the signed angle from the local x axis to it, no elevation and no roll. The out
    // transform's position is kept.
    static void yawTowards(const MexTransform3d& transform, const MexPoint3d& point, MexTransform3d* pOut);

    // "VLLogSpatial <address> start", "VLLogSpatial <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogSpatial& spatial);
};
