/*
 * Walks a hurt actor to a corpse and heals it there in half-second steps. doStart sends the
 * navigation body to a point within reach(); doUpdate then heals while an animation runs and
 * starts the next one when it has run out. The corpse pointer is cleared when the corpse reports
 * that it is going, and observing_ tells whether the navigation body may still be used, so calls
 * to the body after the start depend on it. A read order has its pointers back but watches the
 * body only from doStart on.
 */
#include "game/logic/orders/eatcorpseoperation.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/impl/eatcorpseoperationimpl.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/classdata.hpp"
#include "game/data/entityplans.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/explicitdestination.hpp"
#include "network/network.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <ostream>

namespace
{
constexpr double UPDATE_INTERVAL = 0.5;
constexpr std::int32_t HEALING = 2;
constexpr std::uint32_t EATING_ANIMATION_ID = 6781;
// The corpse's event when it leaves the world.
constexpr std::int32_t LEFT_WORLD = 4;
} // namespace

VLLogEatCorpseOperation::VLLogEatCorpseOperation(VLLogMobileActor* pEater, VLLogCorpse* pCorpse)
    : VLLogOperation(VLLogOperationType::EAT_CORPSE), pImpl_(new VLLogEatCorpseOperationImpl)
{
    VLLogEatCorpseOperationImpl& impl = *pImpl_;
    impl.pEater_ = pEater;
    impl.pCorpse_ = pCorpse;
    // Attaching brings the corpse's events to beNotified, which clears the pointer before it can
    // dangle.
    if (pCorpse)
        pCorpse->attach(this);
    if (pEater)
    {
        pEater->navActor().addObserver(this);
        impl.observing_ = true;
    }
}

VLLogEatCorpseOperation::VLLogEatCorpseOperation(PerConstructor) : VLLogOperation(PerConstructor{}), pImpl_(nullptr)
{
}

VLLogEatCorpseOperation::~VLLogEatCorpseOperation()
{
    // An order made for reading has no body until perRead supplies one, and a failed read may
    // leave it so.
    if (pImpl_)
    {
        // A corpse that has gone was already cleared by forgetCorpse, so there is no detaching
        // from a dead subject.
        if (pImpl_->pCorpse_)
            pImpl_->pCorpse_->detach(this);
        // After actorDeleted the flag is false and the eater is not touched.
        if (pImpl_->observing_ && pImpl_->pEater_)
            pImpl_->pEater_->navActor().removeObserver(this);
        // Only a broadcast order holds a command id to announce; the eater may be going away.
        if (!isNetworkCopy())
            announceCommandId();
    }
    delete pImpl_;
}

float VLLogEatCorpseOperation::reach() const
{
    const VLLogEatCorpseOperationImpl& impl = *pImpl_;
    // Also stands when the corpse has gone or has no class data. An eater clearance of 1.5 and a
    // dead class that is not mobile give 2.5. The eater must not be null.
    float corpseClearance = 1.0f;
    if (impl.pCorpse_)
    {
        const VLPhysObjectData* pDead = impl.pCorpse_->classData();
        if (pDead && pDead->isMobile())
            corpseClearance = static_cast<const VLPhysMobileObjectData*>(pDead)->interactionClearance();
    }
    return impl.pEater_->physicalData().clearance() + corpseClearance;
}

void VLLogEatCorpseOperation::doStart()
{
    VLLogEatCorpseOperationImpl& impl = *pImpl_;
    if (!impl.pCorpse_ || !impl.pEater_)
        return;
    NavMobileActor& body = impl.pEater_->navActor();
    // A read order watches the body again.
    if (!impl.observing_)
    {
        body.addObserver(this);
        impl.observing_ = true;
    }
    // Earlier motion is dropped before the new destination is set.
    body.stopAndClear();
    auto* pDestination = new NavExplicitDestination(&body, impl.pCorpse_->position(), 0);
    // The margin lets the body arrive inside the radius that doUpdate tests: a reach of 2.5 gives
    // a tolerance of 2.375. With the full reach, a body stopping right at the edge could fail the
    // test and never eat.
    pDestination->setTolerance(0.95f * reach());
    impl.destination_ = NavMobileActor::Destination(pDestination);
    body.setDestination(impl.destination_);
}

double VLLogEatCorpseOperation::doUpdate()
{
    VLLogEatCorpseOperationImpl& impl = *pImpl_;
    if (!impl.pEater_)
        return UPDATE_INTERVAL;
    VLLogMobileActor& eater = *impl.pEater_;
    const double now = worldTimeNow();
    if (impl.eating_)
    {
        // A network copy eats on screen: the hit points come from the eater's driver.
        if (!isNetworkCopy())
            eater.heal(HEALING);
        // Healing comes before this test, so the update that ends an animation still heals. With
        // an animation of 1.2 s begun at 10.0 and updates at 10.5, 11.0 and 11.5, each of the
        // three heals 2, and the last one clears the flag.
        if (now > impl.eatingEnds_)
            impl.eating_ = false;
    }
    // Not an else branch: the update that ends one animation can start the next, so no healing
    // step is lost between them.
    if (!impl.eating_ && impl.pCorpse_)
    {
        const float r = reach();
        // Squares are compared, which spares the root: a reach of 2.5 tests against 6.25. The
        // distance includes the difference in height.
        if (eater.globalTransform().position().sqrEuclideanDistance(impl.pCorpse_->position()) <= r * r)
        {
            // The eater stands still while it eats; the body is left alone once it is no longer
            // observed.
            if (impl.observing_)
                eater.navActor().cancelDestination();
            W4dEntity& entity = *eater.pEntity();
            W4dEntityAnimation* pEating = nullptr;
            if (entity.hasAnimations() && findEntityPlan(entity, "EatCorpse", &pEating))
                impl.eatingEnds_ = now + pEating->play(&entity, now, 1, EATING_ANIMATION_ID);
            // Set even when no animation was found. eatingEnds_ then keeps its earlier, past
            // value, so the next update heals once, clears the flag and begins again.
            impl.eating_ = true;
        }
    }
    return UPDATE_INTERVAL;
}

void VLLogEatCorpseOperation::doFinish()
{
    // observing_ is set only where the eater is known to be present, so it covers the null test
    // too.
    if (pImpl_->observing_)
        pImpl_->pEater_->navActor().cancelDestination();
}

bool VLLogEatCorpseOperation::doIsFinished()
{
    const VLLogEatCorpseOperationImpl& impl = *pImpl_;
    // The null tests come first, so a missing corpse or eater finishes the order instead of being
    // dereferenced.
    return !(impl.pCorpse_ && impl.pCorpse_->isLying() && impl.pEater_ && impl.pEater_->damageTaken() > 0);
}

bool VLLogEatCorpseOperation::needsBroadcast() const
{
    return pImpl_->pEater_ && pImpl_->pEater_->isNetworkDriver();
}

void VLLogEatCorpseOperation::broadcast(std::int32_t mode)
{
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    const VLLogEatCorpseOperationImpl& impl = *pImpl_;
    if (!NetNetwork::instance().isSessionOpen() || !pBroker || !needsBroadcast() || !impl.pCorpse_)
        return;
    // Keeping the returned id is what gives the destructor something to announce.
    setCommandId(pBroker->sendEatCorpse(static_cast<std::uint16_t>(impl.pEater_->clientData()),
                                        static_cast<std::uint16_t>(impl.pCorpse_->clientData()),
                                        static_cast<std::uint32_t>(mode)));
}

void VLLogEatCorpseOperation::forgetCorpse()
{
    // Cleared at once, so that neither the destructor nor a later update reaches for the corpse.
    pImpl_->pCorpse_ = nullptr;
    setFinished();
}

bool VLLogEatCorpseOperation::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // Other events answer true and leave the order attached.
    if (pSubject != pImpl_->pCorpse_ || !(event == 0 || (event == 1 && data == LEFT_WORLD)))
        return true;
    // The subject lets go of the operation itself on the answer false.
    forgetCorpse();
    return false;
}

void VLLogEatCorpseOperation::actorDeleted(NavMobileActor&)
{
    // From here on the destructor, doUpdate and doFinish keep away from the body.
    pImpl_->observing_ = false;
}

bool VLLogEatCorpseOperation::hasCorpse() const
{
    return pImpl_->pCorpse_ != nullptr;
}

VLLogCorpse* VLLogEatCorpseOperation::corpse() const
{
    return pImpl_->pCorpse_;
}

bool VLLogEatCorpseOperation::corpsePosition(MexPoint2d* pPoint) const
{
    // Without a corpse the caller's point is left unwritten.
    if (!pImpl_->pCorpse_)
        return false;
    const MexPoint3d& at = pImpl_->pCorpse_->position();
    *pPoint = MexPoint2d(at.x(), at.y());
    return true;
}

bool VLLogEatCorpseOperation::isEating() const
{
    return pImpl_->eating_;
}

VLLogMobileActor* VLLogEatCorpseOperation::eater() const
{
    return pImpl_->pEater_;
}

void VLLogEatCorpseOperation::displayWaypoint(std::int32_t)
{
    if (!pImpl_->pCorpse_)
        return;
    setWaypointMarker(VLLogActorMaker::makeEntityOnGroundAligned("waypointeatcorpsecircle",
                                                                 MexTransform3d(pImpl_->pCorpse_->position())));
}

void VLLogEatCorpseOperation::print(std::ostream& out) const
{
    const VLLogEatCorpseOperationImpl& impl = *pImpl_;
    out << "VLLogEatCorpseOperation";
    if (impl.pCorpse_ && impl.pEater_)
        out << "Distance to target object: "
            << impl.pEater_->globalTransform().position().euclideanDistance(impl.pCorpse_->position()) << "m";
    else
        out << "[Object removed from world!]";
    out << '\n';
}

void perWrite(PerOstream& out, const VLLogEatCorpseOperationImpl& impl)
{
    // The progress of a meal is not saved; perRead resets it, and the first update within reach
    // after a load starts a new animation.
    out << impl.pEater_ << impl.pCorpse_;
}

void perRead(PerIstream& in, VLLogEatCorpseOperationImpl& impl)
{
    in >> impl.pEater_ >> impl.pCorpse_;
    impl.eating_ = false;
    impl.eatingEnds_ = 0.0;
    // Makes doStart add the observer again, as the body does not yet know this object.
    impl.observing_ = false;
}

void perWrite(PerOstream& out, const VLLogEatCorpseOperation& operation)
{
    out << static_cast<const VLLogOperation&>(operation) << static_cast<const NavMobileActorObserver&>(operation)
        << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogEatCorpseOperation& operation)
{
    in >> static_cast<VLLogOperation&>(operation) >> static_cast<NavMobileActorObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // Nearly all methods dereference the body without a test, so a save without one is refused
    // here.
    if (!operation.pImpl_ && !in.failed())
    {
        in.fail("a saved eat-corpse operation has no body");
        return;
    }
    // The address of the pointer inside the body is registered, not the corpse, so the body must
    // stay where it is until the load has finished.
    if (!in.failed())
        VLLogPersistence::instance().registerObserverLink(&operation, &operation.pImpl_->pCorpse_);
}
