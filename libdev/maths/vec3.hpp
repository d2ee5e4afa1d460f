#pragma once
// A vector in space.

#include <iosfwd>

class PerIstream;
class PerOstream;
class MexPoint3d;
class MexRadians;

class MexVec3
{
public:
    MexVec3() = default;
    MexVec3(float x, float y, float z) : x_(x), y_(y), z_(z) {}
    // to - from.
    MexVec3(const MexPoint3d& from, const MexPoint3d& to);
    // (to - from) × (1 / distance).
    MexVec3(const MexPoint3d& from, const MexPoint3d& to, float distance);

    float x() const { return x_; }
    float y() const { return y_; }
    float z() const { return z_; }
    void set(float x, float y, float z) { x_ = x; y_ = y; z_ = z; }
    void zero() { x_ = y_ = z_ = 0.0f; }

    float dotProduct(const MexVec3& other) const { return x_ * other.x_ + y_ * other.y_ + z_ * other.z_; }
    // out := a × b.
    static void crossProduct(const MexVec3& a, const MexVec3& b, MexVec3& out);
    // this := this × other.
    void crossInto(const MexVec3& other);

    float length() const;
    void normalise();

    MexVec3& operator*=(float f)
    {
        x_ *= f;
        y_ *= f;
        z_ *= f;
        return *this;
    }
    MexVec3 operator*(float f) const { return MexVec3(x_ * f, y_ * f, z_ * f); }
    MexVec3& operator+=(const MexVec3& v)
    {
        x_ += v.x_;
        y_ += v.y_;
        z_ += v.z_;
        return *this;
    }
    MexVec3& operator-=(const MexVec3& v)
    {
        x_ -= v.x_;
        y_ -= v.y_;
        z_ -= v.z_;
        return *this;
    }
    bool operator==(const MexVec3& v) const { return x_ == v.x_ && y_ == v.y_ && z_ == v.z_; }

    // a - b.
    static MexVec3 difference(const MexVec3& a, const MexVec3& b)
    {
        return MexVec3(a.x_ - b.x_, a.y_ - b.y_, a.z_ - b.z_);
    }

    // Every component differs by less than MexEpsilon.
    bool isNearlyEqual(const MexVec3& other) const;
    // The sine of the angle between the two is below MexEpsilon (either direction).
    bool isParallel(const MexVec3& other) const;
    // In [0, π].
    MexRadians angleBetween(const MexVec3& other) const;
    // Negative when a × b points the negative way (z decides, then x, then y).
    MexRadians signedAngleBetween(const MexVec3& other) const;

    static const char* perClassName() { return "MexVec3"; }
    friend void perWrite(PerOstream& out, const MexVec3& value);
    friend void perRead(PerIstream& in, MexVec3& value);

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
    float z_ = 0.0f;
};

// "( " x ", " y ", " z " ) "
std::ostream& operator<<(std::ostream& o, const MexVec3& v);
