/*
 * Builds, applies and combines 2D placements stored as a 2×3 matrix, with the turn or reflection
 * in the left 2×2 block and the position in the last column. The setters write one of these parts
 * and leave the other, which lets constructors start from the default identity and fill in what
 * they are given. Points use both parts, vectors only the block, and composition runs through
 * mexMultiply.
 */
#include "maths/transform2d.hpp"

#include <cmath>
#include <ostream>

#include "base/debugprint.hpp"

MexTransform2d::MexTransform2d(const MexPoint2d& position)
{
    setPosition(position);
}

MexTransform2d::MexTransform2d(const MexRadians& angle)
{
    setRotation(angle);
}

MexTransform2d::MexTransform2d(const MexRadians& angle, const MexPoint2d& position)
{
    setRotation(angle);
    setPosition(position);
}

// The pair is stored unchecked, so the squares must sum to 1 for the matrix to be a rotation.
MexTransform2d::MexTransform2d(float cosAngle, float sinAngle, const MexPoint2d& position)
    : m_{{cosAngle, -sinAngle, position.x()}, {sinAngle, cosAngle, position.y()}}
{
}

void MexTransform2d::setPosition(const MexPoint2d& position)
{
    m_[0][2] = position.x();
    m_[1][2] = position.y();
}

void MexTransform2d::rotation(MexRadians& out) const
{
    // The angle comes back between -π and π: one set as 1.5π reads as about -0.5π.
    out = std::atan2(m_[1][0], m_[0][0]);
}

void MexTransform2d::setRotation(const MexRadians& angle)
{
    const float c = std::cos(angle.asScalar());
    const float s = std::sin(angle.asScalar());
    m_[0][0] = c, m_[0][1] = -s;
    m_[1][0] = s, m_[1][1] = c;
}

void MexTransform2d::xBasis(MexVec2& out) const
{
    out.set(m_[0][0], m_[1][0]);
}

void MexTransform2d::setXBasis(const MexVec2& u)
{
    // The second column is u turned a quarter counter-clockwise. Since u is not normalised, its
    // length would become a scale.
    m_[0][0] = u.x(), m_[0][1] = -u.y();
    m_[1][0] = u.y(), m_[1][1] = u.x();
}

void MexTransform2d::setReflection(const MexVec2& u)
{
    // These are the double-angle formulas: u at angle a gives cos 2a and sin 2a. For u = (0, 1), c
    // = -1 and s = 0, so x changes sign and y stays.
    const float c = u.x() * u.x() - u.y() * u.y();
    const float s = 2.0f * u.x() * u.y();
    m_[0][0] = c, m_[0][1] = s;
    m_[1][0] = s, m_[1][1] = -c;
}

void MexTransform2d::transform(MexPoint2d& p) const
{
    const float x = p.x(), y = p.y();
    p.set(m_[0][0] * x + m_[0][1] * y + m_[0][2], m_[1][0] * x + m_[1][1] * y + m_[1][2]);
}

void MexTransform2d::transform(MexVec2& v) const
{
    const float x = v.x(), y = v.y();
    v.set(m_[0][0] * x + m_[0][1] * y, m_[1][0] * x + m_[1][1] * y);
}

void MexTransform2d::transformInverse(MexPoint2d& p) const
{
    // The position is removed first, then the transposed block is applied, which undoes the block
    // only while its columns are perpendicular unit vectors.
    const float dx = p.x() - m_[0][2], dy = p.y() - m_[1][2];
    p.set(m_[0][0] * dx + m_[1][0] * dy, m_[0][1] * dx + m_[1][1] * dy);
}

void MexTransform2d::transform(MexTransform2d& t) const
{
    // t is both input and output here, which works because mexMultiply gathers its result before
    // writing.
    mexMultiply(*this, t, t);
}

void mexMultiply(const MexTransform2d& a, const MexTransform2d& b, MexTransform2d& out)
{
    float r[2][3];
    for (int i = 0; i < 2; ++i)
    {
        r[i][0] = a.m_[i][0] * b.m_[0][0] + a.m_[i][1] * b.m_[1][0];
        r[i][1] = a.m_[i][0] * b.m_[0][1] + a.m_[i][1] * b.m_[1][1];
        // The implied third row is (0, 0, 1), so only this column picks up a's own position.
        r[i][2] = a.m_[i][0] * b.m_[0][2] + a.m_[i][1] * b.m_[1][2] + a.m_[i][2];
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            out.m_[i][j] = r[i][j];
}

std::ostream& operator<<(std::ostream& o, const MexTransform2d& t)
{
    baseWriteDebugStart(o, "MexTransform2d", &t);
    for (int row = 0; row < 2; ++row)
        o << "  " << t.element(row, 0) << " " << t.element(row, 1) << " " << t.element(row, 2) << std::endl;
    baseWriteDebugEnd(o, "MexTransform2d", &t);
    return o;
}
