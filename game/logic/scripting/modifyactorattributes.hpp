#pragma once
// VLLogActionModifyActorAttributes ("modify_actor_attributes"): sets the hit points, the health
// ratio or the mana of one actor, kills it, or makes it immune or mortal again. The block names
// the actor ("actor", a nested block of "name" and "race") and the modification; the last
// modification line decides:
//   hp N | hp_ratio F | mana N | kill | indestructible SECONDS | destructible
// A value is read only from a line of exactly two words (else 0.0). The actor is watched while
// held: once it is deleted the action does nothing. Immunity is set on simulation time.
//
// Saved: the base action, the actor pointer, the modification (4 raw bytes) and the value.

#include "simulation/action.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLLogActor;

class VLLogActionModifyActorAttributes : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    enum Modification : std::int32_t
    {
        SET_HP = 0,
        SET_HP_RATIO = 1,
        SET_MANA = 2,
        KILL = 3,
        SET_INDESTRUCTIBLE = 4,
        SET_DESTRUCTIBLE = 5
    };

    // Always an action.
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionModifyActorAttributes(PerConstructor);
    ~VLLogActionModifyActorAttributes() override;

    VLLogActor* actor() const { return held_.get(); }
    Modification modification() const { return modification_; }
    double value() const { return value_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // "VLLogActionModifyActorAttributes " and the actor with the modification, or that it is gone.
    void reportText(std::ostream& out) const;

    static const char* perClassName() { return "VLLogActionModifyActorAttributes"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionModifyActorAttributes& action);
    friend void perRead(PerIstream& in, VLLogActionModifyActorAttributes& action);

protected:
    void perform() override;

private:
    VLLogActionModifyActorAttributes(SimCondition* pCondition, bool enabled);

    vlscript::HeldActor held_{this};
    Modification modification_ = SET_HP;
    double value_ = 0.0;
};
