#pragma once
// The implementation of VLLogPersistence: the logic part of a saved game as prepared for a save or
// read by the last load, and the load registrations.

#include "game/data/physpersistence.hpp"

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/transform3d.hpp"
#include "system/pathname.hpp"
#include "containers/string.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class SimAction;
class VLLogActor;
class VLLogActorImpl;
class VLLogAvoidanceAreaManagerI;
class VLLogCorpse;
class VLLogEntryExitPortal;
class VLLogFogOfWarVisualMemento;
class VLLogHandHeldObject;
class VLLogInventoryObserver;
class VLLogIRace;
class VLLogIStrategicZonesManager;
class VLLogIStrategyQueue;
class VLLogMobileActorImpl;
class VLLogProcess;
class SimActor;
class VLLogRaceData;
class VLLogWeapon;
class VLLogWizard;
class W4dEntity;
class W4dObserver;
class W4dSubject;

// A list of load registrations: the first entry after a clear makes room for its reserve at once.
template <class T>
class VLLogLoadRegistrations
{
public:
    explicit VLLogLoadRegistrations(std::size_t firstGrowth) : firstGrowth_(firstGrowth) {}

    void add(const T& entry)
    {
        if (entries_.empty() && entries_.capacity() < firstGrowth_)
            entries_.reserve(firstGrowth_);
        entries_.push_back(entry);
    }
    // Emptied; the next first entry reserves again.
    void clear()
    {
        entries_.clear();
        entries_.shrink_to_fit();
    }
    // The first n entries stay.
    void truncate(std::size_t n)
    {
        if (n < entries_.size())
            entries_.resize(n);
    }
    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return entries_.capacity(); }
    typename std::vector<T>::const_iterator begin() const { return entries_.begin(); }
    typename std::vector<T>::const_iterator end() const { return entries_.end(); }

private:
    std::size_t firstGrowth_;
    std::vector<T> entries_;
};

class VLLogPersistenceImpl
{
public:
    // The identity, made at start-up. A transform made later takes a change stamp, and the stamps
    // taken after it (which saves carry) would then differ from a run that did not save.
    static const MexTransform3d& unmovedTransform();

    VLLogPersistenceImpl();
    ~VLLogPersistenceImpl();
    VLLogPersistenceImpl(const VLLogPersistenceImpl&) = delete;
    VLLogPersistenceImpl& operator=(const VLLogPersistenceImpl&) = delete;

    static const char* perClassName() { return "VLLogPersistenceImpl"; }

    void clearLoadRegistrations();
    // Deletes the managers a read made and finishLoad has not handed over yet.
    void dropLoadedManagers();
    // A read that went wrong undone (persistenceio.cpp): its links let go of, its portals given to
    // the scenario, its registrations cleared.
    void abandonRead();
    // The observer links read so far are let go (their observers were never attached, so no
    // subject would tell them it is gone) and the registrations cleared.
    void letGoOfReadLinks();
    // Where each list of registrations stands; a read's own registrations are those after it.
    struct RegistrationMarks
    {
        std::size_t mobileActors, actors, weapons, actorAnimations, wizards, observerLinks, inventoryObservers,
            strategyQueues, handHeldPlacements, corpses, processes;
        VLPhysPersistence::Marks physical;
    };
    RegistrationMarks registrationMarks() const;
    // The simulation's sweep of an actor read on its own that failed calls on this (once, as the
    // persistence is made).
    void takeFailedActorReads();
    // The observer links registered since the marks are let go, and every registration since
    // them dropped.
    void letGoOfReadLinksSince(const RegistrationMarks& marks);
    // After every other step at the end of a failed item: what the read made goes (the races, the
    // entities, the conversation actions, the managers, the memento, and the simulation kernel's
    // processes with their actors, its events and rules once the kernel was read).
    void discardFailedRead();

    // The logic part, as prepared or read.
    ctl_vector<bool> raceHasControllerFlags_;
    ctl_pvector<VLLogIRace> races_;
    ctl_pvector<VLLogIRace> savedRaces_;
    ctl_pvector<W4dEntity> entities_;
    VLLogIStrategicZonesManager* pStrategicZonesManager_ = nullptr;
    std::uint16_t commandIdCounter_ = 0;
    ctl_pvector<SimAction> conversationActions_;
    ctl_vector<SysPathName> modelSetFiles_;
    ctl_vector<string> textureGroups_;
    ctl_pvector<VLLogRaceData> raceData_;
    ctl_pvector<VLLogEntryExitPortal> entryExitPortals_;
    ctl_vector<SysPathName> soundCatalogues_;
    ctl_vector<string> musicChannels_;
    VLLogFogOfWarVisualMemento* pFogOfWarMemento_ = nullptr;
    ctl_vector<SysPathName> volumetricFiles_;
    VLLogAvoidanceAreaManagerI* pAvoidanceAreaManager_ = nullptr;
    std::int32_t immobileActorsMode_ = 0;
    MexTransform3d cameraTransform_{unmovedTransform()};
    // Whether a logic part was read whole since the last finishLoad.
    bool logicPartRead_ = false;
    // The two managers were made by a read and belong here until finishLoad hands them over.
    bool ownsLoadedManagers_ = false;
    // Which lists the current read has filled (the others may hold a save's borrowed pointers).
    bool kernelRead_ = false;
    bool racesRead_ = false;
    bool entitiesRead_ = false;
    bool conversationActionsRead_ = false;
    bool portalsRead_ = false;
    // The scenario's texture groups before the read appended its own.
    std::size_t textureGroupsBefore_ = 0;
    bool textureGroupsAppended_ = false;
    // The actors and processes a failed read made (its registrations of them): the actors go
    // first, also those that no process of the read came to list, then the processes with theirs.
    std::vector<VLLogActor*> readActors_;
    std::vector<VLLogProcess*> readProcesses_;
    // Every simulation actor the read made: those that no process came to list go too.
    std::vector<SimActor*> readSimActors_;
    // The world's entities when the read began: those it adds go with a failed read.
    std::unordered_set<const W4dEntity*> entitiesBeforeRead_;
    std::function<void(std::int32_t)> stepObserver_;

    // The load registrations.
    struct ObserverLink
    {
        W4dObserver* pObserver;
        const void* pLocation;
        W4dSubject* (*subjectOf)(const void* pLocation);
        // Sets the pointer there to null.
        void (*clear)(const void* pLocation);
    };
    struct InventoryObserver
    {
        VLLogActor* const* pActor;
        VLLogInventoryObserver* pObserver;
    };
    struct HandHeldPlacement
    {
        VLLogHandHeldObject* pObject;
        MexTransform3d transform;
    };
    VLLogLoadRegistrations<VLLogMobileActorImpl*> mobileActors_{64};
    VLLogLoadRegistrations<VLLogActor*> actors_{64};
    VLLogLoadRegistrations<VLLogWeapon*> weapons_{32};
    VLLogLoadRegistrations<VLLogActorImpl*> actorAnimations_{64};
    VLLogLoadRegistrations<VLLogWizard*> wizards_{8};
    VLLogLoadRegistrations<ObserverLink> observerLinks_{16};
    VLLogLoadRegistrations<InventoryObserver> inventoryObservers_{16};
    VLLogLoadRegistrations<VLLogIStrategyQueue*> strategyQueues_{32};
    VLLogLoadRegistrations<HandHeldPlacement> handHeldPlacements_{64};
    VLLogLoadRegistrations<VLLogCorpse*> corpses_{32};
    VLLogLoadRegistrations<VLLogProcess*> processes_{64};
};
