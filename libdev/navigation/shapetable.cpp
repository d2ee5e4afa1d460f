/*
 * Keeps named height and radius pairs and builds sphere slices from them. Lookups by name go
 * through find, a linear search in the order of adding, so a later shape of the same name is
 * stored and printed but not reached by name.
 */
#include "navigation/shapetable.hpp"

#include "navigation/sphereslice.hpp"

#include <ostream>

NavShapeTable::NavShapeTable()
{
    shapes_.reserve(8);
}

NavShapeTable::~NavShapeTable() = default;

void NavShapeTable::add(std::string_view name, float height, float radius)
{
    shapes_.push_back(Shape{string(name), height, radius});
}

// The pointer leads into the vector's storage, so a later add may invalidate it; contains and make
// use it at once.
const NavShapeTable::Shape* NavShapeTable::find(std::string_view name) const
{
    for (const Shape& shape : shapes_)
        if (std::string_view(shape.name) == name)
            return &shape;
    return nullptr;
}

bool NavShapeTable::contains(std::string_view name) const
{
    return find(name) != nullptr;
}

NavSphereSlice* NavShapeTable::make(std::string_view name, NavManager& space, const MexPoint3d& position) const
{
    const Shape* pShape = find(name);
    return pShape ? new NavSphereSlice(space, position, pShape->height, pShape->radius) : nullptr;
}

std::ostream& operator<<(std::ostream& out, const NavShapeTable& table)
{
    out << "NavShapeTable " << table.shapes().size() << " shapes\n";
    for (const NavShapeTable::Shape& shape : table.shapes())
        out << "  " << shape.name << " height " << shape.height << " radius " << shape.radius << "\n";
    return out;
}
