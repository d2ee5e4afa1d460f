#pragma once
// The scenario condition of an actor that has just taken a hand-held object into its inventory:
//   gained_object_ownership NAME { actor {name CLASS race RACE} | object_type KIND |
//                                  object_name NAME | gained_ownership_method picked_up|given }
// It listens to the actor's inventory: every object added sets the answer to whether that object
// is of the kind and name (the last object added decides). MANA_SPRITE without a name watches
// "manasprite". The method is read, printed and saved only. A block without a resolving actor,
// a kind or a name makes no condition.
//
// Saved after the base condition: the actor pointer, the method as 4 raw bytes, the flag, the
// object name and the kind as 4 raw bytes.

#include "simulation/condition.hpp"
#include "world/observer.hpp"

#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/scripting/actionframe.hpp"

#include <cstdint>
#include <iosfwd>

class UtlLineTokeniser;
class VLLogActor;

class VLLogActorGainedObjectCondition : public SimCondition, public W4dObserver, public VLLogInventoryObserver
{
public:
    using PerBase = SimCondition;

    enum Method : std::int32_t
    {
        PICKED_UP = 0,
        GIVEN = 1,
        NOT_IMPORTANT = 2
    };

    static SimCondition* parse(UtlLineTokeniser& tokeniser);
    VLLogActorGainedObjectCondition(const string& name, VLLogActor* pActor, VLLogHandHeldObjectType kind,
                                    const string& objectName, Method method);
    explicit VLLogActorGainedObjectCondition(PerConstructor);
    ~VLLogActorGainedObjectCondition() override;

    VLLogActor* actor() const { return held_.get(); }
    VLLogHandHeldObjectType objectKind() const { return kind_; }
    const string& objectName() const { return objectName_; }
    Method method() const { return method_; }
    bool gained() const { return gained_; }

    double callbackInterval() override { return 0.45; }
    void print(std::ostream& out) override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    void inventoryDeleted() override {}
    void nonUseableObjectAdded(VLLogNonUseableInventoryObject* pObject) override;
    void useableObjectAdded(VLLogUseableInventoryObject* pObject) override;

    static const char* perClassName() { return "VLLogActorGainedObjectCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorGainedObjectCondition& condition);
    friend void perRead(PerIstream& in, VLLogActorGainedObjectCondition& condition);

protected:
    bool doIsSatisfied() override { return gained_; }

private:
    void objectAdded(const VLLogHandHeldObject& object);
    void stopListening();

    vlscript::HeldActor held_{this};
    VLLogHandHeldObjectType kind_ = FOOD;
    string objectName_;
    Method method_ = NOT_IMPORTANT;
    bool gained_ = false;
};
