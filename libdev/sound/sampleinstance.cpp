/*
 * Ties a sample to its kind, plain or positional, and prints both for debugging.
 */
#include "sound/sampleinstance.hpp"

#include "sound/sample.hpp"

#include "base/debugprint.hpp"

#include <ostream>

// Takes ownership of the sample, which must not be null because sample() dereferences it.
SndSampleInstance::SndSampleInstance(SndSample* pSample, Kind kind) : pSample_(pSample), kind_(kind) {}

// Defined here, where SndSample is a complete type that can be deleted.
SndSampleInstance::~SndSampleInstance() = default;

std::ostream& operator<<(std::ostream& out, const SndSampleInstance& instance)
{
    baseWriteDebugStart(out, "SndSampleInstance", &instance);
    out << " kind " << (instance.kind_ == SndSampleInstance::PLAIN ? "plain" : "positional") << std::endl;
    out << *instance.pSample_;
    baseWriteDebugEnd(out, "SndSampleInstance", &instance);
    return out;
}
