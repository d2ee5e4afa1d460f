/*
 * Prints, writes and reads a quad as its four vertices in index order; perWrite and perRead must
 * walk the array the same way.
 */
#include "maths/quad3d.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& o, const MexQuad3d& quad)
{
    return o << quad.vertex(0) << quad.vertex(1) << quad.vertex(2) << quad.vertex(3);
}

void perWrite(PerOstream& out, const MexQuad3d& value)
{
    for (const MexPoint3d& v : value.vertices_)
        out << v;
}

void perRead(PerIstream& in, MexQuad3d& value)
{
    for (MexPoint3d& v : value.vertices_)
        in >> v;
}
