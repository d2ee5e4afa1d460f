// The mobile actor's body: its navigation body and controllers, the class data applied to them,
// the rebuilding after a load, and the saved forms of the actor and its body.

#include "game/logic/actors/impl/mobileactorimpl.hpp"

#include "game/logic/actors/hastedata.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tornadoride.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/classdata.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/flyinganimator.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/walkinganimator.hpp"
#include "network/network.hpp"
#include "persistence/string.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <ostream>
#include <string>

// A new actor's navigation body is built at once, so the physical actor must already hold its
// mobile class data, which is dereferenced here without a test. The owner can be added as an
// observer only after createNavActor has set the body.
VLLogMobileActorImpl::VLLogMobileActorImpl(VLPhysMobileActor* pPhysicalActor, VLLogMobileActor* pOwner)
    : pPhysicalActor_(pPhysicalActor), pOwner_(pOwner)
{
    createNavActor(&pPhysicalActor->entity(), *pPhysicalActor->mobileObjectData(),
                   static_cast<std::int32_t>(pPhysicalActor->race()));
    VLPhysDataParser::instance().addObserver(this);
    pNavActor_->addObserver(pOwner_);
    loadInvisibilityAnimations();
}

// Loading starts from this form: perRead fills in the fields, and the navigation body comes into
// being only in afterLoad. Until then dataReloaded, which can already be called because the
// observer is registered here, returns early.
VLLogMobileActorImpl::VLLogMobileActorImpl()
{
    VLPhysDataParser::instance().addObserver(this);
}

// The owner stops observing before the destination is cancelled, so nothing the cancelling may
// announce reaches an owner that is itself being torn down. The haste, tornado and landing records
// belong to this object and go with it.
VLLogMobileActorImpl::~VLLogMobileActorImpl()
{
    VLPhysDataParser::instance().removeObserver(this);
    if (pNavActor_)
    {
        pNavActor_->removeObserver(pOwner_);
        pNavActor_->cancelDestination();
        delete pNavActor_;
    }
    delete pHasteData_;
    delete pTornadoDetails_;
    delete pFallLandingPoint_;
}

void VLLogMobileActorImpl::dataReloaded()
{
    if (!pNavActor_ || !pPhysicalActor_)
        return;
    const VLPhysMobileObjectData* pData = pPhysicalActor_->mobileObjectData();
    if (!pData)
        return;
    // This puts the plain class speed back on the body, so the haste speed has to be applied after
    // it; in the other order a reload would wipe out the haste.
    applyClassData(*pData);
    // Hasted while the record lives: it outlasts the enchantment by at most one haste update.
    applyHasteSpeed();
    // Controllers that exist are kept here; a reload renews the turn threshold and adds a
    // controller the locomotion now asks for.
    setUpControllers(*pData);
}

void VLLogMobileActorImpl::createNavActor(W4dEntity* pEntity, const VLPhysMobileObjectData& classData,
                                          std::int32_t race)
{
    // Cleared because setUpControllers creates a controller only where the pointer is null. After
    // a load, a pointer kept from the deleted body would leave the new body without movers.
    pLocomotionController_ = nullptr;
    pFlightController_ = nullptr;
    // The body is a network copy only while a session is open and the race is run by another
    // machine; without a session every race counts as local here.
    const bool networkCopy = NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(race);
    pNavActor_ = new NavMobileActor(pEntity, VLLogScenario::instance().navigation(), networkCopy, race);
    setUpControllers(classData);
    applyClassData(classData);
}

// A flier gets both a walking and a flying animator, a biped only the walking one, and any other
// locomotion neither. Calling it again is harmless, since each animator is made once per
// navigation body.
void VLLogMobileActorImpl::setUpControllers(const VLPhysMobileObjectData& classData)
{
    const LocomotionType locomotion = classData.locomotion();
    if (locomotion == BIPED || locomotion == FLIER)
    {
        if (!pLocomotionController_)
        {
            pLocomotionController_ = new NavWalkingAnimator(&pNavActor_->entity(), classData.forwardsDistance());
            pNavActor_->setGroundMover(pLocomotionController_);
        }
        // Set outside the creation branch so that reloaded class data also reach an existing
        // animator. The cast relies on the controller having been created above as a
        // NavWalkingAnimator.
        static_cast<NavWalkingAnimator*>(pLocomotionController_)->setTurnThreshold(classData.turnThreshold().asScalar());
    }
    if (locomotion == FLIER && !pFlightController_)
    {
        pFlightController_ = new NavFlyingAnimator(&pNavActor_->entity());
        pNavActor_->setFlyingMover(pFlightController_);
    }
}

// Copies the class values onto the existing body and overwrites what was set there before,
// including a changed speed. The body must exist.
void VLLogMobileActorImpl::applyClassData(const VLPhysMobileObjectData& classData)
{
    NavMobileActor& body = *pNavActor_;
    body.setSpeed(classData.speed());
    body.setUphillSpeedFactor(classData.uphillSpeedFactor());
    body.setDownhillSpeedFactor(classData.downhillSpeedFactor());
    body.setTurnRate(classData.turnRate());
    body.setInteractionClearance(classData.interactionClearance());
    body.setClearance(classData.clearance());
    // A class without a height leaves the body's own height untouched.
    if (classData.hasHeight())
        body.setHeight(classData.height());
    body.setAttributes(classData.attributes());
    body.setSightRadius(classData.sightRadius());
    body.setWalksAcrossFluids(classData.walksAcrossFluids());
    body.setWalkStyle(classData.walkStyle());
    // Only a flier's class has flight data, whatever its locomotion.
    if (classData.isFlier())
        body.flyingMotion() = classData.flierData();
    lookUpTransformationClass(classData);
}

// Null means that the class has no transformation or that its target class is unknown to the
// parser. The lookup is repeated whenever class data are applied, so the pointer follows a reload.
void VLLogMobileActorImpl::lookUpTransformationClass(const VLPhysMobileObjectData& classData)
{
    pTransformationClassData_ =
        classData.hasTransformation() ? VLPhysDataParser::instance().objectData(classData.transformationClass()) : nullptr;
}

// Rebuilds what the save does not hold: the navigation body is made anew from the class data, then
// given the saved motion modes. perRead must have filled the fields first.
void VLLogMobileActorImpl::afterLoad()
{
    if (!pPhysicalActor_ || !pOwner_ || !pPhysicalActor_->mobileObjectData())
        return;
    W4dEntity& entity = pPhysicalActor_->entity();
    // An actor saved in mid-fall is put straight onto its landing point instead of resuming the
    // fall. With an end time of 120 and world time 118.5 it is moved; at 121 the fall is over and
    // it stays where it is.
    if (pFallLandingPoint_ && W4dManager::instance().time() < fallEndTime_)
    {
        MexTransform3d transform = entity.globalTransform();
        transform.setPosition(*pFallLandingPoint_);
        entity.globalTransform(transform);
    }
    const VLPhysMobileObjectData& classData = *pPhysicalActor_->mobileObjectData();
    lookUpTransformationClass(classData);
    if (pNavActor_)
    {
        pOwner_->deleteTargetShape();
        pNavActor_->removeObserver(pOwner_);
        delete pNavActor_;
    }
    createNavActor(&entity, classData, static_cast<std::int32_t>(pPhysicalActor_->race()));
    // The basic mode goes in first and the held one on top, matching the two values perWrite took
    // from the body.
    pNavActor_->setMotionMode(savedMotionMode_);
    // Two equal modes were saved from a body that held none.
    if (savedHeldMotionMode_ != savedMotionMode_)
        pNavActor_->holdMotionMode(static_cast<NavMotionMode>(savedHeldMotionMode_));
    pNavActor_->updateSight();
    // The owner observes only now, so whatever the restoring steps announce does not reach it.
    pNavActor_->addObserver(pOwner_);
}

// With no mode held it returns the same basic mode that perWrite stores beside it, and afterLoad
// reads that equality as "none held".
std::int16_t VLLogMobileActorImpl::heldMotionModeForSaving() const
{
    if (pNavActor_->isMotionModeHeld())
        return static_cast<std::int16_t>(pNavActor_->motionMode());
    return static_cast<std::int16_t>(pNavActor_->impl().state().motionMode);
}

namespace
{
// The motion modes a body can be in.
bool isMotionMode(std::int16_t mode)
{
    // The range test holds only while GROUND and LOW_FLIGHT are the lowest and highest modes with
    // no gaps between them.
    return mode >= static_cast<std::int16_t>(NavMotionMode::GROUND) &&
           mode <= static_cast<std::int16_t>(NavMotionMode::LOW_FLIGHT);
}
} // namespace

// The order and widths here must match perRead exactly. The navigation body must exist, as both
// motion modes are read from it.
void perWrite(PerOstream& out, const VLLogMobileActorImpl& impl)
{
    out << impl.pPhysicalActor_ << impl.pOwner_ << impl.reservationEndTime_;
    out << static_cast<const VLLogIStrategicZone*>(impl.pReservingZone_);
    perWriteRaw(out, impl.reservedAgainstId_);
    out << impl.pTornadoDetails_;
    const auto mode = static_cast<std::int16_t>(impl.pNavActor_->impl().state().motionMode);
    perWriteRaw(out, mode);
    perWriteRaw(out, impl.heldMotionModeForSaving());
    out << impl.fallEndTime_ << impl.pFallLandingPoint_ << impl.transformed_;
    if (impl.transformed_)
    {
        perWriteRaw(out, impl.upgradesBeforeTransformation_);
        // Class data are saved by name, since their addresses mean nothing in another run; perRead
        // looks them up again.
        perWriteRaw(out, impl.pUntransformedClassData_->name());
        perWriteRaw(out, impl.pUntransformedObjectData_->name());
    }
}

void perRead(PerIstream& in, VLLogMobileActorImpl& impl)
{
    in >> impl.pPhysicalActor_;
    // The owner is only a link back: the actor owns this body, not the other way round.
    perReadLinkPointer(in, impl.pOwner_);
    in >> impl.reservationEndTime_;
    in >> impl.pReservingZone_;
    perReadRaw(in, impl.reservedAgainstId_);
    perReadOwnedPointer(in, impl.pTornadoDetails_);
    perReadRaw(in, impl.savedMotionMode_);
    perReadRaw(in, impl.savedHeldMotionMode_);
    in >> impl.fallEndTime_;
    perReadOwnedPointer(in, impl.pFallLandingPoint_);
    in >> impl.transformed_;
    // Stops before the modes and the transformed flag are judged, as after a failed read they may
    // hold no saved value.
    if (in.failed())
        return;
    if (!isMotionMode(impl.savedMotionMode_) || !isMotionMode(impl.savedHeldMotionMode_))
    {
        in.fail("a saved mobile actor's motion mode " + std::to_string(impl.savedMotionMode_) + " or held mode " +
                std::to_string(impl.savedHeldMotionMode_) + " is not 0, 1 or 2");
        return;
    }
    if (impl.transformed_)
    {
        perReadRaw(in, impl.upgradesBeforeTransformation_);
        string untransformedClass;
        string untransformedObject;
        perReadRaw(in, untransformedClass);
        perReadRaw(in, untransformedObject);
        if (in.failed())
            return;
        const VLPhysDataParser& parser = VLPhysDataParser::instance();
        // Both names must resolve, because a transformed actor needs both records to return to its
        // earlier form.
        impl.pUntransformedClassData_ = parser.mobileObjectData(untransformedClass);
        impl.pUntransformedObjectData_ = parser.objectData(untransformedObject);
        if (!impl.pUntransformedClassData_ || !impl.pUntransformedObjectData_)
        {
            in.fail("a saved transformed actor returns to the class \"" + std::string(untransformedClass.c_str()) +
                    "\" or \"" + std::string(untransformedObject.c_str()) + "\", which the game data lack");
            return;
        }
    }
    // The physical actor takes its class data once the world is read; its class must be known.
    if (!impl.pPhysicalActor_ || !impl.pPhysicalActor_->isComplete() ||
        !VLPhysDataParser::instance().mobileObjectData(impl.pPhysicalActor_->initialClassName().c_str()))
    {
        in.fail("a saved mobile actor's physical actor names no mobile class of the game data");
        return;
    }
    // Comes last, so only a body that passed every test is registered. It still has no navigation
    // body until afterLoad runs.
    VLLogPersistence::instance().registerMobileActor(&impl);
}

std::ostream& operator<<(std::ostream& out, const VLLogMobileActorImpl& impl)
{
    const void* pAddress = &impl;
    return out << "VLLogMobileActorImpl " << pAddress << " start\n"
               << "VLLogMobileActorImpl " << pAddress << " end\n";
}

void perWrite(PerOstream& out, const VLLogMobileActor& actor)
{
    out << static_cast<const VLLogActor&>(actor) << actor.pImpl_;
}

void perRead(PerIstream& in, VLLogMobileActor& actor)
{
    in >> static_cast<VLLogActor&>(actor);
    // The body is read as owned by the actor, so a stream without one is refused before the owner
    // link is compared.
    perReadOwnedPointer(in, actor.pImpl_);
    if (!in.failed() && !actor.pImpl_)
        in.fail("a saved mobile actor has no body");
    // A body that names another owner (or none) would be left without its navigation body.
    if (!in.failed() && actor.pImpl_->pOwner_ != &actor)
        in.fail("a saved mobile actor's body belongs to another actor");
}
