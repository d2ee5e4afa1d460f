/*
 * Moves hand-held objects between the world and the inventories of actors, and spends the uses of
 * those that can be used. Every change of holder runs through attach and detach, which keep the
 * owner pointer and the inventory's entry in step; picking up, giving and dropping are built on
 * these two. The two derived kinds supply the inventory list to enter or leave, and the non-usable
 * kind may pass the object on from inside attach, so the holder after attach need not be the actor
 * it was called with. Messages to the session go out before the change, while the old owner can
 * still be read.
 */
#include "game/logic/actors/inventoryobject.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "maths/transform3d.hpp"

#include <ostream>

namespace
{
constexpr double worldUpdateDelay = 1.0;
constexpr double heldUpdateDelay = 9999999.0;
// Event 1 of the subject with these data: the object left its owner, was used.
constexpr std::int32_t leftOwner = 5;
constexpr std::int32_t used = 6;
// Operations given by the automatic pick-up interrupt the current order.
constexpr std::int32_t interruptMode = 2;

// The broker when a session is open and the race is driven here.
VLLogMessageBroker* brokerForRace(std::int32_t race)
{
    // Null means that no message is to be sent. The race is looked up only once there is a broker,
    // so outside a session isLocalRace is not asked.
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker();
    return pBroker && VLLogNetwork::instance().isLocalRace(race) ? pBroker : nullptr;
}

std::ostream& printEmpty(std::ostream& out, const char* name, const void* pAddress)
{
    return out << name << ' ' << pAddress << " start\n" << name << ' ' << pAddress << " end\n";
}
} // namespace

// VLLogInventoryObject

VLLogInventoryObject::VLLogInventoryObject() = default;

VLLogInventoryObject::VLLogInventoryObject(std::uint32_t worldId) : VLLogHandHeldObject(worldId) {}

VLLogInventoryObject::VLLogInventoryObject(PerConstructor) : VLLogHandHeldObject(PerConstructor{}) {}

// Does not detach: by now the derived part is gone, and removeFromOwnerInventory is pure virtual
// at this level. That is why leaveOwner has to run in the destructor of a derived kind.
VLLogInventoryObject::~VLLogInventoryObject() = default;

double VLLogInventoryObject::update(const double&, std::uint32_t)
{
    if (!isInWorld())
        return heldUpdateDelay;
    autoPickUpCheck();
    return worldUpdateDelay;
}

const VLPhysHandHeldObjectData& VLLogInventoryObject::typeData() const
{
    return objectData();
}

void VLLogInventoryObject::onPickedUp(VLLogActor& actor)
{
    pickUpBy(actor);
}

void VLLogInventoryObject::onPlacedInWorld(const MexTransform3d& transform)
{
    dropFromOwner(transform);
}

bool VLLogInventoryObject::dropsOnOwnerDeath() const
{
    return false;
}

void VLLogInventoryObject::restoreAfterLoad(VLLogActor&) {}

VLLogInventory& VLLogInventoryObject::ownerInventory() const
{
    return pOwner_->inventory();
}

void VLLogInventoryObject::attach(VLLogActor& actor)
{
    // Set before the entry is added, because addToOwnerInventory finds the inventory through
    // pOwner_. That call can itself run giveTo, so pOwner_ may name another actor when it returns,
    // which the test below allows for.
    pOwner_ = &actor;
    addToOwnerInventory();
    // An object handed on at once has shown its effect on the holder that took it.
    if (!isQuietPickUp() && pOwner_ == &actor)
        actor.showPickUpEffect(*this);
}

void VLLogInventoryObject::detach()
{
    // The owner may have no inventory (any more); then there is no entry to remove and only the
    // pointer is cleared.
    if (pOwner_ && pOwner_->hasInventory())
        removeFromOwnerInventory();
    // Cleared last: removeFromOwnerInventory needs the owner to reach the inventory, and the
    // observers it tells can still ask who the owner was.
    pOwner_ = nullptr;
}

void VLLogInventoryObject::leaveOwner()
{
    if (pOwner_)
        detach();
}

void VLLogInventoryObject::giveTo(VLLogActor& newOwner)
{
    if (VLLogMessageBroker* pBroker = brokerForRace(pOwner_->race()))
        pBroker->sendGiveObject(static_cast<std::uint16_t>(pOwner_->clientData()),
                                static_cast<std::uint16_t>(clientData()),
                                static_cast<std::uint16_t>(newOwner.clientData()));
    // The message above needs the old owner's race and id, both out of reach after this.
    detach();
    startTransfer(transferTime());
    attach(newOwner);
    // Tests and passes pOwner_ instead of newOwner, as attach may have handed the object on. Given
    // to a creature whose master is wizard W, the inner giveTo calls ownerChanged with W, and this
    // outer one then calls it with W again.
    if (pOwner_)
        ownerChanged(*pOwner_);
}

bool VLLogInventoryObject::canBeGivenTo(const VLLogActor&) const
{
    return true;
}

bool VLLogInventoryObject::isInTransfer() const
{
    // The end itself is outside the transfer: started at 12.0 for 1.0 second, the object is in
    // transfer at 12.9 and no longer at 13.0.
    return worldTimeNow() < transferEndTime_;
}

void VLLogInventoryObject::startTransfer(double seconds)
{
    transferEndTime_ = worldTimeNow() + seconds;
}

void VLLogInventoryObject::pickUpBy(VLLogActor& actor)
{
    attach(actor);
    startTransfer(transferTime());
}

void VLLogInventoryObject::dropFromOwner(const MexTransform3d& transform)
{
    // An object nobody holds can be placed in the world too; there is then nothing to detach and
    // no message to send.
    if (!pOwner_)
        return;
    // The transform is used for the message only; this method does not position the object itself.
    if (VLLogMessageBroker* pBroker = brokerForRace(pOwner_->race()))
        pBroker->sendDropObject(static_cast<std::uint16_t>(pOwner_->clientData()),
                                static_cast<std::uint16_t>(clientData()), transform);
    detach();
}

void VLLogInventoryObject::autoPickUpCheck()
{
    VLLogILocalActorsTracker* pTracker = placeTracker();
    if (!pTracker || pTracker->isEmpty())
        return;
    // A copy: an order given may change what the tracker lists.
    const VLLogILocalActorsTracker::Entries entries = pTracker->actors();
    for (const VLLogActorDistance& entry : entries)
    {
        VLLogActor& actor = entry.actor();
        if (actor.isWizard() || !canBePickedUpBy(actor))
            continue;
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor);
        if (!pMobile)
            continue;
        // Without orders at all (a creature standing still after one may still collect).
        const bool wasIdle = actor.VLLogActor::isIdle();
        // At most one creature is sent per check: the first that accepts the order ends the loop,
        // and a refusal moves on to the next entry.
        if (VLLogIOperationsMinister::tryIssue(&actor, new VLLogPickUpObjectOperation(pMobile, this), interruptMode))
        {
            // Idleness was read before the order was given, since the accepted order would hide
            // it. Queued, the standing still follows the pick-up instead of replacing it.
            if (wasIdle)
                pMobile->queueStandStill();
            return;
        }
    }
}

void perWrite(PerOstream& out, const VLLogInventoryObject& object)
{
    out << static_cast<const VLLogHandHeldObject&>(object) << static_cast<const VLLogActor*>(object.pOwner_);
}

void perRead(PerIstream& in, VLLogInventoryObject& object)
{
    in >> static_cast<VLLogHandHeldObject&>(object) >> object.pOwner_;
    object.transferEndTime_ = 0.0;
    // The holder of a read that failed may be half made.
    if (in.failed())
        object.pOwner_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLLogInventoryObject& object)
{
    return printEmpty(out, "VLLogInventoryObject", &object);
}

// VLLogUseableInventoryObject

VLLogUseableInventoryObject::VLLogUseableInventoryObject(std::uint32_t uses) : usesLeft_(uses) {}

VLLogUseableInventoryObject::VLLogUseableInventoryObject(std::uint32_t worldId, std::uint32_t uses)
    : VLLogInventoryObject(worldId), usesLeft_(uses)
{
}

// The uses stay 0 until perRead fills them in.
VLLogUseableInventoryObject::VLLogUseableInventoryObject(PerConstructor) : VLLogInventoryObject(PerConstructor{}) {}

void VLLogUseableInventoryObject::useOn(VLLogActor& target, bool fromNetwork)
{
    // A use that arrived from the network is not sent out again, or the sessions would echo it to
    // each other. Unlike giving and dropping, the race is not checked here.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && !fromNetwork)
        pBroker->sendUseObjectOn(static_cast<std::uint16_t>(target.clientData()),
                                 static_cast<std::uint16_t>(clientData()));
    applyTo(target);
    // Raising the count to at least 1 first keeps the unsigned value from wrapping: 3 becomes 2, 1
    // becomes 0, and 0 stays 0.
    usesLeft_ = (usesLeft_ > 1 ? usesLeft_ : 1) - 1;
    notifyObservers(1, used);
    // Must stay the last step, as removeIfUsedUp may delete this object. The owner is looked up
    // only now, after the effect and the observers have run; without an owner the object remains
    // even at 0 uses.
    if (hasOwner())
        ownerInventory().removeIfUsedUp(this);
}

bool VLLogUseableInventoryObject::isSummoningItem() const
{
    return false;
}

bool VLLogUseableInventoryObject::canBeUsedOn(VLLogActor&)
{
    return true;
}

bool VLLogUseableInventoryObject::wantsToBeUsedByOwner()
{
    return false;
}

void VLLogUseableInventoryObject::addToOwnerInventory()
{
    ownerInventory().addUseable(this);
}

void VLLogUseableInventoryObject::removeFromOwnerInventory()
{
    // The entry goes before the observers are told, so they find an inventory that no longer lists
    // the object, while owner() still answers the old holder.
    ownerInventory().removeUseableEntry(this);
    notifyObservers(1, leftOwner);
}

void perWrite(PerOstream& out, const VLLogUseableInventoryObject& object)
{
    // The base part comes first; perRead takes the values in the same order, so the two must
    // change together.
    out << static_cast<const VLLogInventoryObject&>(object) << object.usesLeft_;
}

void perRead(PerIstream& in, VLLogUseableInventoryObject& object)
{
    in >> static_cast<VLLogInventoryObject&>(object) >> object.usesLeft_;
}

std::ostream& operator<<(std::ostream& out, const VLLogUseableInventoryObject& object)
{
    return printEmpty(out, "VLLogUseableInventoryObject", &object);
}

// VLLogNonUseableInventoryObject

VLLogNonUseableInventoryObject::VLLogNonUseableInventoryObject(std::uint32_t worldId) : VLLogInventoryObject(worldId)
{
}

VLLogNonUseableInventoryObject::VLLogNonUseableInventoryObject(PerConstructor)
    : VLLogInventoryObject(PerConstructor{})
{
}

void VLLogNonUseableInventoryObject::addToOwnerInventory()
{
    VLLogActor& holder = *owner();
    // The object really enters this holder's inventory, and its observers hear of it, even if it
    // is passed on straight away.
    ownerInventory().addNonUseable(this);
    if (!holder.isWizard() && holder.hasMasterWizard())
    {
        // giveTo attaches to the master, which runs this method again with the wizard as holder.
        // An object can thus go from creature to computer wizard to player's wizard within one
        // pick-up.
        giveTo(*holder.masterWizard());
        return;
    }
    VLLogScenario& scenario = VLLogScenario::instance();
    // The order of the tests matters: localRace, localController and wizard are reached only after
    // the matching has-check has answered true.
    if (holder.isAIWizard() && scenario.gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME &&
        scenario.hasLocalRace() && scenario.disposition(holder.race(), scenario.localRace()) == Disposition::PARTY_MEMBER &&
        scenario.localRaceHasController() && scenario.localController().hasWizard())
        giveTo(*scenario.localController().wizard());
}

void VLLogNonUseableInventoryObject::removeFromOwnerInventory()
{
    ownerInventory().removeNonUseableEntry(this);
    notifyObservers(1, leftOwner);
}

void perWrite(PerOstream& out, const VLLogNonUseableInventoryObject& object)
{
    out << static_cast<const VLLogInventoryObject&>(object);
}

void perRead(PerIstream& in, VLLogNonUseableInventoryObject& object)
{
    in >> static_cast<VLLogInventoryObject&>(object);
}

std::ostream& operator<<(std::ostream& out, const VLLogNonUseableInventoryObject& object)
{
    return printEmpty(out, "VLLogNonUseableInventoryObject", &object);
}
