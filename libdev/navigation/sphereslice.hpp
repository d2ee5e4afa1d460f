#pragma once
// NavSphereSlice: a hill whose surface is a slice of a sphere: its base circle lies at the height
// of its centre point and its middle `height` above it.

#include "navigation/gridcircle.hpp"

#include "maths/point3d.hpp"

#include <iosfwd>

class NavSphereSlice : public NavGridCircle
{
public:
    NavSphereSlice(NavManager& space, const MexPoint3d& centre, float height, float radius);
    ~NavSphereSlice() override;

    bool heightAt(float x, float y, float* pHeight, MexVec3* pNormal) const override;

    const MexPoint3d& centre() const { return centre_; }
    float height() const { return height_; }
    float sliceRadius() const { return radius_; }
    float sphereRadius() const { return sphereRadius_; }

private:
    MexPoint3d centre_;
    float height_;
    float radius_;
    float sphereRadius_;
};

std::ostream& operator<<(std::ostream& out, const NavSphereSlice& slice);
