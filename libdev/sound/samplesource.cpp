/*
 * Makes playing copies of one sound and keeps count of them. createInstance checks the limit, asks
 * the table's device for a sample, wraps it and counts it; releaseInstance deletes the copy and
 * lowers the count. Volume, pan and distances are not set on creation but by a separate call to
 * applySettings.
 */
#include "sound/samplesource.hpp"

#include "sound/device.hpp"
#include "sound/sample.hpp"
#include "sound/sampleinstance.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundtable.hpp"

#include "base/debugprint.hpp"

#include <ostream>

namespace
{
// One switch for the whole program, off at the start.
bool& fakePointFallback()
{
    static bool on = false;
    return on;
}
} // namespace

bool sndFakePointFallback()
{
    return fakePointFallback();
}

// Takes effect at the next createInstance; existing instances stay as they are.
void setSndFakePointFallback(bool on)
{
    fakePointFallback() = on;
}

SndSampleSource::SndSampleSource(SndSoundData* pData, bool streamed, int quantity, SndSoundTable& table,
                                 bool positional)
    : pData_(pData), streamed_(streamed), quantity_(quantity), table_(table), positional_(positional)
{
}

SndSampleSource::~SndSampleSource() = default;

// Null is ignored. Pass each instance once, and to the source that made it, or the count no longer
// matches the live copies.
void SndSampleSource::releaseInstance(SndSampleInstance* pInstance)
{
    if (!pInstance)
        return;
    delete pInstance;
    --count_;
}

// A failed creation passes through as null and uses up none of the quantity.
SndSampleInstance* SndSampleSource::counted(SndSampleInstance* pInstance)
{
    if (pInstance)
        ++count_;
    return pInstance;
}

std::ostream& operator<<(std::ostream& out, const SndSampleSource& source)
{
    baseWriteDebugStart(out, "SndSampleSource", &source);
    out << " file " << source.data().path() << (source.streamed_ ? " streamed" : " loaded") << " quantity "
        << source.quantity_ << " count " << source.count_;
    source.print(out);
    out << std::endl;
    baseWriteDebugEnd(out, "SndSampleSource", &source);
    return out;
}

SndSampleSource2d::SndSampleSource2d(SndSoundData* pData, bool streamed, int quantity, SndSoundTable& table,
                                     float volume, float pan)
    : SndSampleSource(pData, streamed, quantity, table, false), volume_(volume), pan_(pan)
{
}

void SndSampleSource2d::applySettings(SndSampleInstance& instance) const
{
    instance.sample().setVolume(volume_);
    instance.sample().setPan(pan_);
}

SndSampleInstance* SndSampleSource2d::createInstance()
{
    // Checked before the device is asked, so that no voice is taken for a copy over the limit.
    if (limitReached())
        return nullptr;
    SndDevice& device = table().device();
    SndSample* pSample = isStreamed() ? device.createStream(data()) : device.createSample(data());
    return counted(pSample ? new SndSampleInstance(pSample, SndSampleInstance::PLAIN) : nullptr);
}

void SndSampleSource2d::print(std::ostream& out) const
{
    out << " stereo volume " << volume_ << " pan " << pan_;
}

SndSampleSource3d::SndSampleSource3d(SndSoundData* pData, bool streamed, int quantity, SndSoundTable& table,
                                     float minDistance, float maxDistance, SndSpatialType spatialType)
    : SndSampleSource(pData, streamed, quantity, table, true),
      minDistance_(minDistance),
      maxDistance_(maxDistance),
      spatialType_(spatialType)
{
}

// Each call sends both distances to a 3D voice, so the pair is complete after the second.
void SndSampleSource3d::applySettings(SndSampleInstance& instance) const
{
    instance.sample().setMinDistance(minDistance_);
    instance.sample().setMaxDistance(maxDistance_);
}

// Null when the limit is reached or the device has no sample to give.
SndSampleInstance* SndSampleSource3d::createInstance()
{
    if (limitReached())
        return nullptr;
    SndDevice& device = table().device();
    auto create = [&](SndSpatialType type) {
        return isStreamed() ? device.create3DStream(data(), type) : device.create3DSample(data(), type);
    };
    SndSample* pSample = create(spatialType_);
    // When no 3D voice is to be had, a loaded sound can still play on a plain voice with computed
    // volume and pan. For a streamed one the retry asks for the same thing again, as
    // create3DStream already turns POINT into FAKE_POINT.
    if (!pSample && spatialType_ == POINT && sndFakePointFallback())
        pSample = create(FAKE_POINT);
    return counted(pSample ? new SndSampleInstance(pSample, SndSampleInstance::POSITIONAL) : nullptr);
}

void SndSampleSource3d::print(std::ostream& out) const
{
    out << " " << spatialType_ << " distances " << minDistance_ << " " << maxDistance_;
}
