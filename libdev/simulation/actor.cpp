/*
 * Ties an actor to the process that calls it, saves and loads it, and cleans up when an item being
 * read fails. Constructors and changeProcess add the actor to a process and the destructor takes
 * it out. During a read, the actor that is the item's own object starts a sweep, whose two logs
 * gather the actors and processes read after it. Two steps registered for the item's end then run:
 * on failure the first breaks links and the second deletes the logged objects, and in either case
 * the second ends the sweep.
 */
#include "simulation/actor.hpp"

#include "simulation/manager.hpp"
#include "simulation/process.hpp"
#include "simulation/readsweep.hpp"

#include "persistence/persistence.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

SimActor::SimActor(SimProcess* pProcess) : pProcess_(pProcess)
{
    pProcess_->add(this);
}

SimActor::SimActor(SimProcess* pProcess, W4dEntity* pEntity) : W4dSubject(pEntity), pProcess_(pProcess)
{
    pProcess_->add(this);
}

SimActor::SimActor(SimProcess* pProcess, W4dEntity* pEntity, int)
    : W4dSubject(pEntity), pProcess_(pProcess), background_(true)
{
    pProcess_->add(this);
}

SimActor::SimActor(PerConstructor) : W4dSubject(PerConstructor{}) {}

SimActor::~SimActor()
{
    // The sweep below deletes the front of its log until the log is empty, so a destroyed actor
    // must leave the log here or that loop would meet its pointer again.
    ReadLog::forget(this);
    if (pProcess_)
        pProcess_->remove(this);
}

bool SimActor::beNotified(W4dSubject*, std::int32_t, std::int32_t)
{
    return false;
}

void SimActor::changeProcess(SimProcess* pProcess)
{
    // An actor made for reading has no process until one is read or given, hence the test. The new
    // process must not be null.
    if (pProcess_)
        pProcess_->remove(this);
    pProcess_ = pProcess;
    pProcess_->add(this);
}

void SimActor::isDead(bool dead)
{
    // Only the step from alive to dead queues the actor: a second isDead(true), or one after
    // markDead(), adds nothing to the manager's queue.
    if (dead && !dead_)
        SimManager::instance().addDeadActor(this);
    dead_ = dead;
}

void perWrite(PerOstream& out, const SimActor& actor)
{
    out << static_cast<const W4dSubject&>(actor) << static_cast<const W4dObserver&>(actor) << actor.reserved_
        << actor.nextUpdateTime_ << actor.dead_ << actor.background_
        << static_cast<const SimProcess*>(actor.pProcess_) << actor.active_;
}

void perRead(PerIstream& in, SimActor& actor)
{
    // The sweep must start before the actor is noted, as its log has to be live to take the item's
    // first actor, and before the fields, which bring in the process.
    SimReadSweep::actorRead(in, actor);
    SimActor::ReadLog::note(&actor);
    in >> static_cast<W4dSubject&>(actor) >> static_cast<W4dObserver&>(actor) >> actor.reserved_ >>
        actor.nextUpdateTime_ >> actor.dead_ >> actor.background_ >> actor.pProcess_ >> actor.active_;
}

std::ostream& operator<<(std::ostream& out, const SimActor& actor)
{
    out << actor.perMostDerivedClassName() << ' ' << static_cast<const void*>(&actor) << " next update "
        << actor.nextUpdateTime_ << (actor.dead_ ? " dead" : "") << (actor.active_ ? "" : " inactive")
        << (actor.background_ ? " background" : "") << '\n';
    actor.print(out);
    return out;
}

namespace
{
SimReadSweep::Client*& client()
{
    static SimReadSweep::Client* pClient = nullptr;
    return pClient;
}

// The logs of one item's actors and processes, from its first actor's read to the item's end.
struct ItemSweep
{
    SimActor::ReadLog actors;
    SimProcess::ReadLog processes;

    // The first of the item's end steps: the links go before any object read goes.
    static void letGoOfLinks(PerIstream& in, void* pContext)
    {
        if (SimReadSweep::Client* pClient = client(); pClient && in.failed())
            pClient->letGoOfLinks(static_cast<ItemSweep*>(pContext)->actors.objects());
    }

    // The last of them.
    static void atItemEnd(PerIstream& in, void* pContext)
    {
        // Takes back the sweep that actorRead allocated, so both logs end with this step whether
        // or not the read failed.
        std::unique_ptr<ItemSweep> sweep(static_cast<ItemSweep*>(pContext));
        if (in.failed())
            sweep->discard(in);
    }

    void discard(PerIstream& in)
    {
        // The item's own object is among the actors deleted below, so the item pointer is cleared
        // first.
        Persistence::instance().clearItemPointer(in);
        std::vector<const SimActor*> listed;
        for (SimProcess* pProcess : processes.objects())
            pProcess->settleAfterRead(listed);
        // Gives actors that no process listed somewhere to belong; as a local of the whole
        // function it still exists when their destructors leave it.
        SimProcess strays;
        for (SimActor* pActor : actors.objects())
            if (std::find(listed.begin(), listed.end(), pActor) == listed.end())
                pActor->changeProcess(&strays);
        // An entity shows one subject, which deletes it: another actor that a damaged form gave
        // it lets go of it.
        for (SimActor* pActor : actors.objects())
            if (pActor->hasEntity() && pActor->pEntity()->pSubject() != pActor)
                pActor->entity(nullptr);
        if (SimReadSweep::Client* pClient = client())
            pClient->letGoOfHoldings(actors.objects());
        // In the order read, as a caller deletes the actor it asked for before its process; each
        // goes as its process would delete it.
        while (!actors.objects().empty())
        {
            SimActor* pActor = actors.objects().front();
            // Not isDead(true), which would queue with the manager a pointer that is deleted three
            // lines on.
            pActor->markDead();
            pActor->beforeDelete();
            pActor->notifyObservers(0);
            delete pActor;
        }
        // Processes go after the actors, because each actor's destructor still calls remove on its
        // process.
        while (!processes.objects().empty())
            delete processes.objects().back();
        if (SimReadSweep::Client* pClient = client())
            pClient->afterActors();
    }
};
} // namespace

void SimReadSweep::setClient(Client* pClient)
{
    client() = pClient;
}

void SimReadSweep::actorRead(PerIstream& in, const SimActor& actor)
{
    Persistence& persistence = Persistence::instance();
    // With a log already live, the actor joins the sweep in progress. The most derived address is
    // compared, since a base part of an object can lie at another address than the whole.
    if (SimActor::ReadLog::isLive() || persistence.itemPointerObject(in) != actor.perMostDerivedAddress())
        return;
    auto* pSweep = new ItemSweep;
    if (Client* pClient = client())
        pClient->sweepBegins();
    // Both steps share one sweep and the second deletes it, so the step that only uses it has to
    // run first.
    persistence.atItemEnd(in, &ItemSweep::letGoOfLinks, pSweep);
    persistence.atItemEndLast(in, &ItemSweep::atItemEnd, pSweep);
}
