/*
 * Answers height and normal over a hill cut from a sphere. The constructor derives the sphere's
 * radius once from the hill's height, which must not be zero, and its base radius; heightAt then
 * solves the sphere for points within the base circle.
 */
#include "navigation/sphereslice.hpp"

#include "maths/vec3.hpp"

#include <cmath>
#include <ostream>

NavSphereSlice::NavSphereSlice(NavManager& space, const MexPoint3d& centre, float height, float radius)
    : NavGridCircle(space, centre.x(), centre.y(), radius),
      centre_(centre),
      height_(height),
      radius_(radius),
      sphereRadius_((height * height + radius * radius) / (2.0f * height))
{
}

NavSphereSlice::~NavSphereSlice() = default;

bool NavSphereSlice::heightAt(float x, float y, float* pHeight, MexVec3* pNormal) const
{
    const float dx = x - centre_.x();
    const float dy = y - centre_.y();
    const float d2 = dx * dx + dy * dy;
    if (d2 > radius_ * radius_)
        return false;
    // With height 2 and radius 4 the sphere radius is 20 / 4 = 5: at the middle s is 5, giving
    // centre z + 2; at the rim s is 3, giving centre z.
    const float s = std::sqrt(sphereRadius_ * sphereRadius_ - d2);
    if (pHeight)
        *pHeight = s - (sphereRadius_ - height_) + centre_.z();
    if (pNormal)
    {
        const float length = std::sqrt(dx * dx + dy * dy + s * s);
        pNormal->set(dx / length, dy / length, s / length);
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const NavSphereSlice& slice)
{
    return out << "NavSphereSlice at (" << slice.centre().x() << ", " << slice.centre().y() << ", "
               << slice.centre().z() << ") height " << slice.height() << " radius " << slice.sliceRadius()
               << " sphere radius " << slice.sphereRadius();
}
