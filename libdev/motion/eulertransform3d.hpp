#pragma once

// PhysEulerTransform3d: a position and Euler angles, the keyframe of the tumble plan.

#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"

#include <iosfwd>

class MexTransform3d;
class PerIstream;
class PerOstream;

class PhysEulerTransform3d
{
public:
    PhysEulerTransform3d() = default;
    PhysEulerTransform3d(const MexEulerAngles& orientation, const MexPoint3d& position)
        : orientation_(orientation), position_(position)
    {
    }

    const MexEulerAngles& orientation() const { return orientation_; }
    const MexPoint3d& position() const { return position_; }

    // Sets the result's rotation from the angles, then its position.
    void transform(MexTransform3d* pResult) const;

    static const char* perClassName() { return "PhysEulerTransform3d"; }
    friend void perWrite(PerOstream& out, const PhysEulerTransform3d& value);
    friend void perRead(PerIstream& in, PhysEulerTransform3d& value);

    friend std::ostream& operator<<(std::ostream& out, const PhysEulerTransform3d& value);

private:
    MexEulerAngles orientation_;
    MexPoint3d position_;
};
