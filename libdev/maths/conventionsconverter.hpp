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
    // True when the conversion is a mirror image (its determinant is -1): a face's corners then
    // turn the other way about its converted normal.
    bool mirrors() const { return mirrors_; }

private:
    friend std::ostream& operator<<(std::ostream& o, const MexConventionsConverter& c);

    // The axis permutation only (a proper rotation), position zero.
    MexTransform3d permutation_;
    MexAxisConventions from_;
    MexAxisConventions to_;
    int targetSideIndex_;
    bool handednessDiffers_;
    bool mirrors_;
};

std::ostream& operator<<(std::ostream& o, const MexConventionsConverter& c);
