/*
 * Copies a keyframe's Euler angles and position into a transform, and saves, reads and prints the
 * pair.
 */
#include "motion/eulertransform3d.hpp"

#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

void PhysEulerTransform3d::transform(MexTransform3d* pResult) const
{
    pResult->setRotation(orientation_);
    pResult->setPosition(position_);
}

void perWrite(PerOstream& out, const PhysEulerTransform3d& value)
{
    // Orientation goes first, and perRead must take the two in the same order.
    out << value.orientation_ << value.position_;
}

void perRead(PerIstream& in, PhysEulerTransform3d& value)
{
    in >> value.orientation_ >> value.position_;
}

std::ostream& operator<<(std::ostream& out, const PhysEulerTransform3d& value)
{
    return out << "PhysEulerTransform3d " << value.orientation_ << ' ' << value.position_;
}
