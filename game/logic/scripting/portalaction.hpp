#pragma once
// VLLogModifyEntryExitPortalAction ("modify_entry_exit_portal"): shows or hides an entry/exit
// portal, chooses which actors it lets through and moves it.
//   modify_entry_exit_portal NAME CONDITION [disabled]
//   {
//     portal_name PORTAL
//     visible BOOL                                  (optional)
//     sensitivity all_actors | no_actors            (optional)
//     sensitivity replace_actors | add_actors       followed by a list:
//     {
//       RACE CLASS                                  (the first actor of that race of that class)
//     }
//     transform explicit X Y Z AZIMUTH ELEVATION ROLL    (angles in radians)
//     transform near_actor RACE CLASS CLEARANCE
//   }
// Every list adds to one set of actors, kept in world-id order; the mode is that of the last "sensitivity" line. A
// missing or unknown portal is reported and leaves the action without one: it then does nothing.
// Deleted actors leave the set (and the near actor is dropped).
//
// Saved after the base action: the portal, the flags and modes, the transform, the clearance, the
// near actor and the listed actors in world-id order.

#include "simulation/action.hpp"
#include "utility/parser.hpp"
#include "world/observer.hpp"

#include "maths/transform3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

class UtlLineTokeniser;
class VLLogActor;
class VLLogEntryExitPortal;

class VLLogModifyEntryExitPortalAction : public SimAction, public UtilityParserHandler, public W4dObserver
{
public:
    using PerBase = SimAction;

    enum ActorMode : std::int32_t
    {
        ALL_ACTORS = 0,
        NO_ACTORS = 1,
        REPLACE_ACTORS = 2,
        ADD_ACTORS = 3
    };
    enum TransformMode : std::int32_t
    {
        EXPLICIT = 0,
        NEAR_ACTOR = 1
    };

    static constexpr const char* keyword() { return "modify_entry_exit_portal"; }
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogModifyEntryExitPortalAction(PerConstructor) : SimAction(PerConstructor{}) {}
    ~VLLogModifyEntryExitPortalAction() override;

    VLLogEntryExitPortal* portal() const { return pPortal_; }
    bool changesVisibility() const { return changeVisibility_; }
    bool visible() const { return visible_; }
    bool changesActors() const { return changeActors_; }
    std::int32_t actorMode() const { return actorMode_; }
    // By world id.
    const std::map<std::uint32_t, VLLogActor*>& listedActors() const { return listed_; }
    bool changesTransform() const { return changeTransform_; }
    std::int32_t transformMode() const { return transformMode_; }
    const MexTransform3d& transform() const { return transform_; }
    VLLogActor* nearActor() const { return pNear_; }
    float clearance() const { return clearance_; }

    // The "sensitivity" and "transform" lines of the block.
    bool parse(UtlLineTokeniser& tokeniser) override;
    // Its own text alone.
    void print(std::ostream& out) const override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogModifyEntryExitPortalAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogModifyEntryExitPortalAction& action);
    friend void perRead(PerIstream& in, VLLogModifyEntryExitPortalAction& action);

protected:
    void perform() override;

private:
    VLLogModifyEntryExitPortalAction(SimCondition* pCondition, bool enabled);
    void readSensitivity(UtlLineTokeniser& tokeniser);
    void readTransform(UtlLineTokeniser& tokeniser);
    // The portal's transform for the near actor: at the free spot nearest it, facing it.
    MexTransform3d nearActorTransform() const;
    bool isListed(const VLLogActor* pActor) const;
    // Stops watching the actor unless it is still held in the other role.
    void release(VLLogActor* pActor);

    VLLogEntryExitPortal* pPortal_ = nullptr;
    bool changeVisibility_ = false;
    bool visible_ = false;
    bool changeActors_ = false;
    std::int32_t actorMode_ = ALL_ACTORS;
    std::map<std::uint32_t, VLLogActor*> listed_;
    bool changeTransform_ = false;
    std::int32_t transformMode_ = EXPLICIT;
    MexTransform3d transform_;
    VLLogActor* pNear_ = nullptr;
    float clearance_ = 0.0f;
    // A load's listed actors until the item ends: the observer links point into it.
    std::vector<VLLogActor*> loaded_;
};
