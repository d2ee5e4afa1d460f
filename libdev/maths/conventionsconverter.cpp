/*
 * Converts between axis conventions by an axis permutation with signs, followed by a sign flip of
 * the target's side component when the handedness differs. The constructor builds the permutation,
 * then runs the three unit axes through convertVector to learn whether the whole conversion
 * mirrors. Points go through the vector path, and transforms through the quaternion and point
 * paths, so the rule for handedness sits in just two methods.
 */
#include "maths/conventionsconverter.hpp"

#include <cstdlib>
#include <ostream>

#include "base/debugprint.hpp"
#include "maths/quaternion.hpp"

namespace
{
// Codes must be ±1 to ±3, giving 0 to 2; the result indexes the matrix directly.
int axisIndex(int code)
{
    return std::abs(code) - 1;
}

float axisSign(int code)
{
    return code < 0 ? -1.0f : 1.0f;
}
} // namespace

MexConventionsConverter::MexConventionsConverter(const MexAxisConventions& from, const MexAxisConventions& to)
    : from_(from), to_(to), targetSideIndex_(axisIndex(to.side())),
      handednessDiffers_(from.leftHanded() != to.leftHanded()), mirrors_(false)
{
    // Cancels the side axis's change of sign when the handedness differs, so that permutation_
    // stays a pure rotation; convertVector puts the flip back. From (1, 3, 1) to (1, 3, 0) the
    // side goes from +2 to -2, the permutation is the identity, and (1, 2, 3) converts to (1, -2,
    // 3).
    const float h = handednessDiffers_ ? -1.0f : 1.0f;
    float m[3][3] = {};
    // Rows are target axes and columns source axes, so each column handed to the transform below
    // is the image of one source axis.
    m[axisIndex(to.forwards())][axisIndex(from.forwards())] = axisSign(to.forwards()) * axisSign(from.forwards());
    m[axisIndex(to.up())][axisIndex(from.up())] = axisSign(to.up()) * axisSign(from.up());
    m[axisIndex(to.side())][axisIndex(from.side())] = axisSign(to.side()) * axisSign(from.side()) * h;
    permutation_ = MexTransform3d(MexVec3(m[0][0], m[1][0], m[2][0]), MexVec3(m[0][1], m[1][1], m[2][1]),
                                  MexVec3(m[0][2], m[1][2], m[2][2]), MexPoint3d());
    // The sign of the whole conversion's determinant, from the images of the three unit axes.
    MexVec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // convertVector reads permutation_, targetSideIndex_ and handednessDiffers_, so all three must
    // be set before this point.
    convertVector(x);
    convertVector(y);
    convertVector(z);
    MexVec3 xy;
    MexVec3::crossProduct(x, y, xy);
    mirrors_ = xy.dotProduct(z) < 0.0f;
}

namespace
{
void negateComponent(MexVec3& v, int index)
{
    float c[3] = {v.x(), v.y(), v.z()};
    c[index] = -c[index];
    v.set(c[0], c[1], c[2]);
}
} // namespace

void MexConventionsConverter::convertVector(MexVec3& v) const
{
    permutation_.transform(v);
    if (handednessDiffers_)
        negateComponent(v, targetSideIndex_);
}

void MexConventionsConverter::convertPoint(MexPoint3d& p) const
{
    MexVec3 v(p.x(), p.y(), p.z());
    convertVector(v);
    p.set(v.x(), v.y(), v.z());
}

void MexConventionsConverter::convert(MexQuaternion& q) const
{
    MexVec3 axis(q.x(), q.y(), q.z());
    permutation_.transform(axis);
    if (handednessDiffers_)
    {
        // A rotation axis is a pseudovector: a mirror turns it over as well.
        negateComponent(axis, targetSideIndex_);
        axis *= -1.0f;
    }
    // The angle lives in w and stays. With only the handedness changed, as from (1, 3, 1) to (1,
    // 3, 0), a turn about +z becomes the same turn about -z.
    q.set(axis.x(), axis.y(), axis.z(), q.w());
}

void MexConventionsConverter::convert(MexTransform3d& t) const
{
    // Turning the rotation's axis re-expresses the rotation in the target axes on both its input
    // and output side, which converting the three axis vectors alone would not do. The result is
    // built from rotation and position only.
    MexQuaternion rotation;
    t.rotation(rotation);
    convert(rotation);
    MexPoint3d position = t.position();
    convertPoint(position);
    t = MexTransform3d(rotation, position);
}

std::ostream& operator<<(std::ostream& o, const MexConventionsConverter& c)
{
    baseWriteDebugStart(o, "MexConventionsConverter", &c);
    o << c.permutation_;
    o << "  from " << c.from_ << std::endl << "  to " << c.to_ << std::endl;
    o << "  side index " << c.targetSideIndex_ << " handedness differs " << c.handednessDiffers_ << std::endl;
    baseWriteDebugEnd(o, "MexConventionsConverter", &c);
    return o;
}
