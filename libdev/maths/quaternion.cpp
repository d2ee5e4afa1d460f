/*
 * Converts between axis-angle form and quaternions, blends two rotations, and prints and persists
 * them. Building from an axis goes through set, and angleAxis undoes it. interpolate takes the dot
 * product as a cosine, so it relies on unit inputs and does not normalise its result.
 */
#include "maths/quaternion.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

#include "maths/epsilon.hpp"
#include "maths/vec3.hpp"

MexQuaternion::MexQuaternion(const MexVec3& axis, const MexRadians& angle)
{
    set(axis, angle);
}

void MexQuaternion::set(const MexVec3& axis, const MexRadians& angle)
{
    MexVec3 unit = axis;
    unit.normalise();
    // A quaternion holds half the angle: a turn of pi about z becomes (0, 0, 1, 0).
    const float half = angle.asScalar() * 0.5f;
    const float s = std::sin(half);
    v_ = unit * s;
    w_ = std::cos(half);
}

float MexQuaternion::angleAxis(MexVec3& axis) const
{
    const float sqrS = v_.dotProduct(v_);
    const float s = std::sqrt(sqrS);
    // These are the double-angle forms of sine and cosine, so the result lies between -pi and pi:
    // a 270° turn comes back as -90° about the same axis.
    const float angle = std::atan2(2.0f * w_ * s, 1.0f - 2.0f * sqrS);
    if (s >= MexEpsilon::instance())
        axis.set(v_.x() / s, v_.y() / s, v_.z() / s);
    else
        axis.set(1.0f, 0.0f, 0.0f);
    return angle;
}

void MexQuaternion::interpolate(const MexQuaternion& other, float t, MexQuaternion& out) const
{
    if (t == 1.0f)
    {
        out = other;
        return;
    }

    // The inputs are copied before out is written, so out may be either of them.
    const float ax = v_.x(), ay = v_.y(), az = v_.z(), aw = w_;
    float bx = other.x(), by = other.y(), bz = other.z(), bw = other.w_;
    float c = ax * bx + ay * by + az * bz + aw * bw;
    // q and -q are the same rotation; flipping the sign picks the shorter arc.
    if (c < 0.0f)
    {
        bx = -bx, by = -by, bz = -bz, bw = -bw;
        c = -c;
    }

    float w1 = 1.0f - t;
    float w2 = t;
    // Nearly equal rotations keep the linear weights, as sin(theta) would be close to zero as a
    // divisor.
    if (1.0f - c >= 0.00001f)
    {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }

    out.set(w1 * ax + w2 * bx, w1 * ay + w2 * by, w1 * az + w2 * bz, w1 * aw + w2 * bw);
}

void mexNormaliseQuaternion(float& x, float& y, float& z, float& w)
{
    const float sqrNorm = x * x + y * y + z * z + w * w;
    if (sqrNorm != 1.0f)
    {
        const float norm = std::sqrt(sqrNorm);
        x /= norm;
        y /= norm;
        z /= norm;
        w /= norm;
    }
}

std::ostream& operator<<(std::ostream& o, const MexQuaternion& q)
{
    return o << "( " << q.x() << ", " << q.y() << ", " << q.z() << ", " << q.w() << " ) ";
}

void perWrite(PerOstream& out, const MexQuaternion& value)
{
    out << value.v_ << value.w_;
}

void perRead(PerIstream& in, MexQuaternion& value)
{
    in >> value.v_ >> value.w_;
}
