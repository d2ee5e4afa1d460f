#pragma once
// The scenario actions on hand-held objects, a wizard's spell book and usable actors:
//   create_object            type KIND [NAME] | position X Y | near_to or near {..} | give_to {..}
//                            | variable NAME | suppress_pick_up_animation
//                            makes the object at the point, beside the near actor or beside the
//                            give-to actor (as beside a "dragon" when that actor is not mobile),
//                            binds the variable, and the give-to actor picks it up at once when the
//                            object accepts it; only where this computer owns the world. A name
//                            the kind's data lack makes nothing.
//   transfer_ownership       type NAME | from {..} | give_to {..}: the first usable and the first
//                            non-usable object of the name pass from one actor to the other
//   remove_from_portmanteau  actor {name CLASS race RACE} | ingredient NAME
//                            the wizard's portmanteau loses every ingredient of the name (an actor
//                            that is no wizard is left alone)
//   use_actor                actor {race RACE  class or name CLASS  [instance NAME]} | lock | unlock
//                            uses the immobile actor, or locks it against use, or unlocks it; the
//                            reference picks the first actor of the race of that class (and
//                            instance name)
// Saved after the base action: create_object the placement and the kind as 4 raw bytes around the
// name, the position, both actors, the variable (pointers) and the flag; transfer_ownership the
// name and both actors; the others the actor pointer, then the ingredient (a string) or the mode
// (4 raw bytes).

#include "simulation/action.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include "containers/string.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class SimMetaVariable;
class UtlLineTokeniser;
class VLLogActor;
class VLLogImmobileActor;

class VLLogActionCreateHandHeldObject : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    enum Placement : std::int32_t
    {
        AT_LOCATION = 0,
        NEAR_ACTOR = 1,
        GIVE_TO_ACTOR = 2
    };

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionCreateHandHeldObject(PerConstructor);
    ~VLLogActionCreateHandHeldObject() override;

    Placement placement() const { return placement_; }
    VLLogActor* nearActor() const { return near_.get(); }
    VLLogActor* giveToActor() const { return giveTo_.get(); }
    const MexPoint3d& position() const { return position_; }
    std::int32_t objectKind() const { return kind_; }
    const string& objectName() const { return objectName_; }
    SimMetaVariable* variable() const { return pVariable_; }
    bool suppressesPickUpAnimation() const { return suppressPickUp_; }

    // A held actor deleted leaves its last position as the place to make the object.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogActionCreateHandHeldObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionCreateHandHeldObject& action);
    friend void perRead(PerIstream& in, VLLogActionCreateHandHeldObject& action);

protected:
    void perform() override;

private:
    VLLogActionCreateHandHeldObject(SimCondition* pCondition, bool enabled);

    Placement placement_ = AT_LOCATION;
    vlscript::HeldActor near_{this};
    vlscript::HeldActor giveTo_{this};
    MexPoint3d position_;
    std::int32_t kind_ = 0;
    string objectName_{"undefined object"};
    SimMetaVariable* pVariable_ = nullptr;
    bool suppressPickUp_ = false;
};

class VLLogActionInventoryTransferOwnership : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionInventoryTransferOwnership(PerConstructor);
    ~VLLogActionInventoryTransferOwnership() override;

    VLLogActor* fromActor() const { return from_.get(); }
    VLLogActor* giveToActor() const { return giveTo_.get(); }
    const string& objectName() const { return objectName_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogActionInventoryTransferOwnership"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionInventoryTransferOwnership& action);
    friend void perRead(PerIstream& in, VLLogActionInventoryTransferOwnership& action);

protected:
    void perform() override;

private:
    VLLogActionInventoryTransferOwnership(SimCondition* pCondition, bool enabled);
    void reportText(std::ostream& out) const;

    vlscript::HeldActor from_{this};
    vlscript::HeldActor giveTo_{this};
    string objectName_{"undefined object"};
};

class VLLogActionRemoveFromPortmanteau : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionRemoveFromPortmanteau(PerConstructor);
    ~VLLogActionRemoveFromPortmanteau() override;

    VLLogActor* actor() const { return held_.get(); }
    const string& ingredient() const { return ingredient_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActionRemoveFromPortmanteau"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionRemoveFromPortmanteau& action);
    friend void perRead(PerIstream& in, VLLogActionRemoveFromPortmanteau& action);

protected:
    void perform() override;

private:
    VLLogActionRemoveFromPortmanteau(SimCondition* pCondition, bool enabled);

    vlscript::HeldActor held_{this};
    string ingredient_;
};

class VLLogActionUseActor : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    enum Mode : std::int32_t
    {
        USE = 0,
        LOCK = 1,
        UNLOCK = 2
    };

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionUseActor(PerConstructor);
    ~VLLogActionUseActor() override;

    VLLogActor* actor() const { return held_.get(); }
    Mode mode() const { return mode_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActionUseActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionUseActor& action);
    friend void perRead(PerIstream& in, VLLogActionUseActor& action);

protected:
    void perform() override;

private:
    VLLogActionUseActor(SimCondition* pCondition, bool enabled);

    vlscript::HeldActor held_{this};
    Mode mode_ = USE;
};
