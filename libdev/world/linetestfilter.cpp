/*
 * Decides whether a line test considers an entity, by rejecting the kinds whose bits are set in
 * filterWord_.
 */
#include "world/linetestfilter.hpp"

#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"

namespace
{
// A composite is as solid as its first link with a visual.
bool isSolidForLineTests(const W4dEntity& entity)
{
    if (entity.isComposite())
    {
        for (const W4dEntity* pLink : entity.composite().links())
            if (const W4dPhysicalObject* pObject = pLink->physicalObject())
                return pObject->notSolid() == 0;
        // Without a link that has a visual, the composite counts as not solid.
        return false;
    }
    return entity.physicalObject() && entity.physicalObject()->notSolid() == 0;
}
} // namespace

bool W4dLineTestFilter::accept(const W4dEntity& entity, int* pSkipChildren)
{
    *pSkipChildren = 0;
    if (filterWord_ == 0)
        return true;
    const bool solid = isSolidForLineTests(entity);
    // Set bits exclude: 1 solid, 2 not solid, 4 line test class, 8 outside that class. Word 6 thus
    // keeps only solid entities outside the class.
    if ((solid && (filterWord_ & 1u)) || (!solid && (filterWord_ & 2u)))
        return false;
    const bool lineTestClass = entity.lineTestClass();
    if ((lineTestClass && (filterWord_ & 4u)) || (!lineTestClass && (filterWord_ & 8u)))
        return false;
    return true;
}
