#pragma once
// The rigid placement: a 4×3 float matrix applied to row vectors (rows x axis, y axis, z axis,
// position; p' = p·R + t) and a change stamp by which caches notice that it moved.

#include <cstdint>
#include <iosfwd>

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

class PerIstream;
class PerOstream;
class MexAlignedBox2d;
class MexCompressedTransform3d;
class MexEulerAngles;
class MexQuaternion;

// Change stamps come in blocks from one 64-bit counter: each thread takes a block at a time and
// numbers its changes from it, so a change writes nothing shared. Stamps are unique in the
// process and increase on each thread; compare them for equality only.
struct MexStampRange
{
    std::uint64_t next;
    std::uint64_t end;
};
extern constinit thread_local MexStampRange mexThreadStamps;
// Takes the calling thread's next block and gives its first stamp.
[[gnu::noinline]] std::uint64_t mexStampFromNewBlock();

class MexTransform3d
{
public:
    // Which axis lies along a, and which lies in the plane of a and b, for setFromAxes.
    enum Axes
    {
        X_XY = 0,
        X_XZ = 1,
        Y_YZ = 2,
        Y_YX = 3,
        Z_ZX = 4,
        Z_ZY = 5
    };

    // Every constructor but the copy takes a new stamp.
    MexTransform3d();
    explicit MexTransform3d(const MexPoint3d& position);
    explicit MexTransform3d(const MexEulerAngles& rotation);
    explicit MexTransform3d(const MexQuaternion& rotation);
    MexTransform3d(const MexEulerAngles& rotation, const MexPoint3d& position);
    MexTransform3d(const MexQuaternion& rotation, const MexPoint3d& position);
    // The rows as given, not orthonormalised.
    MexTransform3d(const MexVec3& xAxis, const MexVec3& yAxis, const MexVec3& zAxis, const MexPoint3d& position);
    explicit MexTransform3d(const MexCompressedTransform3d& compressed);
    // Copying copies the stamp: a copy of an unchanged transform counts as unchanged.
    MexTransform3d(const MexTransform3d&) = default;
    MexTransform3d& operator=(const MexTransform3d&) = default;

    // The stamp of the current state; never shared by two states of one transform.
    std::uint64_t stamp() const { return stamp_; }

    void position(MexPoint3d& out) const { out.set(m_[3][0], m_[3][1], m_[3][2]); }
    MexPoint3d position() const { return MexPoint3d(m_[3][0], m_[3][1], m_[3][2]); }
    void xBasis(MexVec3& out) const { out.set(m_[0][0], m_[0][1], m_[0][2]); }
    void yBasis(MexVec3& out) const { out.set(m_[1][0], m_[1][1], m_[1][2]); }
    void zBasis(MexVec3& out) const { out.set(m_[2][0], m_[2][1], m_[2][2]); }
    // Element (row, column), row 3 being the position.
    float element(int row, int column) const { return m_[row][column]; }
    void rotation(MexEulerAngles& out) const;
    void rotation(MexQuaternion& out) const;
    // -(t·Rᵀ), the position part of the inverse.
    void inverseTranslation(MexVec3& out) const;
    // Row-major 4×4: rows x axis, y axis, z axis, position; fourth column (0, 0, 0, 1).
    void matrix4x4(float out[16]) const;
    // Positions within MexEpsilon and x and y axes aligned within MexEpsilon; z axes not compared.
    bool operator==(const MexTransform3d& other) const;

    void setPosition(const MexPoint3d& position);
    // t := t + v·R: v is given in this transform's own axes.
    void translate(const MexVec3& v);
    void setRotation(const MexEulerAngles& rotation);
    void setRotation(const MexQuaternion& rotation);
    // R := R_other·R: the other rotation applied first, in local axes; position kept.
    void rotateBy(const MexTransform3d& other);
    void rotate(const MexEulerAngles& rotation);
    void rotate(const MexQuaternion& rotation);
    // The nine rotation floats only; position and stamp stay (the caller sets the position next).
    void copyRotation(const MexTransform3d& other);
    void setFromMatrix4x4(const float m[16]);
    // An orthonormal right-handed rotation with the first axis of code along a and the second in
    // the plane of a and b, on b's side.
    void setFromAxes(Axes code, const MexVec3& a, const MexVec3& b, const MexPoint3d& position);
    void setFromCompressed(const MexCompressedTransform3d& compressed);

    // Valid for an orthonormal rotation.
    void invert();
    void invert(MexTransform3d& out) const;
    // this := t then this (t given in this frame, expressed in the outer one).
    void transform(const MexTransform3d& t);
    // this := this then t.
    void transformBy(const MexTransform3d& t);
    // this := t then inverse(this).
    void setToRelative(const MexTransform3d& t);
    // out := t then this.
    void transform(const MexTransform3d& t, MexTransform3d& out) const;
    // out := t then inverse(this).
    void transformInverse(const MexTransform3d& t, MexTransform3d& out) const;

    // v := v·R.
    void transform(MexVec3& v) const
    {
        const float x = v.x(), y = v.y(), z = v.z();
        v.set(x * m_[0][0] + y * m_[1][0] + z * m_[2][0], x * m_[0][1] + y * m_[1][1] + z * m_[2][1],
              x * m_[0][2] + y * m_[1][2] + z * m_[2][2]);
    }
    // v := v·Rᵀ.
    void transformInverse(MexVec3& v) const
    {
        const float x = v.x(), y = v.y(), z = v.z();
        v.set(x * m_[0][0] + y * m_[0][1] + z * m_[0][2], x * m_[1][0] + y * m_[1][1] + z * m_[1][2],
              x * m_[2][0] + y * m_[2][1] + z * m_[2][2]);
    }
    // p := p·R + t.
    void transform(MexPoint3d& p) const
    {
        const float x = p.x(), y = p.y(), z = p.z();
        p.set(x * m_[0][0] + y * m_[1][0] + z * m_[2][0] + m_[3][0],
              x * m_[0][1] + y * m_[1][1] + z * m_[2][1] + m_[3][1],
              x * m_[0][2] + y * m_[1][2] + z * m_[2][2] + m_[3][2]);
    }
    // p := (p - t)·Rᵀ.
    void transformInverse(MexPoint3d& p) const
    {
        const float x = p.x() - m_[3][0], y = p.y() - m_[3][1], z = p.z() - m_[3][2];
        p.set(x * m_[0][0] + y * m_[0][1] + z * m_[0][2], x * m_[1][0] + y * m_[1][1] + z * m_[1][2],
              x * m_[2][0] + y * m_[2][1] + z * m_[2][2]);
    }
    // The x-y bounding box of the four corners (x, y, 0) mapped; the box's flag is kept.
    void transform(MexAlignedBox2d& box) const;
    void transformInverse(MexAlignedBox2d& box) const;

    static const char* perClassName() { return "MexTransform3d"; }
    friend void perWrite(PerOstream& out, const MexTransform3d& value);
    friend void perRead(PerIstream& in, MexTransform3d& value);
    // The body alone, inside an owner's body.
    void perWriteData(PerOstream& out) const;
    void perReadData(PerIstream& in);

private:
    friend void mexMultiply(const MexTransform3d& a, const MexTransform3d& b, MexTransform3d& out);
    friend std::ostream& operator<<(std::ostream& o, const MexTransform3d& t);

    void setIdentity();
    void setRotationFromEuler(const MexEulerAngles& rotation);
    void setRotationFromQuaternion(const MexQuaternion& rotation);
    void takeNewStamp()
    {
        MexStampRange& range = mexThreadStamps;
        stamp_ = range.next != range.end ? range.next++ : mexStampFromNewBlock();
    }

    float m_[4][3];
    std::uint64_t stamp_;
};

// out := a then b (Ra·Rb, ta·Rb + tb); out may be a or b. Out's stamp is left alone.
inline void mexMultiply(const MexTransform3d& a, const MexTransform3d& b, MexTransform3d& out)
{
    // Straight-line code: every element of the result from a's row and b's columns.
    const float r00 = a.m_[0][0] * b.m_[0][0] + a.m_[0][1] * b.m_[1][0] + a.m_[0][2] * b.m_[2][0];
    const float r01 = a.m_[0][0] * b.m_[0][1] + a.m_[0][1] * b.m_[1][1] + a.m_[0][2] * b.m_[2][1];
    const float r02 = a.m_[0][0] * b.m_[0][2] + a.m_[0][1] * b.m_[1][2] + a.m_[0][2] * b.m_[2][2];
    const float r10 = a.m_[1][0] * b.m_[0][0] + a.m_[1][1] * b.m_[1][0] + a.m_[1][2] * b.m_[2][0];
    const float r11 = a.m_[1][0] * b.m_[0][1] + a.m_[1][1] * b.m_[1][1] + a.m_[1][2] * b.m_[2][1];
    const float r12 = a.m_[1][0] * b.m_[0][2] + a.m_[1][1] * b.m_[1][2] + a.m_[1][2] * b.m_[2][2];
    const float r20 = a.m_[2][0] * b.m_[0][0] + a.m_[2][1] * b.m_[1][0] + a.m_[2][2] * b.m_[2][0];
    const float r21 = a.m_[2][0] * b.m_[0][1] + a.m_[2][1] * b.m_[1][1] + a.m_[2][2] * b.m_[2][1];
    const float r22 = a.m_[2][0] * b.m_[0][2] + a.m_[2][1] * b.m_[1][2] + a.m_[2][2] * b.m_[2][2];
    const float r30 = a.m_[3][0] * b.m_[0][0] + a.m_[3][1] * b.m_[1][0] + a.m_[3][2] * b.m_[2][0] + b.m_[3][0];
    const float r31 = a.m_[3][0] * b.m_[0][1] + a.m_[3][1] * b.m_[1][1] + a.m_[3][2] * b.m_[2][1] + b.m_[3][1];
    const float r32 = a.m_[3][0] * b.m_[0][2] + a.m_[3][1] * b.m_[1][2] + a.m_[3][2] * b.m_[2][2] + b.m_[3][2];
    out.m_[0][0] = r00, out.m_[0][1] = r01, out.m_[0][2] = r02;
    out.m_[1][0] = r10, out.m_[1][1] = r11, out.m_[1][2] = r12;
    out.m_[2][0] = r20, out.m_[2][1] = r21, out.m_[2][2] = r22;
    out.m_[3][0] = r30, out.m_[3][1] = r31, out.m_[3][2] = r32;
}

inline void MexTransform3d::transform(const MexTransform3d& t, MexTransform3d& out) const
{
    mexMultiply(t, *this, out);
    out.takeNewStamp();
}

std::ostream& operator<<(std::ostream& o, const MexTransform3d& t);
