/*
 * Watches one actor's inventory and records whether the object added last is of the wanted kind
 * and name. Two subjects are observed: the actor through held_, and its inventory, which is
 * reached through that actor. Listening to the inventory must therefore end while held_ still has
 * the actor, both on destruction and when the actor goes. The inventory's two callbacks meet in
 * objectAdded, which sets gained_; that result is saved with the condition, and loading registers
 * both observer links again.
 */
#include "game/logic/scripting/gainedobjectcondition.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/handheldobjectdata.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

VLLogActorGainedObjectCondition::VLLogActorGainedObjectCondition(const string& name, VLLogActor* pActor,
                                                                 VLLogHandHeldObjectType kind,
                                                                 const string& objectName, Method method)
    : SimCondition(name), kind_(kind), objectName_(objectName), method_(method)
{
    // The holder is set first because stopListening later finds the inventory through it.
    held_.hold(pActor);
    if (pActor)
        pActor->inventory().addObserver(this);
}

VLLogActorGainedObjectCondition::VLLogActorGainedObjectCondition(PerConstructor) : SimCondition(PerConstructor{})
{
}

VLLogActorGainedObjectCondition::~VLLogActorGainedObjectCondition()
{
    // Runs while held_ still exists, since members are destroyed after this body; otherwise the
    // inventory would keep a pointer to a deleted observer.
    stopListening();
}

void VLLogActorGainedObjectCondition::stopListening()
{
    // With no actor held there is no inventory to leave. The holder is not emptied here, so the
    // caller decides when the actor is let go.
    if (VLLogActor* pActor = held_.get())
        pActor->inventory().removeObserver(this);
}

SimCondition* VLLogActorGainedObjectCondition::parse(UtlLineTokeniser& tokeniser)
{
    const string name = vlscript::wordAt(tokeniser.tokens(), 1);
    // These flags make the first line of each sort count and later ones be ignored, the reverse of
    // the health condition, where the last line wins.
    bool resolved = false;
    VLLogActor* pActor = nullptr;
    bool kindFound = false;
    bool nameFound = false;
    bool methodFound = false;
    VLLogHandHeldObjectType kind = FOOD;
    string objectName;
    Method method = NOT_IMPORTANT;
    vlscript::readBlock(tokeniser, "gained_object_ownership", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "actor")
        {
            // A later reference's block is read as a block and passed over.
            VLLogActor* pFound = nullptr;
            const bool found = vlscript::readReferencedActor(tokeniser, pFound);
            // Only a reference that resolved closes the choice: if the first actor line fails, a
            // second one can still supply the actor.
            if (!resolved)
            {
                resolved = found;
                pActor = pFound;
            }
        }
        else if (word == "object_type" && !kindFound)
        {
            kind = VLLogHandHeldObject::handHeldObjectTypeFromName(vlscript::wordAt(tokens, 1).c_str());
            // Records that the line was present, whatever the name lookup returned.
            kindFound = true;
        }
        else if (word == "object_name" && !nameFound)
        {
            objectName = vlscript::wordAt(tokens, 1);
            nameFound = true;
        }
        else if (word == "gained_ownership_method" && !methodFound)
        {
            const string how = vlscript::wordAt(tokens, 1);
            // Any word other than "picked_up" and "given" falls back to NOT_IMPORTANT, the same as
            // leaving the line out.
            method = how == "picked_up" ? PICKED_UP : how == "given" ? GIVEN : NOT_IMPORTANT;
            methodFound = true;
        }
    });
    // A mana sprite may go without an object_name line and gets this fixed name; a name given in
    // the block is kept.
    if (kind == MANA_SPRITE && !nameFound)
    {
        objectName = string("manasprite");
        nameFound = true;
    }
    // Actor, kind and name are required, the method is not. The pointer is tested as well as the
    // flag, so parse never makes a condition without an actor.
    if (!resolved || !kindFound || !nameFound || !pActor)
        return nullptr;
    auto* pCondition = new VLLogActorGainedObjectCondition(name, pActor, kind, objectName, method);
    vlscript::reportCondition(*pCondition);
    return pCondition;
}

void VLLogActorGainedObjectCondition::objectAdded(const VLLogHandHeldObject& object)
{
    // Assigned, not accumulated: after a matching object sets it to true, adding a different one
    // sets it back to false. Kind and name must both match.
    gained_ = object.objectType() == kind_ && object.typeData().name() == objectName_;
}

void VLLogActorGainedObjectCondition::nonUseableObjectAdded(VLLogNonUseableInventoryObject* pObject)
{
    // A null object leaves the earlier result as it was.
    if (pObject)
        objectAdded(*pObject);
}

void VLLogActorGainedObjectCondition::useableObjectAdded(VLLogUseableInventoryObject* pObject)
{
    if (pObject)
        objectAdded(*pObject);
}

void VLLogActorGainedObjectCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "VLLogActorGainedObjectCondition ";
    out << " pActor " << static_cast<const void*>(held_.get());
    if (held_.get())
        out << " id " << held_.get()->clientData();
    out << " gained ownership method ";
    switch (method_)
    {
    case PICKED_UP:
        out << "PICKED_UP";
        break;
    case GIVEN:
        out << "GIVEN";
        break;
    case NOT_IMPORTANT:
        out << "NOT_IMPORTANT";
        break;
    default:
        out << "Unknown checkfor code " << static_cast<std::int32_t>(method_) << '\n';
        break;
    }
    out << '\n';
}

bool VLLogActorGainedObjectCondition::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // This has to come before held_.notified: once the holder has dropped the actor, stopListening
    // can no longer reach the inventory. The cast makes both sides pointers to the same base, so
    // the addresses can be compared.
    if (event == 0 && held_.get() && pSubject == static_cast<const W4dSubject*>(held_.get()))
        stopListening();
    return held_.notified(pSubject, event);
}

void perWrite(PerOstream& out, const VLLogActorGainedObjectCondition& condition)
{
    out << static_cast<const SimCondition&>(condition) << condition.held_.get();
    perWriteRaw(out, static_cast<std::int32_t>(condition.method_));
    // The result is stored because it comes from a past event, which a loaded game could not work
    // out again.
    out << condition.gained_ << condition.objectName_;
    perWriteRaw(out, static_cast<std::int32_t>(condition.kind_));
}

void perRead(PerIstream& in, VLLogActorGainedObjectCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.held_.pointer();
    VLLogPersistence& persistence = VLLogPersistence::instance();
    // The constructor that calls addObserver is not used when loading, so the inventory link is
    // registered here, next to the actor link. Both go by the location of the held pointer.
    persistence.registerInventoryObserver(condition.held_.location(), &condition);
    persistence.registerObserverLink(&condition, condition.held_.location());
    std::int32_t method = 0;
    perReadRaw(in, method);
    in >> condition.gained_ >> condition.objectName_;
    // The kind follows the flag and the name in the stream, apart from the method, so the two raw
    // numbers cannot be read together.
    std::int32_t kind = 0;
    perReadRaw(in, kind);
    condition.method_ = static_cast<VLLogActorGainedObjectCondition::Method>(method);
    condition.kind_ = static_cast<VLLogHandHeldObjectType>(kind);
}
