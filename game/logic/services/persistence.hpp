#pragma once
// VLLogPersistence: the logic world's persistence. While a saved world is read, the readers of
// the logic classes register themselves, or the pairs of objects to link, here; finishLoad then
// walks the registrations in a fixed order once the whole world has been read. This share holds
// the registrations of actors, actor bodies, observer links and strategy queues and their steps
// of finishLoad: mobile actors get their navigation bodies again, actors rejoin the world, bodies
// look up their animations again, observers are attached to the actors they watch, queued orders
// are stopped. Main thread only.

#include <cstddef>
#include <utility>
#include <vector>

class VLLogActor;
class VLLogActorImpl;
class VLLogCorpse;
class VLLogIStrategyQueue;
class VLLogWeapon;
class VLLogMobileActorImpl;
class VLLogWizard;
class W4dObserver;

class VLLogPersistence
{
public:
    static VLLogPersistence& instance();
    VLLogPersistence(const VLLogPersistence&) = delete;
    VLLogPersistence& operator=(const VLLogPersistence&) = delete;

    void registerActor(VLLogActor* pActor);
    void registerActorAnimations(VLLogActorImpl* pBody);
    // The observer and where the actor pointer that it has just read lies: a pointer to an object
    // that comes later in the stream is set only when the item ends. A null actor is skipped.
    void registerObserverLink(W4dObserver* pObserver, VLLogActor* const* pSubject);
    // The same for a pointer to a wizard (an actor's master wizard).
    void registerObserverLink(W4dObserver* pObserver, VLLogWizard* const* pWizard);
    void registerStrategyQueue(VLLogIStrategyQueue* pQueue);
    // Restored after the actors; a dead actor that still holds its corpse watches it again.
    void registerCorpse(VLLogCorpse* pCorpse);
    void registerCorpseWatcher(W4dObserver* pObserver, VLLogCorpse* const* pCorpse);
    // Initialised and refreshed once the actors have rejoined the world.
    void registerWeapon(VLLogWeapon* pWeapon);
    void registerMobileActorBody(VLLogMobileActorImpl* pBody);

    // Before a read: every registration list emptied.
    void clearLoadRegistrations();
    // After the whole world has been read: afterLoad of each mobile body (an actor rejoins the
    // world with its navigation body), restoreAfterLoad of each actor, the animations of
    // each body looked up again (all "Dying" lookups before the others), each observer link
    // attached, each queue stopped; each in the order registered. The lists are emptied.
    void finishLoad();

    std::size_t nActors() const { return actors_.size(); }
    std::size_t nActorBodies() const { return bodies_.size(); }
    std::size_t nObserverLinks() const { return observerLinks_.size() + wizardLinks_.size(); }
    std::size_t nStrategyQueues() const { return queues_.size(); }
    std::size_t nCorpses() const { return corpses_.size(); }
    std::size_t nWeapons() const { return weapons_.size(); }
    std::size_t nMobileActorBodies() const { return mobileBodies_.size(); }

private:
    VLLogPersistence() = default;

    std::vector<VLLogActor*> actors_;
    std::vector<VLLogActorImpl*> bodies_;
    std::vector<std::pair<W4dObserver*, VLLogActor* const*>> observerLinks_;
    std::vector<std::pair<W4dObserver*, VLLogWizard* const*>> wizardLinks_;
    std::vector<VLLogIStrategyQueue*> queues_;
    std::vector<VLLogCorpse*> corpses_;
    std::vector<std::pair<W4dObserver*, VLLogCorpse* const*>> corpseWatchers_;
    std::vector<VLLogWeapon*> weapons_;
    std::vector<VLLogMobileActorImpl*> mobileBodies_;
};
