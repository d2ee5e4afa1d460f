#include "maths/quaternion.hpp"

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
    const float half = angle.asScalar() * 0.5f;
    const float s = std::sin(half);
    x_ = unit.x() * s;
    y_ = unit.y() * s;
    z_ = unit.z() * s;
    w_ = std::cos(half);
}

float MexQuaternion::angleAxis(MexVec3& axis) const
{
    const float sqrS = x_ * x_ + y_ * y_ + z_ * z_;
    const float s = std::sqrt(sqrS);
    const float angle = std::atan2(2.0f * w_ * s, 1.0f - 2.0f * sqrS);
    if (s >= MexEpsilon::instance())
        axis.set(x_ / s, y_ / s, z_ / s);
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

    MexQuaternion q2 = other;
    float c = x_ * q2.x_ + y_ * q2.y_ + z_ * q2.z_ + w_ * q2.w_;
    if (c < 0.0f)
    {
        q2.set(-q2.x_, -q2.y_, -q2.z_, -q2.w_);
        c = -c;
    }

    float w1 = 1.0f - t;
    float w2 = t;
    if (1.0f - c >= 0.00001f)
    {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }

    out.set(w1 * x_ + w2 * q2.x_, w1 * y_ + w2 * q2.y_, w1 * z_ + w2 * q2.z_, w1 * w_ + w2 * q2.w_);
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
