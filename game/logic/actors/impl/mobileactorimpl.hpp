#pragma once
// The body of a mobile actor (mobileactor.hpp): the physical actor, the owned navigation body
// with the locomotion and flight controllers handed to it, the saved motion modes, and the
// state of the reservations, invisibility, falling, transformation and voice messages. It
// watches the game data: a re-read applies the class data to the navigation body again.
//
// Saved under "VLLogMobileActorImpl": the physical actor, the owner, the reservation end time,
// the reserving zone, the id reserved against (u32), the tornado details (a pointer), the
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
class VLLogIStrategicZone;
class VLLogMobileActor;
class VLPhysMobileActor;
class VLPhysMobileObjectData;
class VLPhysObjectData;
class W4dEntity;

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
    double lastVisibilityChangeTime_ = -1000.0;
    double visibilityLockedUntil_ = 0.0;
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
