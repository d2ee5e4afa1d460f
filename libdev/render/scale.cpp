/*
 * Does the arithmetic of a three-factor scale and keeps its two shortcut flags current. multiply
 * and composeWith end in recomputeFlags, and the apply methods, except the inverse one, then skip
 * the work for a unity scale. The matrix methods touch the upper 3 by 3 part, so a translation in
 * the fourth row stays as it is.
 */
#include "render/scale.hpp"

#include "render/tolerance.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

namespace
{
bool near(float a, float b)
{
    return std::fabs(a - b) < renTolerance();
}
} // namespace

bool RenScale::isUniform() const
{
    // All three pairs are tested because nearness does not carry over: with a tolerance of 0.01,
    // 1.000 and 1.008 are near, as are 1.008 and 1.016, but 1.000 and 1.016 are not.
    return near(x_, y_) && near(y_, z_) && near(x_, z_);
}

bool RenScale::isUnity() const
{
    return near(x_, 1.0f) && (uniform_ || (near(y_, 1.0f) && near(z_, 1.0f)));
}

void RenScale::recomputeFlags()
{
    // uniform_ comes first, because isUnity reads the cached flag.
    uniform_ = isUniform();
    unity_ = isUnity();
}

float RenScale::average() const
{
    return (x_ + y_ + z_) * 0.33333333f;
}

void RenScale::multiply(const RenScale& a, const RenScale& b)
{
    x_ = a.x_ * b.x_;
    y_ = a.y_ * b.y_;
    z_ = a.z_ * b.z_;
    recomputeFlags();
}

void RenScale::composeWith(const RenScale& s, const MexTransform3d& t)
{
    float axes[3];
    for (int row = 0; row < 3; ++row)
    {
        const float r0 = t.element(row, 0);
        const float r1 = t.element(row, 1);
        const float r2 = t.element(row, 2);
        // The squares of a rotation row add up to 1, so an equal scale stays equal; a row (0, 1,
        // 0) picks s.y_.
        axes[row] = r0 * r0 * s.x_ + r1 * r1 * s.y_ + r2 * r2 * s.z_;
    }
    // Written after the loop, so that s may be this object.
    x_ = axes[0];
    y_ = axes[1];
    z_ = axes[2];
    recomputeFlags();
}

void RenScale::applyTo(MexVec3& v) const
{
    if (!unity_)
        v.set(v.x() * x_, v.y() * y_, v.z() * z_);
}

void RenScale::applyToRows(platform::gfx::Matrix& m) const
{
    if (unity_)
        return;
    const float factors[3] = {x_, y_, z_};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] *= factors[row];
}

void RenScale::applyUniformToRows(platform::gfx::Matrix& m) const
{
    if (unity_)
        return;
    const float factor = average();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] *= factor;
}

void RenScale::applyInverseToRows(platform::gfx::Matrix& m) const
{
    const float factors[3] = {x_, y_, z_};
    for (int row = 0; row < 3; ++row)
    {
        const float inverse = factors[row] == 0.0f ? 1e15f : 1.0f / factors[row];
        for (int column = 0; column < 3; ++column)
            m.m[row][column] *= inverse;
    }
}

void perWrite(PerOstream& out, const RenScale& scale)
{
    // The flags are not stored; after perRead they hold their old values until recomputeFlags
    // runs.
    out << scale.x_ << scale.y_ << scale.z_;
}

void perRead(PerIstream& in, RenScale& scale)
{
    in >> scale.x_ >> scale.y_ >> scale.z_;
}

std::ostream& operator<<(std::ostream& out, const RenScale& scale)
{
    out << "RenScale start" << std::endl;
    out << "x " << scale.x_ << " y " << scale.y_ << " z " << scale.z_ << " unity " << scale.unity_ << " uniform "
        << scale.uniform_ << std::endl;
    out << "RenScale end" << std::endl;
    return out;
}
