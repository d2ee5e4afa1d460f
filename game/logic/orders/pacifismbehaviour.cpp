/*
 * Keeps a set of the actors inside a circular region and stops those of local races from
 * attacking. The region reports entries and exits to this object; an entry adds the actor to the
 * set, to its callback list and to its observers, and each way out undoes all three. The periodic
 * update then works from the set alone. After a load the set is empty and the region is made by
 * restoreAfterLoad from the circle and height that perRead has checked.
 */
#include "game/logic/orders/pacifismbehaviour.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/orders/behaviourframe.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/services/network.hpp"

#include "persistence/fundamental.hpp"

#include <vector>

VLLogImmobileBehaviourPacifismI::VLLogImmobileBehaviourPacifismI(VLLogImmobileActor& actor, float triggerDistance)
    : pActor_(&actor),
      circle_(vllogbehaviour::circleAround(actor, triggerDistance)),
      height_(vllogbehaviour::regionHeight(actor))
{
    // Made last, since it needs the finished circle and height and is given this object to report
    // to.
    pRegion_ = vllogbehaviour::makeRegion(circle_, height_, this);
}

VLLogImmobileBehaviourPacifismI::VLLogImmobileBehaviourPacifismI(PerConstructor)
    : VLLogImmobileBehaviour(PerConstructor{})
{
}

VLLogImmobileBehaviourPacifismI::~VLLogImmobileBehaviourPacifismI()
{
    // The region goes first, so that it cannot report another entry while the set is being
    // emptied.
    pRegion_.reset();
    // With the set already cleared, an actorLeft or beNotified arriving during the loop finds no
    // member and does not release it twice.
    const std::vector<VLLogActor*> inside(pacified_.begin(), pacified_.end());
    pacified_.clear();
    for (VLLogActor* pActor : inside)
    {
        pActor->removeActorCallback(this);
        pActor->detach(this);
    }
}

void VLLogImmobileBehaviourPacifismI::actorEntered(VLLogActor* pActor)
{
    // A second entry of the same actor fails the insert, so it gets one callback and one observer
    // link, matched by one removal.
    if (!pActor || !pacified_.insert(pActor).second)
        return;
    pActor->addActorCallback(this);
    pActor->attach(this);
}

// Leaves the observer link to the caller: actorLeft detaches, while beNotified gives it up by
// answering false.
void VLLogImmobileBehaviourPacifismI::release(VLLogActor* pActor)
{
    pacified_.erase(pActor);
    pActor->removeActorCallback(this);
}

void VLLogImmobileBehaviourPacifismI::actorLeft(VLLogActor* pActor)
{
    if (!pActor || pacified_.count(pActor) == 0)
        return;
    release(pActor);
    pActor->detach(this);
}

bool VLLogImmobileBehaviourPacifismI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    auto* pActor = dynamic_cast<VLLogActor*>(pSubject);
    if (pActor && pacified_.count(pActor) != 0)
        release(pActor);
    return false;
}

double VLLogImmobileBehaviourPacifismI::update(const double&, std::uint32_t)
{
    const VLLogNetwork& network = VLLogNetwork::instance();
    // The loop walks a copy, because cancelling orders may run code that changes pacified_ and
    // would invalidate its iterators.
    const std::vector<VLLogActor*> inside(pacified_.begin(), pacified_.end());
    for (VLLogActor* pActor : inside)
        if (network.isLocalRace(static_cast<int>(pActor->race())) && pActor->strategyQueue().isAttacking())
            pActor->cancelOrders();
    return updateInterval;
}

void perWrite(PerOstream& out, const VLLogImmobileBehaviourPacifismI& behaviour)
{
    out << static_cast<const VLLogImmobileBehaviour&>(behaviour) << behaviour.pActor_;
    perWriteRaw(out, behaviour.circle_.centre().x());
    perWriteRaw(out, behaviour.circle_.centre().y());
    perWriteRaw(out, behaviour.circle_.radius());
    perWriteRaw(out, behaviour.height_);
}

void perRead(PerIstream& in, VLLogImmobileBehaviourPacifismI& behaviour)
{
    in >> static_cast<VLLogImmobileBehaviour&>(behaviour) >> behaviour.pActor_;
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    perReadRaw(in, x);
    perReadRaw(in, y);
    perReadRaw(in, radius);
    perReadRaw(in, behaviour.height_);
    if (in.failed())
        return;
    if (!behaviour.pActor_)
    {
        in.fail("a saved pacifism has no actor");
        return;
    }
    // Checked before the circle is built, so a rejected size never gets into circle_ or on to
    // makeRegion.
    if (!vllogbehaviour::isRegionValid(x, y, radius, behaviour.height_))
    {
        in.fail("a saved pacifism's circle or height is not a finite size");
        return;
    }
    behaviour.circle_ = MexCircle2d(MexPoint2d(x, y), radius);
}

void VLLogImmobileBehaviourPacifismI::restoreAfterLoad()
{
    // An existing region is kept, so a repeated call does not make a second one reporting to the
    // same object.
    if (!pRegion_)
        pRegion_ = vllogbehaviour::makeRegion(circle_, height_, this);
}
