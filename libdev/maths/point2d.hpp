/*
 * A plain pair of floats with an exact comparison and a squared distance; nothing here applies a
 * tolerance.
 */
#pragma once
// A point in the plane.

#include <iosfwd>

class PerIstream;
class PerOstream;
class MexPoint3d;

class MexPoint2d
{
public:
    MexPoint2d() = default;
    MexPoint2d(float x, float y) : x_(x), y_(y) {}
    // Explicit, so that a point in space never loses its z through a silent conversion.
    explicit MexPoint2d(const MexPoint3d& p);
    // (1 - t)·a + t·b.
    MexPoint2d(const MexPoint2d& a, const MexPoint2d& b, float t);

    float x() const { return x_; }
    float y() const { return y_; }
    void setX(float x) { x_ = x; }
    void setY(float y) { y_ = y; }
    void set(float x, float y) { x_ = x; y_ = y; }

    // Leaves out the square root, which is enough for comparing distances: (1,1) to (4,5) gives 9
    // + 16 = 25. Callers needing a length take the root themselves.
    float sqrDistance(const MexPoint2d& other) const
    {
        const float dx = other.x_ - x_;
        const float dy = other.y_ - y_;
        return dx * dx + dy * dy;
    }

    // Points that differ only by rounding compare unequal.
    bool operator==(const MexPoint2d& other) const { return x_ == other.x_ && y_ == other.y_; }

    static const char* perClassName() { return "MexPoint2d"; }
    friend void perWrite(PerOstream& out, const MexPoint2d& value);
    friend void perRead(PerIstream& in, MexPoint2d& value);

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
};

// "(" x "," y ")"
std::ostream& operator<<(std::ostream& o, const MexPoint2d& p);
