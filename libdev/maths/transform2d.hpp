#pragma once
// A 2×3 float matrix applied to column vectors: x' = m00·x + m01·y + m02, y' = m10·x + m11·y + m12;
// counter-clockwise angles are positive.

#include <iosfwd>

#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "maths/vec2.hpp"

class MexTransform2d
{
public:
    MexTransform2d() = default;
    explicit MexTransform2d(const MexPoint2d& position);
    explicit MexTransform2d(const MexRadians& angle);
    MexTransform2d(const MexRadians& angle, const MexPoint2d& position);
    MexTransform2d(float cosAngle, float sinAngle, const MexPoint2d& position);
    MexTransform2d(const MexTransform2d&) = default;
    MexTransform2d& operator=(const MexTransform2d&) = default;

    float element(int row, int column) const { return m_[row][column]; }
    MexPoint2d position() const { return MexPoint2d(m_[0][2], m_[1][2]); }
    void setPosition(const MexPoint2d& position);
    // atan2(m10, m00).
    void rotation(MexRadians& out) const;
    // Position kept.
    void setRotation(const MexRadians& angle);
    // (m00, m10).
    void xBasis(MexVec2& out) const;
    // The rotation that turns the x axis onto the unit vector u.
    void setXBasis(const MexVec2& u);
    // The reflection about the line along the unit vector u; position kept.
    void setReflection(const MexVec2& u);

    void transform(MexPoint2d& p) const;
    // The 2×2 part only.
    void transform(MexVec2& v) const;
    // Valid for a rotation.
    void transformInverse(MexPoint2d& p) const;
    // t := this ∘ t: t applied first, then this.
    void transform(MexTransform2d& t) const;

private:
    friend void mexMultiply(const MexTransform2d& a, const MexTransform2d& b, MexTransform2d& out);

    float m_[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
};

// out = a·b as column-vector matrices: b is applied first, then a (the 3D form reads the other way).
void mexMultiply(const MexTransform2d& a, const MexTransform2d& b, MexTransform2d& out);

std::ostream& operator<<(std::ostream& o, const MexTransform2d& t);
