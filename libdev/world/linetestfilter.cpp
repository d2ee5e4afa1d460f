#include "world/linetestfilter.hpp"

#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"

namespace
{
bool filterSolid(const W4dEntity& entity)
{
    if (entity.isComposite())
    {
        for (const W4dEntity* pLink : entity.composite().links())
            if (pLink->hasPhysicalObject())
                return pLink->physicalObject()->notSolid() == 0;
        return false;
    }
    return entity.hasPhysicalObject() && entity.physicalObject()->notSolid() == 0;
}
} // namespace

bool W4dLineTestFilter::accept(const W4dEntity& entity, bool* pSkipChildren)
{
    *pSkipChildren = false;
    if (flags_ == 0)
        return true;
    const bool solid = filterSolid(entity);
    if ((solid && (flags_ & 1u)) || (!solid && (flags_ & 2u)))
        return false;
    const bool lineClass = entity.lineTestClass();
    if ((lineClass && (flags_ & 4u)) || (!lineClass && (flags_ & 8u)))
        return false;
    return true;
}
