#pragma once
// The timed steps of a spell's delivery: simulation events that hold the spell through a counted
// pointer until they are due (simulation time now plus the data's delay), then run the next step
// of the chain (spelldelivery.cpp). Each is handed to the simulation manager by its schedule
// function, which answers it only for looking at.
//
// The two victim events observe their victim: one that goes away (event 0) leaves the event
// nothing to do. Saved games keep no pending step: a read event holds no spell or victim and does
// nothing when due. The actor's detonation, the delivery and the location's detonation save the
// event's time (the SimDiscreteEvent part) under their class names; the corpse's detonation and
// the impact save nothing, so they read back due at 0.0.

#include "game/logic/spells/ispellctdptr.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/discreteevent.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>

class Persistence;
class VLLogActor;
class VLLogCorpse;

class VLLogIActorTargetedSpellDetonationDelay : public SimDiscreteEvent, public W4dObserver
{
public:
    using PerBase = SimDiscreteEvent;

    static VLLogIActorTargetedSpellDetonationDelay* schedule(double delay, const VLLogISpellCtdPtr& spell,
                                                             VLLogActor* pVictim);
    VLLogIActorTargetedSpellDetonationDelay(const double& time, const VLLogISpellCtdPtr& spell, VLLogActor* pVictim);
    explicit VLLogIActorTargetedSpellDetonationDelay(PerConstructor);
    ~VLLogIActorTargetedSpellDetonationDelay() override;

    // detonateOnActor while the victim is known.
    void execute() override;
    void print(std::ostream& out) const override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    VLLogActor* victim() const { return pVictim_; }

    static const char* perClassName() { return "VLLogIActorTargetedSpellDetonationDelay"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIActorTargetedSpellDetonationDelay& event);
    friend void perRead(PerIstream& in, VLLogIActorTargetedSpellDetonationDelay& event);

private:
    VLLogISpellCtdPtr spell_;
    VLLogActor* pVictim_ = nullptr;
};

class VLLogICorpseTargetedSpellDetonationDelay : public SimDiscreteEvent, public W4dObserver
{
public:
    using PerBase = SimDiscreteEvent;

    static VLLogICorpseTargetedSpellDetonationDelay* schedule(double delay, const VLLogISpellCtdPtr& spell,
                                                              VLLogCorpse* pCorpse);
    VLLogICorpseTargetedSpellDetonationDelay(const double& time, const VLLogISpellCtdPtr& spell,
                                             VLLogCorpse* pCorpse);
    explicit VLLogICorpseTargetedSpellDetonationDelay(PerConstructor);
    ~VLLogICorpseTargetedSpellDetonationDelay() override;

    // detonateOnCorpse while the corpse is known.
    void execute() override;
    void print(std::ostream& out) const override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    VLLogCorpse* corpse() const { return pCorpse_; }

    static const char* perClassName() { return "VLLogICorpseTargetedSpellDetonationDelay"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const VLLogICorpseTargetedSpellDetonationDelay&) {}
    friend void perRead(PerIstream&, VLLogICorpseTargetedSpellDetonationDelay&) {}

private:
    VLLogISpellCtdPtr spell_;
    VLLogCorpse* pCorpse_ = nullptr;
};

class VLLogISpellDeliveryDelay : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    static VLLogISpellDeliveryDelay* schedule(double delay, const VLLogISpellCtdPtr& spell, const MexPoint2d& point);
    VLLogISpellDeliveryDelay(const double& time, const VLLogISpellCtdPtr& spell, const MexPoint2d& point);
    explicit VLLogISpellDeliveryDelay(PerConstructor);

    // Unless inert: deliverAt.
    void execute() override;
    void print(std::ostream& out) const override;
    bool isInert() const { return inert_; }

    static const char* perClassName() { return "VLLogISpellDeliveryDelay"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogISpellDeliveryDelay& event);
    friend void perRead(PerIstream& in, VLLogISpellDeliveryDelay& event);

private:
    VLLogISpellCtdPtr spell_;
    MexPoint2d point_;
    bool inert_ = true;
};

class VLLogISpellImpactDelay : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    static VLLogISpellImpactDelay* schedule(double delay, const VLLogISpellCtdPtr& spell, const MexPoint3d& point);
    VLLogISpellImpactDelay(const double& time, const VLLogISpellCtdPtr& spell, const MexPoint3d& point);
    explicit VLLogISpellImpactDelay(PerConstructor);

    // Unless inert: impactAt.
    void execute() override;
    void print(std::ostream& out) const override;
    bool isInert() const { return inert_; }

    static const char* perClassName() { return "VLLogISpellImpactDelay"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const VLLogISpellImpactDelay&) {}
    friend void perRead(PerIstream&, VLLogISpellImpactDelay&) {}

private:
    VLLogISpellCtdPtr spell_;
    MexPoint3d point_;
    bool inert_ = true;
};

class VLLogILocationTargetedSpellDetonationDelay : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    static VLLogILocationTargetedSpellDetonationDelay* schedule(double delay, const VLLogISpellCtdPtr& spell,
                                                                const MexPoint3d& point);
    VLLogILocationTargetedSpellDetonationDelay(const double& time, const VLLogISpellCtdPtr& spell,
                                               const MexPoint3d& point);
    explicit VLLogILocationTargetedSpellDetonationDelay(PerConstructor);

    // Unless inert: detonateAt.
    void execute() override;
    void print(std::ostream& out) const override;
    bool isInert() const { return inert_; }

    static const char* perClassName() { return "VLLogILocationTargetedSpellDetonationDelay"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogILocationTargetedSpellDetonationDelay& event);
    friend void perRead(PerIstream& in, VLLogILocationTargetedSpellDetonationDelay& event);

private:
    VLLogISpellCtdPtr spell_;
    MexPoint3d point_;
    bool inert_ = true;
};

// The five classes, for a program that reads or writes saved games.
void vlLogRegisterSpellEvents(Persistence& persistence);
