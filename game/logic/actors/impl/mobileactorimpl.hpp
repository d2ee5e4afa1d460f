#pragma once
// The body of a mobile actor (mobileactor.hpp): the physical actor, the owned navigation body
// with the locomotion and flight controllers handed to it, the saved motion modes, and the
// state of the reservations, invisibility, falling, transformation and voice messages. It
// watches the game data: a re-read applies the class data to the navigation body again.
//
// Saved under "VLLogMobileActorImpl": the physical actor, the owner, the reservation end time,
// the reserving zone, the id reserved against (u32), the tornado ride (a pointer), the
// navigation body's motion mode and held motion mode (16 raw bits each), the fall end time, the
// landing point (a pointer), the transformed flag and, when transformed, the upgrade count
// (i32) and the names of the classes to return to (a raw 32-bit length, then the characters).

#include "game/data/dataparser.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class NavLocomotionAnimator;
class NavMobileActor;
class PerIstream;
class PerOstream;
class SndSoundEntry;
class VLLogHasteData;
class VLLogIStrategicZone;
class VLLogMobileActor;
class VLLogTornadoActorPersistenceDetailsI;
class VLPhysMobileActor;
class VLPhysMobileObjectData;
class VLPhysObjectData;
class W4dEntity;

// The four fade animations of the model "invisibilityanimations", looked up on the construction
// of a body until the model has been found.
void loadInvisibilityAnimations();

class VLLogMobileActorImpl : public VLPhysDataObserver
{
public:
    // Builds the navigation body from the physical actor's entity, class data and race.
    VLLogMobileActorImpl(VLPhysMobileActor* pPhysicalActor, VLLogMobileActor* pOwner);
    // Nothing set: the members are read.
    VLLogMobileActorImpl();
    // Leaves the data parser and the navigation body, whose destination is cancelled before it
    // is deleted.
    ~VLLogMobileActorImpl() override;
    VLLogMobileActorImpl(const VLLogMobileActorImpl&) = delete;
    VLLogMobileActorImpl& operator=(const VLLogMobileActorImpl&) = delete;

    // The class data were read again: applied again, and the controllers set up again.
    void dataReloaded() override;

    // A new navigation body for the entity (driven remotely in a session when the race is not
    // driven here), with its controllers and the class data.
    void createNavActor(W4dEntity* pEntity, const VLPhysMobileObjectData& classData, std::int32_t race);
    // The class's values on the navigation body, and the transformation class looked up again.
    void applyClassData(const VLPhysMobileObjectData& classData);
    // The locomotion controller for a biped or flier and the flight controller for a flier,
    // each made once and handed to the navigation body.
    void setUpControllers(const VLPhysMobileObjectData& classData);
    // The class data named by the class's transformation, or none.
    void lookUpTransformationClass(const VLPhysMobileObjectData& classData);
    // Once the world is read: the entity at the landing point of a fall not yet over, and the
    // navigation body built again in the saved motion modes.
    void afterLoad();

    // Invisibility (mobileinvisibility.cpp). The update's first step: the reveal checks while
    // invisible, the hide checks while visible.
    void updateVisibility();
    void checkReveal();
    void checkHide();
    // Both do nothing while the world time has not passed the lock.
    void becomeInvisible(bool instant);
    void becomeVisible(bool instant);
    // The entity at the opacity at once, then (unless instant) its fade animation from now.
    static void showAtOpacity(float fromOpacity, float toOpacity, W4dEntity* pEntity, bool instant);
    // The opacity at which the local player sees the invisible actor.
    float viewerOpacity() const;

    // Haste (mobilehaste.cpp): the class speeds times the record's factor.
    void applyHasteSpeed();
    // Steps 2 to 4 of the haste update: the copy left while moving and the dust.
    void leaveHasteTrail();
    void showDust();
    void hideDust();

    // Falling (mobilefall.cpp). The fall's seconds, the other entity falling with the own one and
    // lying flat, the own one lying flat and standing up; the fall's seconds plus the lying.
    double fallAndStandUp(W4dEntity* pOtherEntity);
    // "Falling" from the start, repeated to fill the duration (at least once); the seconds
    // played, 0 without the animation.
    static double playFalling(W4dEntity* pEntity, double start, double duration);
    void setFallLanding(const MexPoint3d& point, double endTime);

    // The mode saved for the navigation body: its held mode while one is held, else its mode.
    std::int16_t heldMotionModeForSaving() const;

    static const char* perClassName() { return "VLLogMobileActorImpl"; }
    friend void perWrite(PerOstream& out, const VLLogMobileActorImpl& impl);
    friend void perRead(PerIstream& in, VLLogMobileActorImpl& impl);
    // "VLLogMobileActorImpl <address> start", "VLLogMobileActorImpl <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogMobileActorImpl& impl);

    VLPhysMobileActor* pPhysicalActor_ = nullptr;
    VLLogMobileActor* pOwner_ = nullptr;
    // Owned.
    NavMobileActor* pNavActor_ = nullptr;
    double reservationEndTime_ = -1.0;
    VLLogIStrategicZone* pReservingZone_ = nullptr;
    std::uint32_t reservedAgainstId_ = 0xFFFFFFFF;
    // Owned by the navigation body once handed over.
    NavLocomotionAnimator* pLocomotionController_ = nullptr;
    NavLocomotionAnimator* pFlightController_ = nullptr;
    std::int16_t savedMotionMode_ = 0;
    std::int16_t savedHeldMotionMode_ = 0;
    bool invisible_ = false;
    // Simulation time.
    double lastVisibilityChangeTime_ = -1000.0;
    // World time.
    double visibilityLockedUntil_ = 0.0;
    // Owned.
    VLLogTornadoActorPersistenceDetailsI* pTornadoDetails_ = nullptr;
    VLLogHasteData* pHasteData_ = nullptr;
    // World time.
    double fallEndTime_ = 0.0;
    // Owned.
    MexPoint3d* pFallLandingPoint_ = nullptr;
    bool transformed_ = false;
    const VLPhysMobileObjectData* pUntransformedClassData_ = nullptr;
    const VLPhysObjectData* pTransformationClassData_ = nullptr;
    const VLPhysObjectData* pUntransformedObjectData_ = nullptr;
    std::int32_t upgradesBeforeTransformation_ = 0;
    // World time.
    double nextVMailTime_ = -1.0;
    SndSoundEntry* pSelectionVMail_ = nullptr;
    SndSoundEntry* pTaskVMail_ = nullptr;
    SndSoundEntry* pAttackVMail_ = nullptr;
    bool vMailLookedUp_ = false;
};
