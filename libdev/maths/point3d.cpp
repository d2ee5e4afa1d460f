#include "maths/point3d.hpp"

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
