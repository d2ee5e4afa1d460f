/*
 * Turns the direction to a point into a pure yaw, measured in the transform's own frame.
 */
#include "game/logic/actors/spatial.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"

#include <cmath>
#include <ostream>

void VLLogSpatial::yawTowards(const MexTransform3d& transform, const MexPoint3d& point, MexTransform3d* pOut)
{
    MexPoint3d local = point;
    transform.transformInverse(local);
    const float azimuth = std::atan2(local.y(), local.x());
    // The transform has been read in full by now, so pOut may be that same transform.
    pOut->setRotation(MexEulerAngles(MexRadians(azimuth), MexRadians(0.0f), MexRadians(0.0f)));
}

std::ostream& operator<<(std::ostream& out, const VLLogSpatial& spatial)
{
    const void* pAddress = &spatial;
    return out << "VLLogSpatial " << pAddress << " start\n"
               << "VLLogSpatial " << pAddress << " end\n";
}
