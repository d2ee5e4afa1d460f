#include "game/logic/actors/handheldobject.hpp"

#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "maths/point3d.hpp"
#include "world/entity.hpp"

#include <ostream>

namespace
{
// The base of a kind that never asks to be updated.
constexpr double neverDue = 9999999.0;
} // namespace

VLLogHandHeldObject::VLLogHandHeldObject() : SimActor(&VLLogScenario::instance().neutralProcess())
{
    clientData(VLLogScenario::instance().allocateObjectId(this));
}

VLLogHandHeldObject::VLLogHandHeldObject(std::uint32_t worldId)
    : SimActor(&VLLogScenario::instance().neutralProcess())
{
    VLLogScenario::instance().reserveActorId(worldId);
    clientData(worldId);
}

VLLogHandHeldObject::~VLLogHandHeldObject()
{
    if (inWorld_)
        removeFromWorld();
    VLLogScenario::instance().freeActorId(clientData());
}

double VLLogHandHeldObject::update(const double&, std::uint32_t)
{
    return neverDue;
}

void VLLogHandHeldObject::removeFromWorld()
{
    VLLogScenario::instance().worldObjectsStore().remove(this);
    if (W4dEntity* pOwnEntity = pEntity())
    {
        const std::uint32_t id = clientData();
        clearEntity();
        delete pOwnEntity;
        clientData(id);
    }
    inWorld_ = false;
    notifyObservers(1, 4);
}

MexPoint3d VLLogHandHeldObject::position() const
{
    MexPoint3d point;
    W4dSubject::position(&point);
    return point;
}

std::ostream& operator<<(std::ostream& out, const VLLogHandHeldObject& object)
{
    const void* pAddress = &object;
    return out << "VLLogHandHeldObject " << pAddress << " start\n"
               << "VLLogHandHeldObject " << pAddress << " end\n";
}
