#pragma once
// VLLogProcess: a race's simulation process, in which the race's controller and actors are
// updated, tagged with the race number. Registered with the simulation manager while it exists;
// the manager deletes it, with its actors, when the battle is torn down.
//
// Saved under "VLLogProcess": the SimProcess part, then a pointer to its "VLLogProcessImpl", which
// holds the race number as 4 raw bytes.

#include "simulation/process.hpp"

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogProcessImpl
{
public:
    explicit VLLogProcessImpl(std::int32_t race) : race_(race) {}
    VLLogProcessImpl() = default;

    std::int32_t race() const { return race_; }

    static const char* perClassName() { return "VLLogProcessImpl"; }
    friend void perWrite(PerOstream& out, const VLLogProcessImpl& impl);
    friend void perRead(PerIstream& in, VLLogProcessImpl& impl);
    friend std::ostream& operator<<(std::ostream& out, const VLLogProcessImpl& impl);

private:
    std::int32_t race_ = 0;
};

class VLLogProcess : public SimProcess
{
public:
    using PerBase = SimProcess;

    explicit VLLogProcess(std::int32_t race);
    // The implementation comes from reading.
    explicit VLLogProcess(PerConstructor);
    ~VLLogProcess() override;

    std::int32_t race() const { return pImpl_->race(); }

    static const char* perClassName() { return "VLLogProcess"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogProcess& process);
    friend void perRead(PerIstream& in, VLLogProcess& process);
    friend std::ostream& operator<<(std::ostream& out, const VLLogProcess& process);

private:
    VLLogProcessImpl* pImpl_;
};
