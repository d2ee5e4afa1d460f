/*
 * Implements the 3D placement: building its matrix from angles, quaternions, axes or compressed
 * data, reading the rotation back, and composing, inverting, bounding and storing it. Points are
 * row vectors, so the left factor of a product acts first. The private rotation setters write
 * matrix elements only, and the public methods that call them take the new stamp once the matrix
 * is complete. Stamps are drawn from a range owned by the calling thread and refilled from one
 * atomic counter. The inverse operations use the transpose, so they depend on perpendicular unit
 * axes.
 */
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ostream>

#include "maths/alignedbox2d.hpp"
#include "maths/compressedtransform3d.hpp"
#include "maths/epsilon.hpp"
#include "maths/eulerangles.hpp"
#include "base/debugprint.hpp"
#include "maths/quaternion.hpp"

namespace
{
// A thread touches the shared counter once per 65536 stamps. Numbers left in a block when its
// thread ends are simply skipped, so gaps are normal.
constexpr std::uint64_t STAMP_BLOCK = 1u << 16;
std::atomic<std::uint64_t> stampBlocks{0};
} // namespace

// next equals end at the start, so a thread's first change goes straight to mexStampFromNewBlock.
// Constant initialisation spares each access a check for a dynamic initialiser.
constinit thread_local MexStampRange mexThreadStamps{0, 0};

std::uint64_t mexStampFromNewBlock()
{
    // Relaxed order is enough because the atomic addition alone keeps blocks apart and stamps
    // publish no other data. Adding 1 leaves 0 unused: the first block is 1 to 65536 and the
    // second starts at 65537.
    const std::uint64_t first = stampBlocks.fetch_add(STAMP_BLOCK, std::memory_order_relaxed) + 1;
    mexThreadStamps.next = first + 1;
    // Exclusive end: with first = 1 it is 65537, which is the first stamp of the following block.
    mexThreadStamps.end = first + STAMP_BLOCK;
    return first;
}

// Takes no stamp; the constructors that call it do so after their last write.
void MexTransform3d::setIdentity()
{
    m_[0][0] = 1.0f, m_[0][1] = 0.0f, m_[0][2] = 0.0f;
    m_[1][0] = 0.0f, m_[1][1] = 1.0f, m_[1][2] = 0.0f;
    m_[2][0] = 0.0f, m_[2][1] = 0.0f, m_[2][2] = 1.0f;
    m_[3][0] = 0.0f, m_[3][1] = 0.0f, m_[3][2] = 0.0f;
}

MexTransform3d::MexTransform3d()
{
    setIdentity();
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexPoint3d& position)
{
    setIdentity();
    m_[3][0] = position.x(), m_[3][1] = position.y(), m_[3][2] = position.z();
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexEulerAngles& rotation)
{
    setRotationFromEuler(rotation);
    // m_ has no default values and the rotation setter leaves row 3 alone, so the position has to
    // be cleared here.
    m_[3][0] = m_[3][1] = m_[3][2] = 0.0f;
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexQuaternion& rotation)
{
    setRotationFromQuaternion(rotation);
    m_[3][0] = m_[3][1] = m_[3][2] = 0.0f;
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexEulerAngles& rotation, const MexPoint3d& position)
{
    setRotationFromEuler(rotation);
    m_[3][0] = position.x(), m_[3][1] = position.y(), m_[3][2] = position.z();
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexQuaternion& rotation, const MexPoint3d& position)
{
    setRotationFromQuaternion(rotation);
    m_[3][0] = position.x(), m_[3][1] = position.y(), m_[3][2] = position.z();
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexVec3& xAxis, const MexVec3& yAxis, const MexVec3& zAxis,
                               const MexPoint3d& position)
{
    m_[0][0] = xAxis.x(), m_[0][1] = xAxis.y(), m_[0][2] = xAxis.z();
    m_[1][0] = yAxis.x(), m_[1][1] = yAxis.y(), m_[1][2] = yAxis.z();
    m_[2][0] = zAxis.x(), m_[2][1] = zAxis.y(), m_[2][2] = zAxis.z();
    m_[3][0] = position.x(), m_[3][1] = position.y(), m_[3][2] = position.z();
    takeNewStamp();
}

MexTransform3d::MexTransform3d(const MexCompressedTransform3d& compressed)
{
    // No stamp is taken here, because setFromCompressed assigns a complete temporary and its stamp
    // comes along.
    setFromCompressed(compressed);
}

void MexTransform3d::rotation(MexEulerAngles& out) const
{
    // The x axis row is (cos a·cos e, sin a·cos e, -sin e), so this length is the cosine of the
    // elevation. It is not negative, which keeps the elevation between -π/2 and π/2.
    const float c = std::sqrt(m_[0][0] * m_[0][0] + m_[0][1] * m_[0][1]);
    float azimuth;
    float roll;
    // With the x axis nearly vertical, azimuth and roll turn about the same line and cannot be
    // told apart. Roll is set to 0 and the y axis row yields the combined turn: at elevation π/2,
    // azimuth 0.5 and roll 0.2 come back as azimuth 0.3 and roll 0.
    if (c < MexEpsilon::instance())
    {
        azimuth = std::atan2(-m_[1][0], m_[1][1]);
        roll = 0.0f;
    }
    else
    {
        azimuth = std::atan2(m_[0][1], m_[0][0]);
        roll = std::atan2(m_[1][2], m_[2][2]);
    }
    out = MexEulerAngles(azimuth, std::atan2(-m_[0][2], c), roll);
}

void MexTransform3d::rotation(MexQuaternion& out) const
{
    const float m00 = m_[0][0], m01 = m_[0][1], m02 = m_[0][2];
    const float m10 = m_[1][0], m11 = m_[1][1], m12 = m_[1][2];
    const float m20 = m_[2][0], m21 = m_[2][1], m22 = m_[2][2];
    float x, y, z, w;
    // For a rotation matrix this sum equals 4w², so k becomes 1/(4w) and the differences of
    // mirrored elements give x, y and z. The identity has s = 4, k = 0.25 and w = 1.
    const float s = m00 + m11 + m22 + 1.0f;
    // Below this bound w is under about 0.05, and dividing by it would magnify rounding errors.
    // The other branches divide by the largest of x, y and z instead, found from the largest
    // diagonal element.
    if (s > 0.01f)
    {
        const float k = 0.5f / std::sqrt(s);
        w = 0.25f / k;
        x = k * (m12 - m21);
        y = k * (m20 - m02);
        z = k * (m01 - m10);
    }
    else if (m00 > m11 && m00 > m22)
    {
        // The root is 2x here. A half turn about x has the diagonal (1, -1, -1), so the root is 2,
        // k = 0.25 and x = 1.
        const float k = 0.5f / std::sqrt(m00 + 1.0f - m11 - m22);
        x = 0.25f / k;
        y = k * (m10 + m01);
        z = k * (m20 + m02);
        w = k * (m12 - m21);
    }
    else if (m11 > m22)
    {
        const float k = 0.5f / std::sqrt(m11 + 1.0f - m00 - m22);
        x = k * (m10 + m01);
        y = 0.25f / k;
        z = k * (m21 + m12);
        w = k * (m20 - m02);
    }
    else
    {
        const float k = 0.5f / std::sqrt(m22 + 1.0f - m00 - m11);
        x = k * (m20 + m02);
        y = k * (m21 + m12);
        z = 0.25f / k;
        w = k * (m01 - m10);
    }
    // Rounding can leave the axes slightly off unit length or square, so the result is brought
    // back to length 1.
    mexNormaliseQuaternion(x, y, z, w);
    out.set(x, y, z, w);
}

void MexTransform3d::inverseTranslation(MexVec3& out) const
{
    const float tx = m_[3][0], ty = m_[3][1], tz = m_[3][2];
    // Each component is minus the dot product of the position with one axis, the same values that
    // invert writes into row 3.
    out.set(-(tx * m_[0][0] + ty * m_[0][1] + tz * m_[0][2]), -(tx * m_[1][0] + ty * m_[1][1] + tz * m_[1][2]),
            -(tx * m_[2][0] + ty * m_[2][1] + tz * m_[2][2]));
}

void MexTransform3d::matrix4x4(float out[16]) const
{
    for (int row = 0; row < 4; ++row)
    {
        out[row * 4 + 0] = m_[row][0];
        out[row * 4 + 1] = m_[row][1];
        out[row * 4 + 2] = m_[row][2];
        out[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
}

bool MexTransform3d::operator==(const MexTransform3d& other) const
{
    const float epsilon = MexEpsilon::instance();
    // The negated comparison makes a NaN difference count as unequal.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(m_[3][i] - other.m_[3][i]) < epsilon))
            return false;
    // For unit axes the dot product is the cosine of the angle between them. It changes slowly
    // near 1, so a tolerance of 0.0001 admits about 0.014 rad, far looser than the same number is
    // for positions.
    const float xDot = m_[0][0] * other.m_[0][0] + m_[0][1] * other.m_[0][1] + m_[0][2] * other.m_[0][2];
    const float yDot = m_[1][0] * other.m_[1][0] + m_[1][1] * other.m_[1][1] + m_[1][2] * other.m_[1][2];
    return std::fabs(xDot - 1.0f) < epsilon && std::fabs(yDot - 1.0f) < epsilon;
}

void MexTransform3d::setPosition(const MexPoint3d& position)
{
    m_[3][0] = position.x(), m_[3][1] = position.y(), m_[3][2] = position.z();
    takeNewStamp();
}

void MexTransform3d::translate(const MexVec3& v)
{
    // transform works in place, so a copy is turned into the outer frame and v stays as it was.
    MexVec3 moved = v;
    transform(moved);
    m_[3][0] += moved.x(), m_[3][1] += moved.y(), m_[3][2] += moved.z();
    takeNewStamp();
}

void MexTransform3d::setRotationFromEuler(const MexEulerAngles& rotation)
{
    // The product applies roll about x first, then elevation about y, then azimuth about z. An
    // azimuth of π/2 alone sends the x axis to (0, 1, 0), while a positive elevation tips it
    // towards -z. rotation(MexEulerAngles&) inverts exactly these elements, so the two must change
    // together.
    const float a = rotation.azimuth().asScalar();
    const float e = rotation.elevation().asScalar();
    const float r = rotation.roll().asScalar();
    const float ca = std::cos(a), sa = std::sin(a);
    const float ce = std::cos(e), se = std::sin(e);
    const float cr = std::cos(r), sr = std::sin(r);
    m_[0][0] = ca * ce;
    m_[0][1] = sa * ce;
    m_[0][2] = -se;
    m_[1][0] = ca * se * sr - sa * cr;
    m_[1][1] = sa * se * sr + ca * cr;
    m_[1][2] = ce * sr;
    m_[2][0] = ca * se * cr + sa * sr;
    m_[2][1] = sa * se * cr - ca * sr;
    m_[2][2] = ce * cr;
}

void MexTransform3d::setRotationFromQuaternion(const MexQuaternion& rotation)
{
    const float x = rotation.x(), y = rotation.y(), z = rotation.z(), w = rotation.w();
    // This form of the diagonal holds only for a unit quaternion. The half turn about z, (0, 0, 1,
    // 0), gives d = -1 and the diagonal (-1, -1, 1).
    const float d = 2.0f * w * w - 1.0f;
    m_[0][0] = d + 2.0f * x * x;
    m_[1][1] = d + 2.0f * y * y;
    m_[2][2] = d + 2.0f * z * z;
    m_[0][1] = 2.0f * x * y + 2.0f * z * w;
    m_[1][0] = 2.0f * x * y - 2.0f * z * w;
    m_[0][2] = 2.0f * x * z - 2.0f * y * w;
    m_[2][0] = 2.0f * x * z + 2.0f * y * w;
    m_[1][2] = 2.0f * y * z + 2.0f * x * w;
    m_[2][1] = 2.0f * y * z - 2.0f * x * w;
}

void MexTransform3d::setRotation(const MexEulerAngles& rotation)
{
    setRotationFromEuler(rotation);
    takeNewStamp();
}

void MexTransform3d::setRotation(const MexQuaternion& rotation)
{
    setRotationFromQuaternion(rotation);
    takeNewStamp();
}

void MexTransform3d::rotateBy(const MexTransform3d& other)
{
    // The product is gathered in r because each new row needs all three old rows of this matrix;
    // it also lets other be this same transform.
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = other.m_[i][0] * m_[0][j] + other.m_[i][1] * m_[1][j] + other.m_[i][2] * m_[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_[i][j] = r[i][j];
    takeNewStamp();
}

void MexTransform3d::rotate(const MexEulerAngles& rotation)
{
    rotateBy(MexTransform3d(rotation));
}

void MexTransform3d::rotate(const MexQuaternion& rotation)
{
    rotateBy(MexTransform3d(rotation));
}

void MexTransform3d::copyRotation(const MexTransform3d& other)
{
    // A later call such as setPosition supplies the stamp; without one, the changed rotation would
    // still carry the old stamp.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_[i][j] = other.m_[i][j];
}

void MexTransform3d::setFromMatrix4x4(const float m[16])
{
    // Elements 3, 7, 11 and 15, the fourth column, are ignored, and the axes are taken over
    // without normalising.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            m_[row][column] = m[row * 4 + column];
    takeNewStamp();
}

void MexTransform3d::setFromAxes(Axes code, const MexVec3& a, const MexVec3& b, const MexPoint3d& position)
{
    // The second axis need not be perpendicular to a, so the cross product of a and b first fixes
    // the normal of their plane. The remaining axis is the product of two perpendicular unit
    // vectors and needs no normalising. a and b must be neither zero nor parallel, or there is no
    // plane to take.
    auto unit = [](MexVec3 v) {
        v.normalise();
        return v;
    };
    auto cross = [](const MexVec3& u, const MexVec3& v) {
        MexVec3 out;
        MexVec3::crossProduct(u, v, out);
        return out;
    };

    MexVec3 x, y, z;
    // The operand order in each case keeps the axes right-handed and the second axis on b's side.
    // For X_XY with a = (1, 0, 0) and b = (1, 1, 0), z is (0, 0, 1) and y is z × x = (0, 1, 0).
    switch (code)
    {
    case X_XY:
        x = unit(a), z = unit(cross(a, b)), y = cross(z, x);
        break;
    case X_XZ:
        x = unit(a), y = unit(cross(b, a)), z = cross(x, y);
        break;
    case Y_YZ:
        y = unit(a), x = unit(cross(a, b)), z = cross(x, y);
        break;
    case Y_YX:
        y = unit(a), z = unit(cross(b, a)), x = cross(y, z);
        break;
    case Z_ZX:
        z = unit(a), y = unit(cross(a, b)), x = cross(y, z);
        break;
    case Z_ZY:
        z = unit(a), x = unit(cross(b, a)), y = cross(z, x);
        break;
    }
    *this = MexTransform3d(x, y, z, position);
}

void MexTransform3d::setFromCompressed(const MexCompressedTransform3d& compressed)
{
    const MexPoint3d position = compressed.position().point();
    const MexVec3 x = compressed.xAxis();
    const MexVec3 y = compressed.yAxis();
    // The compressed form supplies two axes; the third is rebuilt as x × y, which makes the result
    // right-handed. It is not normalised, so errors in x and y carry over into it.
    MexVec3 z;
    MexVec3::crossProduct(x, y, z);
    *this = MexTransform3d(x, y, z, position);
}

void MexTransform3d::invert()
{
    invert(*this);
}

void MexTransform3d::invert(MexTransform3d& out) const
{
    // Everything is read before anything is written: out may be this transform.
    const float r00 = m_[0][0], r01 = m_[0][1], r02 = m_[0][2];
    const float r10 = m_[1][0], r11 = m_[1][1], r12 = m_[1][2];
    const float r20 = m_[2][0], r21 = m_[2][1], r22 = m_[2][2];
    const float tx = m_[3][0], ty = m_[3][1], tz = m_[3][2];
    // The transpose serves as the inverse rotation, and the old position is then expressed along
    // the old axes and negated. Without rotation, (1, 2, 3) becomes (-1, -2, -3).
    out.m_[0][0] = r00, out.m_[0][1] = r10, out.m_[0][2] = r20;
    out.m_[1][0] = r01, out.m_[1][1] = r11, out.m_[1][2] = r21;
    out.m_[2][0] = r02, out.m_[2][1] = r12, out.m_[2][2] = r22;
    out.m_[3][0] = -(tx * r00 + ty * r01 + tz * r02);
    out.m_[3][1] = -(tx * r10 + ty * r11 + tz * r12);
    out.m_[3][2] = -(tx * r20 + ty * r21 + tz * r22);
    out.takeNewStamp();
}

void MexTransform3d::transform(const MexTransform3d& t)
{
    // The left factor acts first, so t stands on the left here and on the right in transformBy.
    // mexMultiply leaves the stamp alone, hence the explicit call after it.
    mexMultiply(t, *this, *this);
    takeNewStamp();
}

void MexTransform3d::transformBy(const MexTransform3d& t)
{
    mexMultiply(*this, t, *this);
    takeNewStamp();
}

void MexTransform3d::setToRelative(const MexTransform3d& t)
{
    // The assignment also copies the stamp that transformInverse gave to relative, so no further
    // one is needed.
    MexTransform3d relative;
    transformInverse(t, relative);
    *this = relative;
}

void MexTransform3d::transformInverse(const MexTransform3d& t, MexTransform3d& out) const
{
    // Rotation Rt·Rᵀ, position (tt - t)·Rᵀ.
    float r[4][3];
    // The result is gathered in r, so out may be this transform or t. When t equals this
    // transform, the result is the identity with position 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = t.m_[i][0] * m_[j][0] + t.m_[i][1] * m_[j][1] + t.m_[i][2] * m_[j][2];
    const float dx = t.m_[3][0] - m_[3][0], dy = t.m_[3][1] - m_[3][1], dz = t.m_[3][2] - m_[3][2];
    for (int j = 0; j < 3; ++j)
        r[3][j] = dx * m_[j][0] + dy * m_[j][1] + dz * m_[j][2];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out.m_[i][j] = r[i][j];
    out.takeNewStamp();
}

namespace
{
// Shared by both directions: map moves one point in place. The corners are copied out before the
// box is overwritten.
template <typename Map>
void boundCorners(MexAlignedBox2d& box, Map map)
{
    const MexPoint2d& lo = box.minCorner();
    const MexPoint2d& hi = box.maxCorner();
    MexPoint3d corners[4] = {MexPoint3d(lo.x(), lo.y(), 0.0f), MexPoint3d(hi.x(), lo.y(), 0.0f),
                             MexPoint3d(hi.x(), hi.y(), 0.0f), MexPoint3d(lo.x(), hi.y(), 0.0f)};
    for (MexPoint3d& corner : corners)
        map(corner);
    // After a rotation each corner can become an extreme, so all four are scanned. The box can
    // grow: a unit square turned by 45 degrees gets a box about 1.41 wide, and mapping that back
    // does not restore the square. The mapped z is dropped.
    float xMin = corners[0].x(), xMax = xMin, yMin = corners[0].y(), yMax = yMin;
    for (const MexPoint3d& corner : corners)
    {
        xMin = std::min(xMin, corner.x()), xMax = std::max(xMax, corner.x());
        yMin = std::min(yMin, corner.y()), yMax = std::max(yMax, corner.y());
    }
    box.setCorners(MexPoint2d(xMin, yMin), MexPoint2d(xMax, yMax));
}
} // namespace

void MexTransform3d::transform(MexAlignedBox2d& box) const
{
    // The lambda's argument is a MexPoint3d, which selects the point overload and not this one
    // again.
    boundCorners(box, [this](MexPoint3d& p) { transform(p); });
}

void MexTransform3d::transformInverse(MexAlignedBox2d& box) const
{
    boundCorners(box, [this](MexPoint3d& p) { transformInverse(p); });
}

std::ostream& operator<<(std::ostream& o, const MexTransform3d& t)
{
    baseWriteDebugStart(o, "MexTransform3d", &t);
    for (int row = 0; row < 4; ++row)
        o << "  " << t.m_[row][0] << " " << t.m_[row][1] << " " << t.m_[row][2] << std::endl;
    o << "  stamp " << t.stamp_ << std::endl;
    baseWriteDebugEnd(o, "MexTransform3d", &t);
    return o;
}

void MexTransform3d::perWriteData(PerOstream& out) const
{
    // Twelve floats go out row by row, with the position last. The stamp is left out because it
    // has meaning only within the running process.
    for (const auto& row : m_)
        for (float f : row)
            perWriteRaw(out, f);
}

void MexTransform3d::perReadData(PerIstream& in)
{
    for (auto& row : m_)
        for (float& f : row)
            perReadRaw(in, f);
    // The loaded values replace the old state, so caches holding the former stamp must see a
    // different one.
    takeNewStamp();
}

void perWrite(PerOstream& out, const MexTransform3d& value)
{
    // Adds nothing around the body, so a placement written alone has the same layout as one inside
    // its owner.
    value.perWriteData(out);
}

void perRead(PerIstream& in, MexTransform3d& value)
{
    value.perReadData(in);
}
