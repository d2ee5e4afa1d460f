/*
 * Models food that heals whoever eats it, either as an object in the world or as a compact
 * inventory entry. Both forms point at type data owned by the hand-held object store and carry a
 * count of remaining uses, which passes along when one is made from the other. Saves hold the
 * type's name instead of the pointer, and loading looks it up again. Whether food appeals, can be
 * used or is wanted by its owner comes down to the same hunger test.
 */
#include "game/logic/actors/foodobject.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"

#include "game/data/handheldobjectstore.hpp"

#include <ostream>
#include <string>

namespace
{
// The name must be one the store holds, because the result is dereferenced as it comes. Saved
// names go through readFood, which copes with a missing one.
const VLPhysFoodObjectData& foodOf(std::string_view typeName)
{
    return *VLPhysHandHeldObjectDataStore::instance().food(typeName);
}

// The food of the saved name; null, and the stream failed, for a name the store lacks.
const VLPhysFoodObjectData* readFood(PerIstream& in)
{
    const std::string name = vlLogReadRawTypeName(in);
    // Stops before the lookup, so a name from a broken read is not searched for and the first
    // error stands.
    if (in.failed())
        return nullptr;
    const VLPhysFoodObjectData* pData = VLPhysHandHeldObjectDataStore::instance().food(name);
    if (!pData)
        in.fail("a saved food type \"" + name + "\" is not in the hand-held object data");
    return pData;
}
} // namespace

// The base is built before pFoodData_ and already needs the number of shots, hence two lookups of
// the same name.
VLLogFoodObject::VLLogFoodObject(std::string_view typeName)
    : VLLogUseableInventoryObject(foodOf(typeName).shots()), pFoodData_(&foodOf(typeName))
{
}

VLLogFoodObject::VLLogFoodObject(std::uint32_t worldId, std::string_view typeName)
    : VLLogUseableInventoryObject(worldId, foodOf(typeName).shots()), pFoodData_(&foodOf(typeName))
{
}

// Takes the uses from the caller instead of the type's shots: food with 5 shots and 2 left comes
// back with 2.
VLLogFoodObject::VLLogFoodObject(const VLPhysFoodObjectData& data, std::uint32_t uses)
    : VLLogUseableInventoryObject(uses), pFoodData_(&data)
{
}

VLLogFoodObject::VLLogFoodObject(PerConstructor) : VLLogUseableInventoryObject(PerConstructor{}) {}

VLLogFoodObject::~VLLogFoodObject()
{
    // Done here while the object is still a VLLogFoodObject; once this body ends, virtual calls
    // resolve to the base class.
    leaveOwner();
}

// An actor that is not mobile is never hungry. For the others, being able to eat is asked first,
// then the wish for this particular food.
bool VLLogFoodObject::isHungry(const VLLogActor& actor) const
{
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(&actor);
    return pMobile && pMobile->canEat() && pMobile->wantsToEat(*this);
}

bool VLLogFoodObject::appealsTo(const VLLogActor& actor) const
{
    return isHungry(actor);
}

// Builds a new entry with the current uses and leaves this object as it is.
VLLogCharacterInventoryEntry* VLLogFoodObject::makeCharacterInventoryEntry() const
{
    return new VLLogFoodEntry(*pFoodData_, usesLeft());
}

const VLPhysInventoryObjectData& VLLogFoodObject::objectData() const
{
    return *pFoodData_;
}

// Heals by the full nutritional value of the type, however many uses are left; the uses are not
// counted down here.
void VLLogFoodObject::applyTo(VLLogActor& target)
{
    target.showUseEffect(std::string_view(pFoodData_->name().c_str(), pFoodData_->name().length()));
    target.heal(nutritionalValue());
}

bool VLLogFoodObject::canBeUsedOn(VLLogActor& target)
{
    return isHungry(target);
}

bool VLLogFoodObject::wantsToBeUsedByOwner()
{
    // hasOwner comes first because owner() is dereferenced right after it.
    return hasOwner() && isHungry(*owner());
}

std::int32_t VLLogFoodObject::nutritionalValue() const
{
    return pFoodData_->nutritionalValue();
}

void VLLogFoodObject::registerPersistence()
{
    Persistence::instance().registerClass<VLLogFoodObject>();
    Persistence::instance().registerClass<VLLogFoodEntry>();
}

void perWrite(PerOstream& out, const VLLogFoodObject& object)
{
    out << static_cast<const VLLogUseableInventoryObject&>(object);
    vlLogWriteRawTypeName(out, object.pFoodData_->name());
}

void perRead(PerIstream& in, VLLogFoodObject& object)
{
    in >> static_cast<VLLogUseableInventoryObject&>(object);
    // After a failed base read the food is not looked up. An unknown name yields null on a failed
    // stream, so the caller must check the stream before using the object, as objectData
    // dereferences the pointer.
    if (!in.failed())
        object.pFoodData_ = readFood(in);
}

std::ostream& operator<<(std::ostream& out, const VLLogFoodObject& object)
{
    const void* pAddress = &object;
    return out << "VLLogFoodObject " << pAddress << " start\n" << "VLLogFoodObject " << pAddress << " end\n";
}

VLLogFoodEntry::VLLogFoodEntry(const VLPhysFoodObjectData& data, std::uint32_t usesLeft)
    : pFoodData_(&data), usesLeft_(usesLeft)
{
}

VLLogFoodEntry::VLLogFoodEntry(PerConstructor) : VLLogCharacterInventoryEntry(PerConstructor{}) {}

const VLPhysInventoryObjectData& VLLogFoodEntry::objectData() const
{
    return *pFoodData_;
}

// The reverse of makeCharacterInventoryEntry: the remaining uses go into a fresh object. The quiet
// flag is set before pickUp so that it already holds during the pick-up.
void VLLogFoodEntry::createObjectFor(VLLogActor& actor, bool quiet) const
{
    auto* pObject = new VLLogFoodObject(*pFoodData_, usesLeft_);
    pObject->setQuietPickUp(quiet);
    pObject->pickUp(actor, false);
}

// The name precedes the uses, and perRead relies on that order.
void perWrite(PerOstream& out, const VLLogFoodEntry& entry)
{
    out << static_cast<const VLLogCharacterInventoryEntry&>(entry);
    vlLogWriteRawTypeName(out, entry.pFoodData_->name());
    out << entry.usesLeft_;
}

void perRead(PerIstream& in, VLLogFoodEntry& entry)
{
    in >> static_cast<VLLogCharacterInventoryEntry&>(entry);
    if (!in.failed())
        entry.pFoodData_ = readFood(in);
    in >> entry.usesLeft_;
}
