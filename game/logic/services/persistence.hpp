#pragma once
// VLLogPersistence: the logic world of a running battle as one object of a saved game. Saving:
// prepareForSave gathers the scenario's state, then the object is written in place. Loading: the
// object is read in place (the readers of the logic classes register themselves, or the pairs of
// objects to link, here while they are read), then finishLoad hands what was read back to the
// scenario and walks the registrations in a fixed order, then the saved-game reader places the
// camera at savedCameraTransform. Creating the singleton registers the logic classes that are
// written through a pointer of a base class. Main thread only.

#include "persistence/persistence.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

class MexTransform3d;
class SimAction;
class VLLogActor;
class VLLogActorImpl;
class VLLogCorpse;
class VLLogHandHeldObject;
class VLLogInventoryObserver;
class VLLogIStrategyQueue;
class VLLogMobileActorImpl;
class VLLogPersistenceImpl;
class VLLogProcess;
class VLLogWeapon;
class VLLogWizard;
class W4dObserver;
class W4dSubject;

// Registers the logic classes that are read through a pointer of another class, once per process
// (constructing VLLogPersistence calls it). Their names, in the order registered.
void vlLogRegisterPersistentClasses();
std::size_t vlLogPersistentClassCount();
const char* vlLogPersistentClassName(std::size_t index);

class VLLogPersistence
{
public:
    static VLLogPersistence& instance();
    VLLogPersistence(const VLLogPersistence&) = delete;
    VLLogPersistence& operator=(const VLLogPersistence&) = delete;

    static const char* perClassName() { return "VLLogPersistence"; }

    // Gathers the scenario's state; runs immediately before the object is written.
    void prepareForSave();
    // The camera transform read by the last load; identity until then.
    const MexTransform3d& savedCameraTransform() const;
    // The immobile actors display mode read by the last load; 0 until then.
    std::int32_t savedImmobileActorsMode() const;

    // Load registrations, made by the readers of the logic classes once they have read what the
    // registration needs. Each list keeps the order of registration.
    void registerMobileActor(VLLogMobileActorImpl* pBody);
    void registerActor(VLLogActor* pActor);
    void registerWeapon(VLLogWeapon* pWeapon);
    void registerActorAnimations(VLLogActorImpl* pBody);
    void registerWizard(VLLogWizard* pWizard);
    // The observer and where the pointer to the subject that it has just read lies: a pointer to
    // an object that comes later in the stream is set only when the item ends. A link whose
    // subject is still null after the load is skipped.
    template <class Subject>
    void registerObserverLink(W4dObserver* pObserver, Subject* const* pSubject)
    {
        addObserverLink(
            pObserver, pSubject,
            [](const void* pLocation) -> W4dSubject* { return *static_cast<Subject* const*>(pLocation); },
            [](const void* pLocation) { *const_cast<Subject**>(static_cast<Subject* const*>(pLocation)) = nullptr; });
    }
    // The actor (where its pointer lies, as above) and the observer of its inventory; a pair with
    // a null member after the load is skipped.
    void registerInventoryObserver(VLLogActor* const* pActor, VLLogInventoryObserver* pObserver);
    void registerStrategyQueue(VLLogIStrategyQueue* pQueue);
    // The object stands in the world at the transform (copied).
    void registerHandHeldPlacement(VLLogHandHeldObject* pObject, const MexTransform3d& transform);
    void registerCorpse(VLLogCorpse* pCorpse);
    // Collected while a world is read; no step of finishLoad uses them.
    void registerProcess(VLLogProcess* pProcess);

    // The actions of the in-game conversation icons, saved with the logic part. Removing an
    // action that is not in the list changes nothing.
    void addConversationAction(SimAction* pAction);
    void removeConversationAction(SimAction* pAction);
    std::size_t nConversationActions() const;

    // Before a read: every registration list emptied, its first-growth reserve reset.
    void clearLoadRegistrations();
    // After the whole saved game has been read. When a logic part was read since the last call:
    // the physical side's fix-up, the read lists handed back to the scenario, then the
    // registrations walked (navigation bodies, actors, weapons, animations, wizards, observer
    // links, inventory observers, strategy queues, hand-held placements, conversation actions,
    // corpses), the display mode, sounds, avoidance areas and fog of war set up again, and a
    // flight camera added. Objects read on their own (no logic part) get the registration steps
    // only. The registrations are emptied afterwards.
    void finishLoad();
    // Told the number of each step of finishLoad as it begins (1 to 22); none by default.
    void setFinishLoadObserver(std::function<void(std::int32_t step)> observer);

    std::size_t nMobileActors() const;
    std::size_t nActors() const;
    std::size_t nWeapons() const;
    std::size_t nActorBodies() const;
    std::size_t nWizards() const;
    std::size_t nObserverLinks() const;
    std::size_t nInventoryObservers() const;
    std::size_t nStrategyQueues() const;
    std::size_t nHandHeldPlacements() const;
    std::size_t nCorpses() const;
    std::size_t nProcesses() const;

    VLLogPersistenceImpl& impl() { return *pImpl_; }

    friend void perWrite(PerOstream& out, const VLLogPersistence& persistence);
    friend void perRead(PerIstream& in, VLLogPersistence& persistence);
    friend std::ostream& operator<<(std::ostream& out, const VLLogPersistence& persistence);

private:
    VLLogPersistence();
    ~VLLogPersistence();

    using SubjectOf = W4dSubject* (*)(const void* pLocation);
    using ClearLocation = void (*)(const void* pLocation);
    void addObserverLink(W4dObserver* pObserver, const void* pLocation, SubjectOf subjectOf, ClearLocation clear);

    VLLogPersistenceImpl* pImpl_;
};
