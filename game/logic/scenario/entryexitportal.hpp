#pragma once
// VLLogEntryExitPortal: a gateway of a campaign battle through which actors leave it. It shows
// whether it can be used through three looping animations ("active", "inactive", "invisible")
// and the transitions between them, all played with animation id 99 on world time; while it is
// active (visible, and admitting every actor or at least one listed actor) a trigger circle of
// its trigger distance watches the ground around it. An admitted, living actor that walks in
// plays "being_used", has its orders cancelled and is deactivated; the scenario's actor
// observers then hear that it left through the portal after the larger of the animation's
// length and the deactivation's second. The destination (realm, realm portal or region, region
// portal) is copied into the campaign state by applyDestinationTo.
//
// Whoever changes the visibility, the sensitivity or the place calls armTrigger and then
// updateDisplayState. The listed actors are kept by world id and observed: one being deleted
// leaves the list. The trigger and the displayed state are not saved: a loaded portal arms its
// trigger again and plays its state's loop without transitions. Main thread only.

#include "navigation/circleregionwatcher.hpp"

#include "containers/string.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "utility/parser.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class NavManager;
class NavSphereSlice;
class UtlLineTokeniser;
class VLLogActor;
class VLLogCampaignState;
class VLLogEntryExitPortal;
class VLLogEntryExitPortalImpl;
class W4dEntity;
class W4dSubject;

// Watches the portal's circle, querying at every navigation step; an arrival is told to the
// portal by world id, a departure changes nothing.
class VLLogEntryExitPortalTrigger : public NavCircleRegionWatcher
{
public:
    VLLogEntryExitPortalTrigger(const MexCircle2d& circle, NavManager& space, VLLogEntryExitPortalImpl* pPortal);

    void entered(NavLogicObject object) override;
    void left(NavLogicObject) override {}

private:
    VLLogEntryExitPortalImpl* pPortal_;
};

class VLLogEntryExitPortalImpl : public UtilityParserHandler, public W4dObserver
{
public:
    enum DisplayState : std::int32_t
    {
        ACTIVE = 0,
        INACTIVE = 1,
        INVISIBLE = 2
    };
    enum Transition : std::int32_t
    {
        ACTIVATE = 0,
        DEACTIVATE = 1,
        APPEAR = 2,
        DISAPPEAR = 3,
        BEING_USED = 4
    };
    static constexpr std::uint32_t animationId = 99;

    explicit VLLogEntryExitPortalImpl(VLLogEntryExitPortal* pPortal);
    // Stops observing the listed actors; deletes the trigger, the floor and the entity.
    ~VLLogEntryExitPortalImpl() override;
    VLLogEntryExitPortalImpl(const VLLogEntryExitPortalImpl&) = delete;
    VLLogEntryExitPortalImpl& operator=(const VLLogEntryExitPortalImpl&) = delete;

    // Reads the block whose "entry_exit_portal" line is current, leaving the tokeniser on its
    // "}", and builds the portal; false, nothing built, without "model" or "trigger_distance", on
    // a faulty header, or for a model the repository does not hold (a recoverable user error).
    bool read(UtlLineTokeniser& tokeniser, NavManager& navigation);
    // The "sensitivity" line's handler.
    bool parse(UtlLineTokeniser& tokeniser) override;
    // A listed-actors block from its "{" (the next line) to its "}", which stays current: each
    // line a race name and an actor name, the first actor of that race of that class. Faulty
    // lines are reported and skipped; false only when the input ends first.
    static bool parseListedActors(UtlLineTokeniser& tokeniser, std::vector<VLLogActor*>& actors);

    // The entity made from the model on the ground at the transform, the floor when asked, the
    // trigger armed and the state's loop started at world time now.
    void build(const string& model, const MexTransform3d& transform, bool hasFloor, NavManager& navigation);
    void rebuildModel(const MexTransform3d& transform);

    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    void admitAllActors() { allActors_ = true; }
    void clearListedActors();
    void addListedActor(VLLogActor* pActor);
    void armTrigger();
    void updateDisplayState();

    bool isActive() const;
    DisplayState displayState() const;
    DisplayState displayedState() const { return displayed_; }
    bool admits(std::uint32_t worldId) const;
    void actorEntered(std::uint32_t worldId);

    // Event 0 (the actor is deleted) drops it from the list and detaches; all others stay.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    const string& name() const { return name_; }
    W4dEntity* pEntity() const { return pEntity_; }
    bool hasTrigger() const { return trigger_ != nullptr; }
    const VLLogEntryExitPortalTrigger& trigger() const { return *trigger_; }
    bool hasFloor() const { return floor_ != nullptr; }
    const NavSphereSlice& floor() const { return *floor_; }
    const string& floorType() const { return floorType_; }
    float triggerDistance() const { return triggerDistance_; }
    bool admitsAllActors() const { return allActors_; }
    bool isVisible() const { return visible_; }
    const std::map<std::uint32_t, VLLogActor*>& listedActors() const { return listedActors_; }
    const string& destinationRealm() const { return destinationRealm_; }
    const string& destinationRealmPortalOrRegion() const { return destinationRealmPortalOrRegion_; }
    const string& destinationRegionPortal() const { return destinationRegionPortal_; }

    static const char* perClassName() { return "VLLogEntryExitPortalImpl"; }
    friend void perWrite(PerOstream& out, const VLLogEntryExitPortalImpl& portal);
    // A listed entry that is no actor, a length past the bytes left or a model the repository
    // lacks fails the stream.
    friend void perRead(PerIstream& in, VLLogEntryExitPortalImpl& portal);
    friend std::ostream& operator<<(std::ostream& out, const VLLogEntryExitPortalImpl& portal);

private:
    // Plays the named animation once or looped from the start time; the time it ends (the start
    // time when the entity has no such animation).
    double play(std::string_view name, double startTime, std::uint32_t repetitions);
    void startStateLoop(double startTime);
    // The entity and the floor; then the trigger armed and the state's loop started from now.
    void makeParts(const string& model, const MexTransform3d& transform, bool hasFloor, NavManager& navigation);
    void start();
    void makeFloor();
    void stopObservingListed();

    string name_;
    W4dEntity* pEntity_ = nullptr;
    VLLogEntryExitPortal* pPortal_;
    DisplayState displayed_ = INACTIVE;
    NavManager* pNavigation_ = nullptr;
    std::unique_ptr<NavSphereSlice> floor_;
    string floorType_;
    std::unique_ptr<VLLogEntryExitPortalTrigger> trigger_;
    float triggerDistance_ = 0.0f;
    bool allActors_ = false;
    bool visible_ = true;
    std::map<std::uint32_t, VLLogActor*> listedActors_;
    string destinationRealm_;
    string destinationRealmPortalOrRegion_;
    string destinationRegionPortal_;
    // A load's listed actors until the item ends, with the observer links' locations.
    std::vector<VLLogActor*> loadedActors_;
};

class VLLogEntryExitPortal
{
public:
    VLLogEntryExitPortal();
    explicit VLLogEntryExitPortal(PerConstructor);
    ~VLLogEntryExitPortal();
    VLLogEntryExitPortal(const VLLogEntryExitPortal&) = delete;
    VLLogEntryExitPortal& operator=(const VLLogEntryExitPortal&) = delete;

    // A new portal in the holder read from the tokeniser's "entry_exit_portal" line; the holder
    // is emptied when reading fails. The result.
    static bool create(std::unique_ptr<VLLogEntryExitPortal>* pHolder, UtlLineTokeniser& tokeniser,
                       NavManager& navigation);
    static const char* keyword() { return "entry_exit_portal"; }

    const string& name() const;
    const MexTransform3d& transform() const;
    bool isActive() const;
    VLLogEntryExitPortalImpl& impl() const { return *pImpl_; }

    // Each destination that is not empty becomes the campaign state's current one.
    void applyDestinationTo(VLLogCampaignState& state) const;

    static const char* perClassName() { return "VLLogEntryExitPortal"; }
    friend void perWrite(PerOstream& out, const VLLogEntryExitPortal& portal);
    friend void perRead(PerIstream& in, VLLogEntryExitPortal& portal);
    friend std::ostream& operator<<(std::ostream& out, const VLLogEntryExitPortal& portal);

private:
    VLLogEntryExitPortalImpl* pImpl_;
};
