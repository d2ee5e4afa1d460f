#pragma once
// A rotation as a quaternion, vector part (x, y, z) then w; v maps to q v q*.

#include <iosfwd>

#include "maths/radians.hpp"
#include "maths/vec3.hpp"

class PerIstream;
class PerOstream;

class MexQuaternion
{
public:
    // The identity (0, 0, 0, 1).
    MexQuaternion() = default;
    MexQuaternion(float x, float y, float z, float w) : v_(x, y, z), w_(w) {}
    MexQuaternion(const MexVec3& axis, const MexRadians& angle);

    float x() const { return v_.x(); }
    float y() const { return v_.y(); }
    float z() const { return v_.z(); }
    float w() const { return w_; }
    // The vector part.
    const MexVec3& vector() const { return v_; }
    void set(float x, float y, float z, float w)
    {
        v_.set(x, y, z);
        w_ = w;
    }
    // The axis is scaled to unit length first.
    void set(const MexVec3& axis, const MexRadians& angle);

    // The rotation angle; axis gets the unit axis, or (1, 0, 0) when the vector part is tiny.
    float angleAxis(MexVec3& axis) const;
    // Spherical interpolation along the shorter arc; t == 1 gives other unchanged.
    void interpolate(const MexQuaternion& other, float t, MexQuaternion& out) const;

    bool operator==(const MexQuaternion& q) const
    {
        return v_ == q.v_ && w_ == q.w_;
    }

    static const char* perClassName() { return "MexQuaternion"; }
    friend void perWrite(PerOstream& out, const MexQuaternion& value);
    friend void perRead(PerIstream& in, MexQuaternion& value);

private:
    MexVec3 v_;
    float w_ = 1.0f;
};

// Divides all four by their norm unless the squared norm is exactly 1.
void mexNormaliseQuaternion(float& x, float& y, float& z, float& w);

std::ostream& operator<<(std::ostream& o, const MexQuaternion& q);
