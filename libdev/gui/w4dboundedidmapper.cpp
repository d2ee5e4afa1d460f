/*
 * Keeps two tables of equal capacity in step, a generator that knows which ids are in use and a
 * map from id to object address. Adding and removing change both, and a pick turns the hit
 * entity's client data back into the object.
 */
#include "gui/w4dboundedidmapper.hpp"

#include "utility/boundedidgenerator.hpp"
#include "utility/boundedidvoidpmap.hpp"
#include "world/entity.hpp"

class GuiW4dBoundedIdMapperImpl
{
public:
    explicit GuiW4dBoundedIdMapperImpl(std::uint32_t capacity) : ids(capacity), objects(capacity) {}

    UtlBoundedIdGenerator ids;
    UtlBoundedIdVoidPMap objects;
};

GuiW4dBoundedIdMapper::GuiW4dBoundedIdMapper(std::uint32_t capacity)
    : pImpl_(std::make_unique<GuiW4dBoundedIdMapperImpl>(capacity))
{
}

GuiW4dBoundedIdMapper::~GuiW4dBoundedIdMapper() = default;

std::uint32_t GuiW4dBoundedIdMapper::add(GuiCursorTarget* pObject)
{
    const std::uint32_t id = pImpl_->ids.nextId();
    if (id != 0)
        pImpl_->objects.set(id, pObject);
    return id;
}

void GuiW4dBoundedIdMapper::addWithId(std::uint32_t id, GuiCursorTarget* pObject)
{
    pImpl_->ids.markUsed(id);
    pImpl_->objects.set(id, pObject);
}

void GuiW4dBoundedIdMapper::remove(std::uint32_t id)
{
    pImpl_->ids.freeId(id);
    pImpl_->objects.clear(id);
}

bool GuiW4dBoundedIdMapper::cursorTargetForEntity(const W4dEntity& hit, const MexPoint3d&, GuiCursorTarget*& pTarget)
{
    const std::uint32_t id = hit.clientData();
    // The range is tested before either table is asked, as client data may hold any number. With a
    // bound of 8, ids 1 to 7 pass.
    if (id == 0 || id >= pImpl_->ids.bound())
        return false;
    if (pImpl_->ids.isUsed(id))
    {
        // The map holds untyped pointers; the cast is right because add and addWithId store only
        // GuiCursorTarget addresses.
        pTarget = static_cast<GuiCursorTarget*>(pImpl_->objects[id]);
        return true;
    }
    pTarget = nullptr;
    return false;
}
