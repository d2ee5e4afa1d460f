#pragma once
// Maps transforms, quaternions, points and vectors from one axis convention into another.

#include <iosfwd>

#include "maths/axisconventions.hpp"
#include "maths/transform3d.hpp"

class MexQuaternion;

class MexConventionsConverter
{
public:
    MexConventionsConverter(const MexAxisConventions& from, const MexAxisConventions& to);

    // In place; a transform takes a new stamp.
    void convert(MexTransform3d& t) const;
    void convert(MexQuaternion& q) const;
    void convertPoint(MexPoint3d& p) const;
    void convertVector(MexVec3& v) const;

private:
    friend std::ostream& operator<<(std::ostream& o, const MexConventionsConverter& c);

    // The axis permutation only (a proper rotation), position zero.
    MexTransform3d permutation_;
    MexAxisConventions from_;
    MexAxisConventions to_;
    int targetSideIndex_;
    bool handednessDiffers_;
};

std::ostream& operator<<(std::ostream& o, const MexConventionsConverter& c);
