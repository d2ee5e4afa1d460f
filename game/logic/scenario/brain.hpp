#pragma once
// VLLogBrain: the thinking of a whole race, run by the race's controller when it holds one; it
// answers the seconds until its next call. No brain of the game exists: every controller runs
// without one. Abstract: written under "VLLogBrain" as a polymorphic pointer, never created by
// reading under that name. Its body, VLLogBrainImpl, has no fields.

#include "persistence/persistence.hpp"

#include <iosfwd>

class VLLogBrainImpl
{
public:
    VLLogBrainImpl() = default;

    static const char* perClassName() { return "VLLogBrainImpl"; }
    friend void perWrite(PerOstream&, const VLLogBrainImpl&) {}
    friend void perRead(PerIstream&, VLLogBrainImpl&) {}
    friend std::ostream& operator<<(std::ostream& out, const VLLogBrainImpl& impl);
};

class VLLogBrain
{
public:
    VLLogBrain();
    // The body comes from reading.
    explicit VLLogBrain(PerConstructor);
    virtual ~VLLogBrain() = 0;
    VLLogBrain(const VLLogBrain&) = delete;
    VLLogBrain& operator=(const VLLogBrain&) = delete;

    // The controller's budget; the seconds until the next call.
    virtual double update(const double& maxCPUTime) = 0;
    // Written after the controller's own line; nothing here.
    virtual void print(std::ostream& out) const;

    static const char* perClassName() { return "VLLogBrain"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const VLLogBrain& brain);
    friend void perRead(PerIstream& in, VLLogBrain& brain);

private:
    VLLogBrainImpl* pImpl_;
};
