#pragma once
// A sphere: centre and radius.

#include <iosfwd>

#include "maths/point3d.hpp"

class PerIstream;
class PerOstream;
class MexAlignedBox3d;

class MexSphere3d
{
public:
    MexSphere3d() = default;
    MexSphere3d(const MexPoint3d& centre, float radius) : centre_(centre), radius_(radius) {}
    // Centred on the box's centroid, radius half its diagonal.
    explicit MexSphere3d(const MexAlignedBox3d& box);
    MexSphere3d(const MexSphere3d&) = default;
    MexSphere3d& operator=(const MexSphere3d&) = default;

    const MexPoint3d& centre() const { return centre_; }
    float radius() const { return radius_; }
    void centre(const MexPoint3d& c) { centre_ = c; }
    void radius(float r) { radius_ = r; }

    // Grows the radius to enclose other; the centre never moves.
    void enclose(const MexSphere3d& other);
    void enclose(const MexPoint3d& p, float r);

    static const char* perClassName() { return "MexSphere3d"; }
    friend void perWrite(PerOstream& out, const MexSphere3d& value);
    friend void perRead(PerIstream& in, MexSphere3d& value);
    // The body alone, inside an owner's body.
    void perWriteData(PerOstream& out) const;
    void perReadData(PerIstream& in);

private:
    MexPoint3d centre_;
    float radius_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexSphere3d& sphere);
