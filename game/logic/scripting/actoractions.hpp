#pragma once
// The scenario actions that make and move actors:
//   create_actor  actor_type CLASS [COUNT] (repeatable; COUNT in the automatic base, 1 when it is
//                 no unsigned number) | race NAME | position X Y | near_to or near {name CLASS race RACE}
//                 makes COUNT actors of every class in line order for the race, each where the
//                 free-position search finds room near the position or the near actor (wizard
//                 classes make nothing); only where this computer owns the world
//   move_actor, move_actor_action
//                 actor {..} | target {..} | point X Y | target_portal NAME | follow_target | teleport
//                 orders the actor to the point, to the portal or after the target, replacing its
//                 orders; with teleport it is placed there at once instead (at the target's
//                 position of the moment), its orders cancelled; two destinations make no
//                 action, none or one that does not resolve is (0, 0)
// The actors named are watched: a near actor that goes leaves its last position.
//
// Saved after the base action in the order of the fields; the type list behind a pointer.

#include "simulation/action.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLLogActor;
class VLLogEntryExitPortal;

// One kind of actor to make: its class and how many.
class VLLogActionCreateActorTypeInformation
{
public:
    VLLogActionCreateActorTypeInformation() = default;
    VLLogActionCreateActorTypeInformation(const string& className, std::uint32_t count)
        : className_(className), count_(count)
    {
    }

    const string& className() const { return className_.value(); }
    std::uint32_t count() const { return count_.value(); }

    static const char* perClassName() { return "VLLogActionCreateActorTypeInformation"; }
    friend void perWrite(PerOstream& out, const VLLogActionCreateActorTypeInformation& type);
    friend void perRead(PerIstream& in, VLLogActionCreateActorTypeInformation& type);

private:
    UtlProperty<string> className_;
    UtlProperty<std::uint32_t> count_ = 0u;
};

class VLLogActionCreateActor : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;
    using Types = ctl_vector<VLLogActionCreateActorTypeInformation>;

    enum PlacementMode : std::int32_t
    {
        AT_LOCATION = 0,
        NEAR_ACTOR = 1
    };

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionCreateActor(PerConstructor);
    ~VLLogActionCreateActor() override;

    PlacementMode placementMode() const { return placementMode_; }
    VLLogActor* nearActor() const { return near_.get(); }
    const MexPoint3d& position() const { return position_; }
    std::int32_t race() const { return race_; }
    const Types& types() const { return *pTypes_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // "VLLogActionCreateActor", the placement, the position, the race and each type; the base print.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogActionCreateActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionCreateActor& action);
    friend void perRead(PerIstream& in, VLLogActionCreateActor& action);

protected:
    void perform() override;

private:
    VLLogActionCreateActor(SimCondition* pCondition, bool enabled);

    PlacementMode placementMode_ = AT_LOCATION;
    vlscript::HeldActor near_{this};
    MexPoint3d position_;
    std::int32_t race_ = 0;
    // Owned.
    Types* pTypes_ = nullptr;
};

class VLLogMoveActorAction : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    // None when the block names two destinations.
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogMoveActorAction(PerConstructor);
    ~VLLogMoveActorAction() override;

    VLLogActor* actor() const { return actor_.get(); }
    VLLogActor* target() const { return target_.get(); }
    const MexPoint2d& point() const { return point_; }
    bool followsTarget() const { return followTarget_; }
    bool terminatesFollow() const { return terminateFollow_; }
    bool teleports() const { return teleport_; }
    bool goesToPortal() const { return goToPortal_; }
    VLLogEntryExitPortal* portal() const { return pPortal_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // "VLLogMoveActorAction followActor? ...", the actors, the point.
    void reportText(std::ostream& out) const;

    static const char* perClassName() { return "VLLogMoveActorAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogMoveActorAction& action);
    friend void perRead(PerIstream& in, VLLogMoveActorAction& action);

protected:
    void perform() override;

private:
    VLLogMoveActorAction(SimCondition* pCondition, bool enabled);

    vlscript::HeldActor actor_{this};
    bool followTarget_ = false;
    bool terminateFollow_ = true;
    vlscript::HeldActor target_{this};
    bool goToPortal_ = false;
    // Not owned.
    VLLogEntryExitPortal* pPortal_ = nullptr;
    MexPoint2d point_;
    bool teleport_ = false;
};
