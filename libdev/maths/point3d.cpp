/*
 * Adds the rooted distance, printing and raw persistence to the point in space.
 */
#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

float MexPoint3d::euclideanDistance(const MexPoint3d& other) const
{
    return std::sqrt(sqrEuclideanDistance(other));
}

std::ostream& operator<<(std::ostream& o, const MexPoint3d& p)
{
    return o << "( " << p.x() << ", " << p.y() << ", " << p.z() << " ) ";
}

// The three floats unframed.
void perWrite(PerOstream& out, const MexPoint3d& value)
{
    perWriteRaw(out, value.x_);
    perWriteRaw(out, value.y_);
    perWriteRaw(out, value.z_);
}

// Raw floats carry no frame to tell them apart, so the order x, y, z must match perWrite exactly.
void perRead(PerIstream& in, MexPoint3d& value)
{
    perReadRaw(in, value.x_);
    perReadRaw(in, value.y_);
    perReadRaw(in, value.z_);
}
