#pragma once
// VLLogImmobileBehaviour: what an immobile actor does on its own (an emplacement firing, a
// building casting spells, pacifism), run from the actor's update and owned by the actor; and
// VLLogImmobileBehaviourData, the table entry that makes a behaviour for an actor. Concrete
// behaviours and their data come with their own classes.

class VLLogImmobileActor;

#include "persistence/persistence.hpp"

#include <cstdint>

class VLLogImmobileBehaviour
{
public:
    VLLogImmobileBehaviour() = default;
    explicit VLLogImmobileBehaviour(PerConstructor) {}
    virtual ~VLLogImmobileBehaviour() = default;
    VLLogImmobileBehaviour(const VLLogImmobileBehaviour&) = delete;
    VLLogImmobileBehaviour& operator=(const VLLogImmobileBehaviour&) = delete;

    // Seconds until the behaviour wants its next update.
    virtual double update(const double& maxCPUTime, std::uint32_t flag) = 0;
    // Whether the actor may play its idle animations.
    virtual bool isReady() const { return true; }
    virtual void setTargetById(std::uint32_t worldId) = 0;
    virtual void clearTarget() = 0;
    virtual const char* className() const { return "VLLogImmobileBehaviour"; }
    // The actor rejoined the world after a load.
    virtual void restoreAfterLoad() = 0;

    // Saved through a pointer under the concrete class's name; the base writes nothing.
    static const char* perClassName() { return "VLLogImmobileBehaviour"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream&, const VLLogImmobileBehaviour&) {}
    friend void perRead(PerIstream&, VLLogImmobileBehaviour&) {}
};

class VLLogImmobileBehaviourData
{
public:
    VLLogImmobileBehaviourData() = default;
    virtual ~VLLogImmobileBehaviourData() = default;
    VLLogImmobileBehaviourData(const VLLogImmobileBehaviourData&) = delete;
    VLLogImmobileBehaviourData& operator=(const VLLogImmobileBehaviourData&) = delete;

    // A new behaviour for the actor; the caller owns it.
    virtual VLLogImmobileBehaviour* create(VLLogImmobileActor& actor) const = 0;
};
