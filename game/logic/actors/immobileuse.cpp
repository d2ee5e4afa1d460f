// The use of a usable immobile actor: the variable's next value, the lock, the "use" animation
// and the replacement that takes the used actor's place.

#include "game/logic/actors/immobileactor.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impl/immobileactorimpl.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/classdata.hpp"
#include "game/data/entityplans.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/metavariable.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/visibilityplan.hpp"

namespace
{
// 0 gives 1, 1 gives 0, 2 (a use tried while locked) gives 1.
std::int32_t nextUseValue(std::int32_t value)
{
    return value == 1 ? 0 : 1;
}
} // namespace

void VLLogImmobileActor::use(const VLLogActor* pUser)
{
    VLLogImmobileActor* pReplacement = applyUse(true, nullptr);
    const bool tellsOthers =
        pUser ? VLLogNetwork::instance().isLocalRace(pUser->race()) : NetNetwork::instance().isHost();
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && tellsOthers)
        pBroker->sendImmobileUsed(static_cast<std::uint16_t>(pUser ? pUser->clientData() : 0),
                                  static_cast<std::uint16_t>(clientData()),
                                  static_cast<std::uint16_t>(pReplacement ? pReplacement->clientData() : 0));
}

void VLLogImmobileActor::useFromNetwork(VLLogImmobileActor* pReplacement)
{
    applyUse(false, pReplacement);
}

VLLogImmobileActor* VLLogImmobileActor::applyUse(bool made, VLLogImmobileActor* pGiven)
{
    VLLogImmobileActorImpl& impl = *pImmobileImpl_;
    std::int32_t value = impl.pVariable_ ? nextUseValue(impl.pVariable_->value()) : 0;
    VLLogImmobileActor* pReplacement = nullptr;
    if (impl.locked_)
        value = 2;
    else
    {
        W4dEntity& body = *pEntity();
        W4dEntityAnimation* pUse = nullptr;
        if (body.hasAnimations())
            findEntityPlan(body, "use", &pUse);
        const VLPhysImmobileObjectData& data = immobileData();
        if (data.hasReplacementModelWhenUsed())
        {
            pReplacement = made ? makeReplacement(data.replacementModelWhenUsed()) : pGiven;
            replaceOnUse(pReplacement, pUse);
        }
        else if (pUse)
            pUse->play(&body, worldTimeNow(), 1, 0);
    }
    if (impl.pVariable_)
        impl.pVariable_->value(value);
    if (!impl.locked_)
        impl.used_ = true;
    return pReplacement;
}

bool VLLogImmobileActor::isUsed() const
{
    const VLLogImmobileActorImpl& impl = *pImmobileImpl_;
    return impl.pVariable_ ? impl.pVariable_->value() == 1 : impl.used_;
}

VLLogImmobileActor* VLLogImmobileActor::makeReplacement(const string& className)
{
    const MexTransform3d place = pEntity()->globalTransform();
    // The host puts it in this actor's place, as it does a client's request: the search for a free
    // place near it that the host's own creation makes finds the place taken by this actor and its
    // user, and put the replacement metres away.
    const NetNetwork& network = NetNetwork::instance();
    if (network.isSessionOpen() && network.isHost())
        return VLLogActorMaker::createImmobileActorFromNetwork(0, race(), className.view(), place, hitPoints(),
                                                               hitPoints(), actorType());
    // Another computer asks the host, naming this actor: the host makes the replacement of this
    // actor's race whoever drives it, and announces it.
    if (network.isSessionOpen())
    {
        if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
            pBroker->sendRequestImmobileActor(static_cast<std::int32_t>(race()), className.view(), place, hitPoints(),
                                              hitPoints(), static_cast<std::uint32_t>(actorType()), clientData());
        return nullptr;
    }
    VLLogImmobileActor* pReplacement = nullptr;
    VLLogActorMaker::createImmobileActor(&process(), className.view(), place, hitPoints(), actorType(),
                                         &pReplacement);
    return pReplacement;
}

void VLLogImmobileActor::replaceOnUse(VLLogImmobileActor* pReplacement, W4dEntityAnimation* pUse)
{
    W4dEntity& body = *pEntity();
    const MexTransform3d place = body.globalTransform();
    if (pReplacement)
    {
        if (pReplacement->immobileData().usable())
            pReplacement->setVariable(pImmobileImpl_->pVariable_);
        if (pUse)
        {
            // The old model goes its own way: a behaviour aiming on it lets go of its target first.
            if (hasBehaviour())
                behaviour().clearTarget();
            W4dEntity& shown = *pReplacement->pEntity();
            shown.visible(false);
            const double now = worldTimeNow();
            const double duration = pUse->play(&body, now, 1, 0);
            // The used model plays on by itself and goes at its end; this actor keeps its id on an
            // empty entity until it is removed.
            const std::uint32_t worldId = clientData();
            clearEntity();
            body.clientData(worldId);
            W4dEntity* pEmpty = VLLogActorMaker::makeEmptyEntity(place);
            entity(pEmpty ? pEmpty : new W4dEntity(body.pParent(), body.localTransform()));
            clientData(worldId);
            W4dDeletionQueue::instance().add(&body, now + duration);
            W4dEntityPlan::VisibilityPlanPtr appears(new W4dVisibilityPlan(false));
            appears->add(true, duration);
            shown.entityPlanForEdit().visibilityPlan(appears, now, 1);
        }
    }
    isDead(true);
}
