#pragma once

// SimReadSweep: a read of a simulation actor through a pointer that fails frees what it made. When
// the pointer that opens an item brings an actor and no reader keeps its own log of the actors read
// (SimActor::ReadLog: the saved game's logic part and the kernel's read keep theirs and free what a
// failed read made themselves), the actor's read starts a sweep of the item: its actors and
// processes are noted, and when the item failed, the client's links step (the layers above) runs
// first of the item's end steps (what links the actors read to one another is let go, before any
// object read goes); once the other end steps have run, the caller's pointer is set null, each
// actor stays with the first process read that lists it (one that none lists joins the sweep's
// own), an actor whose entity shows another lets go of it, the holdings step runs (what the actors
// hold lets go of them), every actor goes, in the order read, then every process, and last the
// client's after step runs (what the actors were members of goes).

#include "containers/vector.hpp"

class PerIstream;
class SimActor;

class SimReadSweep
{
public:
    // What the layers above do in a sweep (one at a time). The actors given are those read that
    // still exist; a step may delete some of them (they leave the list).
    class Client
    {
    public:
        virtual ~Client() = default;
        // The item's first actor is being read.
        virtual void sweepBegins() = 0;
        // The failed item's first end step: what links the actors read to one another is let go.
        virtual void letGoOfLinks(const ctl_vector<SimActor*>& actors) = 0;
        // Before any actor goes: what the actors hold lets go of them.
        virtual void letGoOfHoldings(const ctl_vector<SimActor*>& actors) = 0;
        // After the actors and processes went: what they were members of goes.
        virtual void afterActors() = 0;
    };
    // Not owned; a later call replaces it.
    static void setClient(Client* pClient);

    // From the read of an actor's simulation part: starts the item's sweep when it is due.
    static void actorRead(PerIstream& in, const SimActor& actor);
};
