#pragma once
// A vector in the plane; angles count counter-clockwise as positive.

#include <iosfwd>

class PerIstream;
class PerOstream;
class MexPoint2d;
class MexRadians;

class MexVec2
{
public:
    MexVec2() = default;
    MexVec2(float x, float y) : x_(x), y_(y) {}
    // (to - from) / distance: a unit vector when distance is the true distance.
    MexVec2(const MexPoint2d& from, const MexPoint2d& to, float distance);

    float x() const { return x_; }
    float y() const { return y_; }
    void setX(float x) { x_ = x; }
    void setY(float y) { y_ = y; }
    void set(float x, float y) { x_ = x; y_ = y; }

    float length() const;
    void normalise();

    MexVec2& operator-=(const MexVec2& other)
    {
        x_ -= other.x_;
        y_ -= other.y_;
        return *this;
    }

    // The signed angle from this vector to other, in (-π, π].
    float angleBetween(const MexVec2& other) const;
    void rotate(const MexRadians& angle);

    static const char* perClassName() { return "MexVec2"; }
    friend void perWrite(PerOstream& out, const MexVec2& value);
    friend void perRead(PerIstream& in, MexVec2& value);

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
};

// "(" x "," y ")"
std::ostream& operator<<(std::ostream& o, const MexVec2& v);
