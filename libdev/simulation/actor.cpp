#include "simulation/actor.hpp"

#include "simulation/manager.hpp"
#include "simulation/process.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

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
    if (pProcess_)
        pProcess_->remove(this);
}

bool SimActor::beNotified(W4dSubject*, std::int32_t, std::int32_t)
{
    return false;
}

void SimActor::changeProcess(SimProcess* pProcess)
{
    if (pProcess_)
        pProcess_->remove(this);
    pProcess_ = pProcess;
    pProcess_->add(this);
}

void SimActor::isDead(bool dead)
{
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
