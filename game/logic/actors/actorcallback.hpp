#pragma once
// VLLogActorCallback: what the scenario's actor observers learn of an actor: that it entered the
// world, left it, or left through a portal. Immobile behaviours, scripted conditions and the
// in-game interface implement it; an actor watched by one does not attack by itself.

class VLLogActor;

class VLLogActorCallback
{
public:
    virtual ~VLLogActorCallback() {}
    virtual void actorAdded(VLLogActor* pActor) = 0;
    virtual void actorRemoved(VLLogActor* pActor) = 0;
    virtual void actorLeftViaPortal(VLLogActor* pPortal, VLLogActor* pActor) = 0;
};
