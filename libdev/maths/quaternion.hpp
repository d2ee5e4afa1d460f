#pragma once
// A rotation as a quaternion, vector part (x, y, z) then w; v maps to q v q*.

#include <iosfwd>

#include "maths/radians.hpp"

class MexVec3;

class MexQuaternion
{
public:
    // The identity (0, 0, 0, 1).
    MexQuaternion() = default;
    MexQuaternion(float x, float y, float z, float w) : x_(x), y_(y), z_(z), w_(w) {}
    MexQuaternion(const MexVec3& axis, const MexRadians& angle);

    float x() const { return x_; }
    float y() const { return y_; }
    float z() const { return z_; }
    float w() const { return w_; }
    void set(float x, float y, float z, float w)
    {
        x_ = x;
        y_ = y;
        z_ = z;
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
        return x_ == q.x_ && y_ == q.y_ && z_ == q.z_ && w_ == q.w_;
    }

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
    float z_ = 0.0f;
    float w_ = 1.0f;
};

// Divides all four by their norm unless the squared norm is exactly 1.
void mexNormaliseQuaternion(float& x, float& y, float& z, float& w);

std::ostream& operator<<(std::ostream& o, const MexQuaternion& q);
