#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/squad.hpp"

#include "game/data/actor.hpp"
#include "persistence/pvector.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <ostream>

VLLogActorImpl::VLLogActorImpl(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, VLLogActor::ActorType type,
                               VLLogActor* pOwner)
    : pPhysicalActor_(pPhysicalActor), pProcess_(pProcess), actorType_(type), pOwner_(pOwner),
      className_(pPhysicalActor->entity().name().text())
{
}

VLLogActorImpl::~VLLogActorImpl()
{
    delete pPhysicalActor_;
}

VLLogActor::VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                       ActorType type)
    : SimActor(pProcess, &pPhysicalActor->entity()), pImpl_(nullptr)
{
    construct(pProcess, pPhysicalActor, start, type);
    clientData(VLLogScenario::instance().allocateActorId(this, isMobile()));
}

VLLogActor::VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                       ActorType type, std::uint32_t worldId)
    : SimActor(pProcess, &pPhysicalActor->entity()), pImpl_(nullptr)
{
    construct(pProcess, pPhysicalActor, start, type);
    clientData(worldId);
    VLLogScenario::instance().reserveActorId(worldId);
}

VLLogActor::VLLogActor(PerConstructor) : SimActor(PerConstructor{}), pImpl_(new VLLogActorImpl) {}

void VLLogActor::construct(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                           ActorType type)
{
    pImpl_ = new VLLogActorImpl(pProcess, pPhysicalActor, type, this);
    pPhysicalActor->setTransform(start);
}

VLLogActor::~VLLogActor()
{
    notifyObservers(0);
    leaveAllGroups();
    VLLogScenario::instance().freeActorId(clientData());
    delete pImpl_;
}

VLPhysRace VLLogActor::race() const
{
    return pImpl_->pPhysicalActor_->race();
}

VLLogActor::ActorType VLLogActor::actorType() const
{
    return pImpl_->actorType_;
}

bool VLLogActor::isMobile() const
{
    return pImpl_->actorType_ != ARTIFACT;
}

bool VLLogActor::isImmobile() const
{
    return pImpl_->actorType_ == ARTIFACT;
}

bool VLLogActor::isWizard() const
{
    return pImpl_->actorType_ == WIZARD;
}

VLPhysActor& VLLogActor::physicalActor() const
{
    return *pImpl_->pPhysicalActor_;
}

const string& VLLogActor::physicalClassName() const
{
    return pImpl_->className_;
}

VLLogProcess& VLLogActor::process() const
{
    return *pImpl_->pProcess_;
}

void VLLogActor::addToSquad(VLLogSquad* pSquad)
{
    pImpl_->squads_.push_back(pSquad);
}

void VLLogActor::removeFromSquad(VLLogSquad* pSquad)
{
    ctl_pvector<VLLogSquad>& squads = pImpl_->squads_;
    for (auto it = squads.begin(); it != squads.end(); ++it)
        if (*it == pSquad)
        {
            squads.erase(it);
            return;
        }
}

void VLLogActor::leaveAllGroups()
{
    while (!pImpl_->squads_.empty())
        pImpl_->squads_.back()->remove(this);
}

const ctl_pvector<VLLogSquad>& VLLogActor::squads() const
{
    return pImpl_->squads_;
}

void perWrite(PerOstream& out, const VLLogActorImpl& body)
{
    out << static_cast<const VLPhysActor*>(body.pPhysicalActor_) << static_cast<const VLLogActor*>(body.pOwner_)
        << static_cast<const VLLogProcess*>(body.pProcess_);
    perWriteRaw(out, static_cast<std::int32_t>(body.actorType_));
    out << body.squads_ << body.className_;
}

void perRead(PerIstream& in, VLLogActorImpl& body)
{
    perReadOwnedPointer(in, body.pPhysicalActor_);
    perReadLinkPointer(in, body.pOwner_);
    in >> body.pProcess_;
    std::int32_t type = 0;
    perReadRaw(in, type);
    if (!in.failed() && (type < VLLogActor::ARTIFACT || type > VLLogActor::CREATURE))
        in.fail("VLLogActorImpl: unknown actor type");
    body.actorType_ = static_cast<VLLogActor::ActorType>(type);
    in >> body.squads_ >> body.className_;
    if (!in.failed() && !body.pPhysicalActor_)
        in.fail("VLLogActorImpl: the physical actor is missing");
}

void perWrite(PerOstream& out, const VLLogActor& actor)
{
    out << static_cast<const SimActor&>(actor) << static_cast<const VLLogActorImpl*>(actor.pImpl_);
    perWriteRaw(out, actor.clientData());
    perWriteRaw(out, std::uint32_t{0});
}

void perRead(PerIstream& in, VLLogActor& actor)
{
    in >> static_cast<SimActor&>(actor);
    delete actor.pImpl_;
    actor.pImpl_ = nullptr;
    perReadOwnedPointer(in, actor.pImpl_);
    if (!actor.pImpl_)
        actor.pImpl_ = new VLLogActorImpl;
    std::uint32_t worldId = 0;
    std::uint32_t masterId = 0;
    perReadRaw(in, worldId);
    perReadRaw(in, masterId);
    if (in.failed())
        return;
    if (actor.pImpl_->pPhysicalActor_)
        actor.entity(&actor.pImpl_->pPhysicalActor_->entity());
    actor.clientData(worldId);
    VLLogScenario::instance().reserveActorId(worldId);
}

std::ostream& operator<<(std::ostream& out, const VLLogActor& actor)
{
    const void* pAddress = &actor;
    const void* pImpl = actor.pImpl_;
    return out << "VLLogActor " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogActor " << pAddress << " end\n";
}
