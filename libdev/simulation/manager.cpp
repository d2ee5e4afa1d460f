/*
 * Runs the simulation kernel's cycle and keeps its shared state in one SimManagerImpl, to which
 * the public methods forward. A cycle updates the background actors, deletes the dead ones,
 * executes due events, checks the conditions and then divides the remaining computation time among
 * the processes. Deletion of dead actors is put off: they are queued and freed between updates.
 * The single instance is made on first use in two steps, taken down at exit in a fixed order, and
 * read from a saved game in place, with its lists repaired afterwards.
 */
#include "simulation/manager.hpp"

#include "simulation/actor.hpp"
#include "simulation/anyallcondition.hpp"
#include "simulation/assignstringtovariableaction.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/enableactionaction.hpp"
#include "simulation/eventdiary.hpp"
#include "simulation/metavariablecondition.hpp"
#include "simulation/modifymetavariableaction.hpp"
#include "simulation/notcondition.hpp"
#include "simulation/process.hpp"
#include "simulation/simstats.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timercondition.hpp"
#include "simulation/timesources.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cstdlib>
#include <ostream>

// The lists hold plain pointers and the class has no destructor of its own, so deleting it frees
// none of the objects they name, nor the conditions manager; tearDown deletes that one first.
class SimManagerImpl
{
public:
    SimManagerImpl()
    {
        processes_.setPendingReserve(16);
        backgroundActors_.setPendingReserve(24);
        deadActors_.setPendingReserve(24);
        variableHolders_.setPendingReserve(16);
        // The built-in conditions and actions are registered here, before a saved conditions
        // manager that refers to them can be read.
        Persistence& persistence = Persistence::instance();
        persistence.registerClass<SimAnyAllCondition>();
        persistence.registerClass<SimEnableActionAction>();
        persistence.registerClass<SimMetaVariableCondition>();
        persistence.registerClass<SimModifyMetaVariableAction>();
        persistence.registerClass<SimNotCondition>();
        persistence.registerClass<SimTimerCondition>();
        persistence.registerClass<SimTrueCondition>();
        persistence.registerClass<SimAssignStringToVariableAction>();
    }

    SimManagerImpl(const SimManagerImpl&) = delete;
    SimManagerImpl& operator=(const SimManagerImpl&) = delete;

    // Uses the same figures as the constructor and is called after a read; change both together.
    void resetReserves()
    {
        backgroundActors_.setPendingReserve(24);
        deadActors_.setPendingReserve(24);
        variableHolders_.setPendingReserve(16);
        processes_.setPendingReserve(16);
    }

    // Once a read's pointers are set: a damaged file may list a process twice, an actor in two
    // processes, or an actor in a process other than the one its read named. Each process stays
    // once, each actor with the first process that lists it, which becomes its process, so that
    // deleting the processes deletes every listed actor once.
    static void settleProcessesAfterRead(PerIstream&, void* pContext)
    {
        auto& impl = *static_cast<SimManagerImpl*>(pContext);
        std::vector<const SimProcess*> kept;
        impl.processes_.erase(std::remove_if(impl.processes_.begin(), impl.processes_.end(),
                                             [&kept](const SimProcess* pProcess) {
                                                 // The predicate records what it has seen, through a
                                                 // reference that its copies share. For the list A,
                                                 // B, A it keeps the first two entries and drops the
                                                 // third.
                                                 if (std::find(kept.begin(), kept.end(), pProcess) != kept.end())
                                                     return true;
                                                 kept.push_back(pProcess);
                                                 return false;
                                             }),
                              impl.processes_.end());
        // One list serves the whole walk, so an actor listed by an earlier process is known when a
        // later one is settled. The order of processes_ therefore decides who keeps it.
        std::vector<const SimActor*> listed;
        for (SimProcess* pProcess : impl.processes_)
            pProcess->settleAfterRead(listed);
    }

    ctl_vector<SimProcess*> processes_;
    // An index into processes_; remove lowers it when an entry before it goes.
    std::uint32_t processCursor_ = 0;
    // Clock time at the end of the last cycle, from which the next deadline is measured.
    double lastCycleTime_ = 0.0;
    SimEventDiary diary_;
    SimTime simTime_;
    ctl_vector<SimActor*> backgroundActors_;
    // Sum of the processes' weights, by which updateProcesses divides the time.
    std::uint32_t totalWeight_ = 0;
    SimConditionsManager* pConditionsManager_ = nullptr;
    ctl_vector<SimActor*> deadActors_;
    bool cleared_ = true;
    // Not part of the saved form.
    ctl_pvector<SimVariableHolder> variableHolders_;
};

namespace
{
SimManager* gpInstance = nullptr;
} // namespace

SimManager& SimManager::instance()
{
    // Not a function-local static: the conditions manager's holder registers with the manager
    // while the manager is being made.
    if (!gpInstance)
    {
        // The pointer is set before initialise runs, so that the nested call to instance finds
        // this manager and does not make a second one.
        gpInstance = new SimManager;
        gpInstance->initialise();
        std::atexit(&SimManager::tearDown);
    }
    return *gpInstance;
}

SimManager::SimManager() : pImpl_(new SimManagerImpl) {}

// Leaves pImpl_ alone; tearDown deletes it beforehand.
SimManager::~SimManager() = default;

void SimManager::initialise()
{
    pImpl_->pConditionsManager_ = new SimConditionsManager;
    pImpl_->simTime_.synchronise();
}

void SimManager::tearDown()
{
    // The holders unregister while the manager goes: it stays reachable until then.
    delete gpInstance->pImpl_->pConditionsManager_;
    gpInstance->pImpl_->pConditionsManager_ = nullptr;
    SimManagerImpl* pImpl = gpInstance->pImpl_;
    // Emptied while the instance is still in place, as letting go of an event may run its
    // destructor, which may call the manager.
    pImpl->diary_.clear();
    delete pImpl;
    gpInstance->pImpl_ = nullptr;
    delete gpInstance;
    gpInstance = nullptr;
}

void SimManager::advanceTime()
{
    SimTime& clock = pImpl_->simTime_;
    if (clock.isPaused())
        return;
    clock.update();
    clock.publish();
}

void SimManager::cycle()
{
    SimManagerImpl& impl = *pImpl_;
    SimTime& clock = impl.simTime_;
    if (clock.isPaused())
    {
        // The mark follows the clock during a pause, so the first cycle afterwards measures its
        // deadline from the present.
        impl.lastCycleTime_ = clock.time();
        return;
    }
    const SimStats& stats = SimStats::instance();
    const double minComputation = stats.minComputationTime();
    const double start = physRealTime();
    const double now = clock.time();
    // The later of two limits. With a last cycle at 10.0, an interval of 0.05 and a minimum of
    // 0.01, a cycle at 10.02 has until 10.05, so actors get 0.03; one at 10.2 is late and has
    // until 10.21, so they get 0.01.
    const double deadline = std::max(impl.lastCycleTime_ + stats.targetRenderInterval(), now + minComputation);

    // By index against the current length: an update may add or queue background actors.
    for (std::size_t i = 0; i < impl.backgroundActors_.size(); ++i)
    {
        SimActor* pActor = impl.backgroundActors_[i];
        if (!pActor->isDead())
            pActor->update(deadline - now, 0);
    }
    // Queued actors are deleted after the walk and not inside it, so this step frees no actor
    // during its own update.
    deleteDeadActors();
    executeDueEvents();
    impl.pConditionsManager_->update();
    // Real time already spent in this cycle is taken off: 0.010 less 0.004 leaves 0.006. The
    // result may be negative, which updateProcesses accepts.
    updateProcesses(minComputation - (physRealTime() - start));
    impl.lastCycleTime_ = clock.time();
}

void SimManager::executeDueEvents()
{
    pImpl_->diary_.executeDueEvents(pImpl_->simTime_.time());
}

void SimManager::add(const SimDiscreteEvent::Ptr& event)
{
    pImpl_->diary_.add(event);
}

void SimManager::remove(const SimDiscreteEvent::Ptr& event)
{
    pImpl_->diary_.remove(event);
}

void SimManager::clearEvents()
{
    pImpl_->diary_.clear();
}

std::size_t SimManager::eventCount() const
{
    return pImpl_->diary_.size();
}

SimTime& SimManager::simTime()
{
    return pImpl_->simTime_;
}

void SimManager::add(SimVariableHolder* pHolder)
{
    pImpl_->variableHolders_.push_back(pHolder);
}

void SimManager::remove(SimVariableHolder* pHolder)
{
    ctl_pvector<SimVariableHolder>& holders = pImpl_->variableHolders_;
    const auto it = std::find(holders.begin(), holders.end(), pHolder);
    // A holder that is not registered is passed over.
    if (it != holders.end())
        holders.erase(it);
}

bool SimManager::isVariableDefined(const string& name) const
{
    for (const SimVariableHolder* pHolder : pImpl_->variableHolders_)
        if (pHolder->contains(name))
            return true;
    return false;
}

// The loop does not stop at a match, so when two holders contain the name, the one registered
// later wins. Null when none does.
SimMetaVariable* SimManager::variable(const string& name) const
{
    SimMetaVariable* pVariable = nullptr;
    for (const SimVariableHolder* pHolder : pImpl_->variableHolders_)
        if (pHolder->contains(name))
            pVariable = pHolder->variable(name);
    return pVariable;
}

void SimManager::addAction(SimAction* pAction)
{
    pImpl_->pConditionsManager_->add(pAction);
}

void SimManager::enableAction(const string& name)
{
    pImpl_->pConditionsManager_->enableAction(name);
}

void SimManager::disableAction(const string& name)
{
    pImpl_->pConditionsManager_->disableAction(name);
}

SimConditionsManager* SimManager::pConditionsManager()
{
    return pImpl_->pConditionsManager_;
}

// Deletes the processes and empties the conditions manager. Waiting events, background actors and
// the clock are not touched here; clearEvents empties the diary.
void SimManager::deleteAll()
{
    SimManagerImpl& impl = *pImpl_;
    // The queued actors belong to the processes that go now.
    impl.deadActors_.clear();
    while (!impl.processes_.empty())
    {
        SimProcess* pProcess = impl.processes_.front();
        // Deleting a process may take it out of the list through remove. The length tells whether
        // that happened; if not, the entry is erased here, so the loop moves on either way and
        // skips no process.
        const std::size_t before = impl.processes_.size();
        delete pProcess;
        if (impl.processes_.size() == before)
            impl.processes_.erase(impl.processes_.begin());
    }
    // Deleting the processes may have queued actors again, and those pointers must not reach
    // deleteDeadActors.
    impl.deadActors_.clear();
    impl.cleared_ = true;
    impl.pConditionsManager_->clear();
}

void SimManager::add(SimProcess* pProcess)
{
    SimManagerImpl& impl = *pImpl_;
    impl.processes_.push_back(pProcess);
    // Counted afresh over the whole list, so weights that have changed since the last addition are
    // taken in.
    impl.totalWeight_ = 0;
    for (const SimProcess* pEach : impl.processes_)
        impl.totalWeight_ += pEach->weight();
    impl.cleared_ = false;
}

void SimManager::remove(SimProcess* pProcess)
{
    SimManagerImpl& impl = *pImpl_;
    ctl_vector<SimProcess*>& processes = impl.processes_;
    const auto it = std::find(processes.begin(), processes.end(), pProcess);
    const auto position = static_cast<std::uint32_t>(it - processes.begin());
    if (it != processes.end())
        processes.erase(it);
    // Keeps the cursor on the same process: with the cursor at 3, removing entry 1 moves it to 2,
    // while removing entry 3 leaves it at 3, on the entry that follows. For an unknown process the
    // position equals the length, so a cursor within the list stays.
    if (impl.processCursor_ > position)
        --impl.processCursor_;
}

std::size_t SimManager::processCount() const
{
    return pImpl_->processes_.size();
}

void SimManager::addBackgroundActor(SimActor* pActor)
{
    pImpl_->backgroundActors_.push_back(pActor);
}

void SimManager::removeBackgroundActor(SimActor* pActor)
{
    ctl_vector<SimActor*>& actors = pImpl_->backgroundActors_;
    const auto it = std::find(actors.begin(), actors.end(), pActor);
    if (it != actors.end())
        actors.erase(it);
}

// The actor stays alive until deleteDeadActors runs.
void SimManager::addDeadActor(SimActor* pActor)
{
    pImpl_->deadActors_.push_back(pActor);
}

void SimManager::deleteDeadActors()
{
    ctl_vector<SimActor*>& dead = pImpl_->deadActors_;
    while (!dead.empty())
    {
        SimActor* pActor = dead.back();
        // Taken off the queue before any of its code runs, since beforeDelete or an observer may
        // queue further actors; the loop goes on until those are gone too.
        dead.pop_back();
        // An actor queued twice (a damaged saved game) is deleted once.
        dead.erase(std::remove(dead.begin(), dead.end(), pActor), dead.end());
        pActor->beforeDelete();
        // Observers are told while the actor is still whole.
        pActor->notifyObservers(0);
        delete pActor;
    }
}

// Divides the spare time by weight, working out each share from what is really left. With 0.012 to
// spare and weights 1 and 2, the first process gets 0.004; if it takes 0.001, the second gets the
// whole remaining 0.011.
void SimManager::updateProcesses(double spare)
{
    SimManagerImpl& impl = *pImpl_;
    const SimStats& stats = SimStats::instance();
    const double start = physRealTime();
    // Processes with the least computation time go first, and what they leave unused passes to
    // those after them.
    std::sort(impl.processes_.begin(), impl.processes_.end(),
              [](const SimProcess* a, const SimProcess* b) { return a->computationTime() < b->computationTime(); });
    float remainingWeight = static_cast<float>(impl.totalWeight_);
    // A process that an update deletes is skipped; one that it makes waits for the next cycle.
    const ctl_vector<SimProcess*> snapshot = impl.processes_;
    for (SimProcess* pProcess : snapshot)
    {
        if (std::find(impl.processes_.begin(), impl.processes_.end(), pProcess) == impl.processes_.end())
            continue;
        const double left = spare - (physRealTime() - start);
        // Read before the update, which may delete the process; the subtraction below needs the
        // value.
        const double weight = pProcess->weight();
        const double share = remainingWeight > 0.0f ? weight * left / remainingWeight : left;
        // The lower bound gives a process some time even when the spare time is used up or
        // negative.
        pProcess->update(std::max(share, stats.minProcessUpdateTime()));
        deleteDeadActors();
        remainingWeight -= static_cast<float>(weight);
    }
}

void perWrite(PerOstream& out, const SimManager& manager)
{
    const SimManagerImpl& impl = *manager.pImpl_;
    Persistence& persistence = Persistence::instance();
    // Raw mode covers the version word alone and is switched off before the other fields.
    persistence.setRawMode(out, true);
    writeSimVersion(out);
    persistence.setRawMode(out, false);
    // perRead takes the fields in exactly this order, so a change here needs the same change
    // there.
    out << impl.deadActors_ << impl.diary_ << impl.lastCycleTime_ << impl.processCursor_
        << static_cast<const SimConditionsManager*>(impl.pConditionsManager_) << impl.processes_ << impl.cleared_
        << impl.simTime_ << impl.totalWeight_ << impl.backgroundActors_;
}

void perRead(PerIstream& in, SimManager& manager)
{
    // What the kernel reads is its own, read whole or not: no sweep of a failed read frees it.
    const SimActor::ReadLog kept;
    SimManagerImpl& impl = *manager.pImpl_;
    // The old conditions manager goes before the read, and the null pointer lets the check below
    // see whether the read supplied a new one.
    delete impl.pConditionsManager_;
    impl.pConditionsManager_ = nullptr;
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    std::uint32_t version = 0;
    perReadRaw(in, version);
    persistence.setRawMode(in, false);
    in >> impl.deadActors_ >> impl.diary_ >> impl.lastCycleTime_ >> impl.processCursor_ >>
        impl.pConditionsManager_ >> impl.processes_ >> impl.cleared_ >> impl.simTime_ >> impl.totalWeight_ >>
        impl.backgroundActors_;
    // A damaged file leaves no entry without its object, and always a conditions manager.
    for (ctl_vector<SimActor*>* pList : {&impl.deadActors_, &impl.backgroundActors_})
        pList->erase(std::remove(pList->begin(), pList->end(), nullptr), pList->end());
    // Null entries must go, because updateProcesses and the settling step use each pointer without
    // a test.
    impl.processes_.erase(std::remove(impl.processes_.begin(), impl.processes_.end(), nullptr),
                          impl.processes_.end());
    if (!impl.pConditionsManager_)
        impl.pConditionsManager_ = new SimConditionsManager;
    impl.resetReserves();
    persistence.atItemEnd(in, &SimManagerImpl::settleProcessesAfterRead, &impl);
}

std::ostream& operator<<(std::ostream& out, const SimManager& manager)
{
    out << "SimManager last cycle " << manager.pImpl_->lastCycleTime_ << '\n'
        << manager.pImpl_->simTime_ << manager.pImpl_->diary_;
    // The pointer is null for a while during a read and during tearDown.
    if (manager.pImpl_->pConditionsManager_)
        out << *manager.pImpl_->pConditionsManager_;
    return out;
}
