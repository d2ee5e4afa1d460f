/*
 * Registers a circular height region with its space and undoes that in reverse order. Both walks
 * use the same stored centre and radius, so the cells left are the ones entered; the space must
 * outlive the region.
 */
#include "navigation/gridcircle.hpp"

#include "navigation/gridcell.hpp"
#include "navigation/griditerator.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"

#include <ostream>

NavGridCircle::NavGridCircle(NavManager& space, float x, float y, float radius)
    : x_(x), y_(y), radius_(radius), pSpace_(&space)
{
    NavManagerImpl& impl = space.impl();
    impl.addHeightRegion(this);
    // The walk covers the circle's bounding square, so corner cells the circle misses list it too.
    for (NavGridCircleIterator at(impl.grid(), x, y, radius, false); !at.done(); at.next())
        at.cell()->addBump(this);
}

NavGridCircle::~NavGridCircle()
{
    NavManagerImpl& impl = pSpace_->impl();
    for (NavGridCircleIterator at(impl.grid(), x_, y_, radius_, false); !at.done(); at.next())
        at.cell()->removeBump(this);
    impl.removeHeightRegion(this);
}

std::ostream& operator<<(std::ostream& out, const NavGridCircle& region)
{
    return out << "NavGridCircle (" << region.x() << ", " << region.y() << ") radius " << region.radius();
}
