#pragma once
// NavShapeTable: the named hill shapes of places of power and portals, in the order added. A
// name may be added more than once; the first shape of a name is the one made.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <iosfwd>
#include <string_view>

class MexPoint3d;
class NavManager;
class NavSphereSlice;

class NavShapeTable
{
public:
    struct Shape
    {
        string name;
        float height;
        float radius;
    };

    NavShapeTable();
    ~NavShapeTable();

    NavShapeTable(const NavShapeTable&) = delete;
    NavShapeTable& operator=(const NavShapeTable&) = delete;

    void add(std::string_view name, float height, float radius);
    // Exact comparison, case included.
    bool contains(std::string_view name) const;
    // A new slice of the first shape of the name at the position, owned by the caller; null when
    // the table holds no such shape.
    NavSphereSlice* make(std::string_view name, NavManager& space, const MexPoint3d& position) const;

    const ctl_vector<Shape>& shapes() const { return shapes_; }

private:
    const Shape* find(std::string_view name) const;

    ctl_vector<Shape> shapes_;
};

std::ostream& operator<<(std::ostream& out, const NavShapeTable& table);
