#include "maths/quad3d.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& o, const MexQuad3d& quad)
{
    return o << quad.vertex(0) << quad.vertex(1) << quad.vertex(2) << quad.vertex(3);
}
