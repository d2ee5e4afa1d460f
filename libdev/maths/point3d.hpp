/*
 * Three independent floats with exact comparison and two distances, the rooted one being built on
 * the squared one.
 */
#pragma once
// A point in space.

#include <iosfwd>

class PerIstream;
class PerOstream;
class MexPoint3d
{
public:
    // The member initialisers make a default point the origin.
    MexPoint3d() = default;
    MexPoint3d(float x, float y, float z) : x_(x), y_(y), z_(z) {}

    float x() const { return x_; }
    float y() const { return y_; }
    float z() const { return z_; }
    void setX(float x) { x_ = x; }
    void setY(float y) { y_ = y; }
    void setZ(float z) { z_ = z; }
    void set(float x, float y, float z) { x_ = x; y_ = y; z_ = z; }

    float euclideanDistance(const MexPoint3d& other) const;
    // Cheaper than euclideanDistance and gives the same ordering, so it suits nearest-point
    // searches. A limit compared with it must be squared too: (0,0,0) to (1,2,2) gives 9, not 3.
    float sqrEuclideanDistance(const MexPoint3d& other) const
    {
        const float dx = other.x_ - x_;
        const float dy = other.y_ - y_;
        const float dz = other.z_ - z_;
        return dx * dx + dy * dy + dz * dz;
    }

    // Exact equality of all three components.
    bool operator==(const MexPoint3d& other) const
    {
        return x_ == other.x_ && y_ == other.y_ && z_ == other.z_;
    }

    static const char* perClassName() { return "MexPoint3d"; }
    friend void perWrite(PerOstream& out, const MexPoint3d& value);
    friend void perRead(PerIstream& in, MexPoint3d& value);

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
    float z_ = 0.0f;
};

// "( " x ", " y ", " z " ) "
std::ostream& operator<<(std::ostream& o, const MexPoint3d& p);
