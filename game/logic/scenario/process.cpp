/*
 * Saves, loads and prints a race's process: the SimProcess part comes first, then the owned
 * implementation that holds the race number. A process constructed for reading has no
 * implementation yet, so race() may be called only once perRead has run.
 */
#include "game/logic/scenario/process.hpp"

#include "game/logic/services/persistence.hpp"

#include <ostream>

void perWrite(PerOstream& out, const VLLogProcessImpl& impl)
{
    perWriteRaw(out, impl.race_);
}

void perRead(PerIstream& in, VLLogProcessImpl& impl)
{
    perReadRaw(in, impl.race_);
    // Both 0 and 8 are accepted; any other number fails the read.
    if (!in.failed() && (impl.race_ < 0 || impl.race_ > 8))
        in.fail("VLLogProcessImpl: race number out of range");
}

std::ostream& operator<<(std::ostream& out, const VLLogProcessImpl& impl)
{
    const void* pAddress = &impl;
    return out << "VLLogProcessImpl " << pAddress << " start\n"
               << "VLLogProcessImpl " << pAddress << " end\n";
}

VLLogProcess::VLLogProcess(std::int32_t race) : pImpl_(new VLLogProcessImpl(race)) {}

VLLogProcess::VLLogProcess(PerConstructor) : SimProcess(PerConstructor{}), pImpl_(nullptr) {}

VLLogProcess::~VLLogProcess()
{
    delete pImpl_;
}

void perWrite(PerOstream& out, const VLLogProcess& process)
{
    out << static_cast<const SimProcess&>(process) << static_cast<const VLLogProcessImpl*>(process.pImpl_);
}

void perRead(PerIstream& in, VLLogProcess& process)
{
    in >> static_cast<SimProcess&>(process);
    perReadOwnedPointer(in, process.pImpl_);
    // A null pointer in the file yields an implementation for race 0, because race() dereferences
    // pImpl_ without a test.
    if (!process.pImpl_)
        process.pImpl_ = new VLLogProcessImpl(0);
    // Registered last, when pImpl_ is sure to be set.
    VLLogPersistence::instance().registerProcess(&process);
}

std::ostream& operator<<(std::ostream& out, const VLLogProcess& process)
{
    const void* pAddress = &process;
    const void* pImpl = process.pImpl_;
    return out << "VLLogProcess " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogProcess " << pAddress << " end\n";
}
