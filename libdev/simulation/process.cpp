/*
 * Runs a process's foreground actors in turn within a budget of real time, and hands its
 * background actors to the manager, which runs them. Actors come in through add and leave through
 * remove; in between, update walks the foreground list by a turn index, calls the actors whose
 * time has come and sets their next time from the delay they return. The manager's queue of dead
 * actors is emptied before and after that walk, not during it. A process made for loading has no
 * state until perRead, and settleAfterRead then links its actors back to it.
 */
#include "simulation/process.hpp"

#include "simulation/actor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timesources.hpp"

#include "containers/vector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <algorithm>
#include <vector>
#include <ostream>

// The state behind SimProcess, saved as one item. While advance_ is false, pCurrent_ is the actor
// to be called again before the turn moves on; remove and keepFirstEntries reset both when that
// actor is not in actors_.
class SimProcessImpl
{
public:
    SimProcessImpl() = default;
    explicit SimProcessImpl(PerConstructor) {}

    static const char* perClassName() { return "SimProcessImpl"; }
    friend void perWrite(PerOstream& out, const SimProcessImpl& impl)
    {
        // The sequence of the fields is the saved format, so perRead must take them in the same
        // order.
        out << impl.actors_ << impl.backgroundActors_ << impl.weight_ << impl.roundRobin_
            << static_cast<const SimActor*>(impl.pCurrent_) << impl.consecutiveCalls_ << impl.advance_;
        perWriteRaw(out, impl.suspended_);
        out << impl.lastComputationTime_;
    }
    friend void perRead(PerIstream& in, SimProcessImpl& impl)
    {
        in >> impl.actors_ >> impl.backgroundActors_ >> impl.weight_ >> impl.roundRobin_ >> impl.pCurrent_ >>
            impl.consecutiveCalls_ >> impl.advance_;
        perReadRaw(in, impl.suspended_);
        in >> impl.lastComputationTime_;
        Persistence::instance().atItemEnd(in, &SimProcessImpl::tidyAfterRead, &impl);
    }

    // Once the item's pointers are set (a damaged file may name an actor that comes later): a
    // damaged file may leave an entry without its actor, or list an actor twice (an actor leaves
    // its process's list once when it goes), so only the first entry of each stays.
    static void tidyAfterRead(PerIstream&, void* pContext)
    {
        std::vector<const SimActor*> listed;
        static_cast<SimProcessImpl*>(pContext)->keepFirstEntries(listed);
    }

    // Drops the entries without an actor and those of the actors already in listed, to which
    // the others are added.
    void keepFirstEntries(std::vector<const SimActor*>& listed)
    {
        // Captures listed by reference, so copies of the predicate made by remove_if share one
        // record. It also spans both lists: foreground A, null, A and background A, B become A and
        // B.
        const auto dropped = [&listed](const SimActor* pActor) {
            if (!pActor || std::find(listed.begin(), listed.end(), pActor) != listed.end())
                return true;
            listed.push_back(pActor);
            return false;
        };
        for (ctl_vector<SimActor*>* pList : {&actors_, &backgroundActors_})
        {
            pList->erase(std::remove_if(pList->begin(), pList->end(), dropped), pList->end());
            // A list left empty lets its storage go, as it is read back: it saves alike again.
            if (pList->empty() && pList->capacity() > 0)
            {
                ctl_vector<SimActor*> empty;
                empty.setPendingReserve(pList->pendingReserve());
                swap(*pList, empty);
            }
        }
        // The index must lie inside the list, or be 0 when the list is empty.
        if (roundRobin_ >= actors_.size())
            roundRobin_ = 0;
        if (std::find(actors_.begin(), actors_.end(), pCurrent_) == actors_.end())
        {
            pCurrent_ = nullptr;
            advance_ = true;
        }
    }

    ctl_vector<SimActor*> actors_;
    ctl_vector<SimActor*> backgroundActors_;
    std::uint32_t weight_ = 1;
    // Index in actors_ of the actor whose turn comes next.
    std::uint32_t roundRobin_ = 0;
    SimActor* pCurrent_ = nullptr;
    std::int32_t consecutiveCalls_ = 0;
    bool advance_ = true;
    // When not zero, update calls no actor and only puts off those that are due.
    std::uint32_t suspended_ = 0;
    double lastComputationTime_ = 0.0;
};

SimProcess::SimProcess() : pImpl_(new SimProcessImpl)
{
    SimManager::instance().add(this);
    pImpl_->actors_.setPendingReserve(20);
    pImpl_->backgroundActors_.setPendingReserve(20);
}

// Does not register with the manager. Until perRead supplies the state, only the destructor,
// settleAfterRead and holds allow for its absence.
SimProcess::SimProcess(PerConstructor) : pImpl_(nullptr) {}

SimProcess::~SimProcess()
{
    ReadLog::forget(this);
    if (pImpl_)
    {
        // The actors go while the process is still registered and its state exists, because an
        // actor that is deleted leaves through remove.
        deleteActors(false);
        deleteActors(true);
    }
    SimManager::instance().remove(this);
    delete pImpl_;
}

void SimProcess::deleteActors(bool background)
{
    ctl_vector<SimActor*>& actors = background ? pImpl_->backgroundActors_ : pImpl_->actors_;
    while (!actors.empty())
    {
        // The last actor is taken, so if its deletion leaves the list as it was, pop_back drops
        // that same pointer and the loop still ends.
        SimActor* pActor = actors.back();
        pActor->markDead();
        pActor->beforeDelete();
        pActor->notifyObservers(0);
        const std::size_t before = actors.size();
        delete pActor;
        // An actor read from a damaged file may not know this process: it leaves the list here.
        if (actors.size() == before)
            actors.pop_back();
    }
}

void SimProcess::add(SimActor* pActor)
{
    // update walks only actors_, so a background actor gets its calls through the manager. remove
    // asks isBackground again and must get the same answer to undo both steps.
    if (pActor->isBackground())
    {
        pImpl_->backgroundActors_.push_back(pActor);
        SimManager::instance().addBackgroundActor(pActor);
    }
    else
        pImpl_->actors_.push_back(pActor);
}

void SimProcess::remove(SimActor* pActor)
{
    SimProcessImpl& impl = *pImpl_;
    if (pActor->isBackground())
    {
        SimManager::instance().removeBackgroundActor(pActor);
        const auto it = std::find(impl.backgroundActors_.begin(), impl.backgroundActors_.end(), pActor);
        if (it != impl.backgroundActors_.end())
        {
            impl.backgroundActors_.erase(it);
            return;
        }
        // A damaged file may have listed a background actor among the others: it leaves that list.
    }
    else
    {
        // And a foreground one among the background actors.
        const auto it = std::find(impl.backgroundActors_.begin(), impl.backgroundActors_.end(), pActor);
        if (it != impl.backgroundActors_.end())
        {
            impl.backgroundActors_.erase(it);
            return;
        }
    }
    ctl_vector<SimActor*>& actors = impl.actors_;
    // Equals the size of the list when the actor is not in it.
    const auto i = static_cast<std::uint32_t>(std::find(actors.begin(), actors.end(), pActor) - actors.begin());
    if (i < actors.size())
    {
        // Otherwise the next update would call an actor that has left.
        if (impl.pCurrent_ == pActor)
        {
            impl.pCurrent_ = nullptr;
            impl.advance_ = true;
        }
        if (i < impl.roundRobin_)
            --impl.roundRobin_;
        actors.erase(actors.begin() + i);
    }
    if (impl.roundRobin_ >= i && impl.roundRobin_ > 0)
        --impl.roundRobin_;
}

void SimProcess::settleAfterRead(std::vector<const SimActor*>& listed)
{
    if (!pImpl_)
        return;
    // The caller can pass one record through several processes, so an actor listed by two of them
    // stays with the one settled first. The back pointers are set after this, on the entries that
    // remain.
    pImpl_->keepFirstEntries(listed);
    for (const ctl_vector<SimActor*>* pList : {&pImpl_->actors_, &pImpl_->backgroundActors_})
        for (SimActor* pActor : *pList)
            pActor->pProcess_ = this;
}

bool SimProcess::holds(const SimActor* pActor) const
{
    if (!pImpl_)
        return false;
    for (const ctl_vector<SimActor*>* pList : {&pImpl_->actors_, &pImpl_->backgroundActors_})
        if (std::find(pList->begin(), pList->end(), pActor) != pList->end())
            return true;
    return false;
}

void SimProcess::update(const double& budget)
{
    SimProcessImpl& impl = *pImpl_;
    SimManager& manager = SimManager::instance();
    const double start = physRealTime();
    manager.deleteDeadActors();
    // Simulation time is read once, so all actors in this call are judged by the same moment; the
    // budget is measured in real time instead.
    const double now = manager.simTime().time();

    // At most as many turns as there are actors now. Actors added during the loop do not lengthen
    // it, and repeated calls of one actor use up turns of the others.
    std::size_t n = impl.actors_.size();
    bool called = false;
    bool over = false;
    while (!impl.actors_.empty())
    {
        SimActor* pActor;
        if (impl.advance_ || !impl.pCurrent_)
        {
            // The list may have shrunk since the index was set. Indices are used, not iterators,
            // because an actor's update may add to the list.
            if (impl.roundRobin_ >= impl.actors_.size())
                impl.roundRobin_ = 0;
            pActor = impl.actors_[impl.roundRobin_];
            impl.roundRobin_ = static_cast<std::uint32_t>((impl.roundRobin_ + 1) % impl.actors_.size());
            impl.consecutiveCalls_ = 0;
        }
        else
        {
            pActor = impl.pCurrent_;
            ++impl.consecutiveCalls_;
            called = true;
        }

        if (pActor->nextUpdateTime() <= now)
        {
            // A due actor that is suspended, inactive or dead is not called; unless dead, it is
            // looked at again after 0.25 of simulation time.
            double delay = 0.25;
            if (!impl.suspended_ && pActor->isActive() && !pActor->isDead())
                delay = pActor->update(budget, 0);
            // A delay of 0 asks for another call at once, which the actor gets on the next turn.
            if (delay == 0.0 && !pActor->isDead())
            {
                impl.pCurrent_ = pActor;
                impl.advance_ = false;
                // The count goes up here and again when the actor is picked through pCurrent_, so
                // it runs 1, 3, 5 over successive calls: after the third the turn passes on, and
                // one actor cannot hold the process for ever.
                if (++impl.consecutiveCalls_ > 3)
                {
                    impl.advance_ = true;
                    impl.consecutiveCalls_ = 0;
                }
            }
            else
            {
                impl.advance_ = true;
                impl.pCurrent_ = nullptr;
            }
            called = true;
            // Dead is tested again, since the actor may have died in its own update.
            if (!pActor->isDead())
                pActor->setNextUpdateTime(now + delay);
        }

        // Tested after the turn, so at least one actor is looked at even when the budget is 0. An
        // update that has begun is not cut short.
        if (physRealTime() - start > budget)
            over = true;
        if (--n == 0 || over)
            break;
    }

    if (!called)
    {
        // Reached when no actor was due, also when there are none. What is left of the budget may
        // be negative if the walk itself used it up.
        idle(budget - (physRealTime() - start));
        impl.roundRobin_ = 0;
    }
    manager.deleteDeadActors();
    // Covers the deletions and the idle call as well as the updates; the manager orders the
    // processes by this figure.
    impl.lastComputationTime_ = physRealTime() - start;
}

double SimProcess::computationTime() const
{
    return pImpl_->lastComputationTime_;
}

std::uint32_t SimProcess::weight() const
{
    return pImpl_->weight_;
}

std::size_t SimProcess::actorCount() const
{
    return pImpl_->actors_.size();
}

std::size_t SimProcess::backgroundActorCount() const
{
    return pImpl_->backgroundActors_.size();
}

void perWrite(PerOstream& out, const SimProcess& process)
{
    out << static_cast<const SimProcessImpl*>(process.pImpl_);
}

void perRead(PerIstream& in, SimProcess& process)
{
    SimProcess::ReadLog::note(&process);
    delete process.pImpl_;
    // Cleared so that a failed read does not leave the deleted state behind.
    process.pImpl_ = nullptr;
    perReadOwnedPointer(in, process.pImpl_);
    // The other methods use the state without a test, so a failed read gets an empty one.
    if (!process.pImpl_)
        process.pImpl_ = new SimProcessImpl;
}

std::ostream& operator<<(std::ostream& out, const SimProcess& process)
{
    out << process.perMostDerivedClassName() << ' ' << static_cast<const void*>(&process) << " actors "
        << process.pImpl_->actors_.size() << " background " << process.pImpl_->backgroundActors_.size()
        << " last computation " << process.pImpl_->lastComputationTime_ << '\n';
    // The entries are printed without a test for null, which relies on keepFirstEntries having
    // dropped empty ones after a read. Background actors appear only in the count.
    for (const SimActor* pActor : process.pImpl_->actors_)
        out << "  " << *pActor;
    return out;
}
