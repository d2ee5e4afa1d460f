/*
 * Plays one sound through either a voice or a stream; exactly one of the two pointers is set by
 * the device, and most methods branch on it. SAMPLE_3D voices are positioned by byte offset and
 * placed in space by the output. Other positional samples store their position and distances until
 * updateFakeSpatial turns them, with the listener's pose, into a volume and perhaps a pan. That
 * method has to be called again after the sample or the listener moves, since nothing here calls
 * it.
 */
#include "sound/sample.hpp"

#include "sound/device.hpp"
#include "sound/impl/sampleimpl.hpp"
#include "sound/listener.hpp"

#include "base/debugprint.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace au = platform::audio;

namespace
{
// Drops the fraction, so 1 gives 127 and 0.5 gives 63; the range is left to the caller.
int toOutputVolume(float volume)
{
    return static_cast<int>(volume * 127);
}

// Maps -1 to 0, 0 to 63 (from 63.5) and 1 to 127.
int toOutputPan(float pan)
{
    return static_cast<int>((pan + 1) * 0.5f * 127);
}
} // namespace

SndSample::SndSample(std::unique_ptr<SndSampleImpl> pImpl) : pImpl_(std::move(pImpl)) {}

// The body runs before the members are destroyed, so the device drops its pointer while the voice
// still exists. The device must therefore still be alive here.
SndSample::~SndSample()
{
    if (pImpl_->kind_ == SAMPLE_3D && pImpl_->pDevice_)
        pImpl_->pDevice_->forget3DVoice(pImpl_->pVoice_.get());
}

SndSampleKind SndSample::kind() const
{
    return pImpl_->kind_;
}

bool SndSample::isPositional() const
{
    return pImpl_->positional_;
}

const SndSoundData& SndSample::data() const
{
    return *pImpl_->pData_;
}

// Sets the loop count first, so that it holds when playback starts. No position is set, so a
// stopped sound starts where stop or setPosition left it.
void SndSample::play(int loopCount)
{
    SndSampleImpl& s = *pImpl_;
    if (s.pStream_)
    {
        s.pStream_->setLoopCount(loopCount);
        if (s.pStream_->status() != au::statusPlaying)
            s.pStream_->pause(false);
        return;
    }
    s.pVoice_->setLoopCount(loopCount);
    if (s.pVoice_->status() != au::statusPlaying)
        s.pVoice_->resume();
}

void SndSample::playLooping()
{
    play(0);
}

void SndSample::stop()
{
    SndSampleImpl& s = *pImpl_;
    if (s.pStream_)
    {
        if (s.pStream_->status() == au::statusPlaying)
            s.pStream_->pause(true);
        s.pStream_->setMsPosition(0);
        return;
    }
    if (s.pVoice_->status() == au::statusPlaying)
        s.pVoice_->stop();
    // A 3D voice is moved by bytes, as in setPosition; the others by milliseconds.
    if (s.kind_ == SAMPLE_3D)
        s.pVoice_->setByteOffset(0);
    else
        s.pVoice_->setMsPosition(0);
}

bool SndSample::isPlaying() const
{
    const SndSampleImpl& s = *pImpl_;
    return (s.pStream_ ? s.pStream_->status() : s.pVoice_->status()) == au::statusPlaying;
}

// Takes seconds. For SAMPLE_3D they become a byte offset on a frame boundary, so that playback
// does not start in the middle of a frame.
void SndSample::setPosition(float seconds)
{
    SndSampleImpl& s = *pImpl_;
    if (s.kind_ != SAMPLE_3D)
    {
        const int milliseconds = static_cast<int>(seconds * 1000);
        if (s.pStream_)
            s.pStream_->setMsPosition(milliseconds);
        else
            s.pVoice_->setMsPosition(milliseconds);
        return;
    }
    // Without a frame size no offset can be worked out, and the remainder below would divide by
    // zero.
    if (s.frameSize_ == 0)
        return;
    // Negative times become 0 before the cast to unsigned.
    const auto e = static_cast<std::uint32_t>(std::max(0.0f, seconds * static_cast<float>(s.bytesPerSecond_)));
    // With 4-byte frames, byte 17 goes back to 16. Past the end the last frame is taken: 1000
    // bytes of data give 996, and data shorter than a frame gives 0.
    const std::uint32_t offset =
        e > s.dataLength_ ? (s.dataLength_ >= s.frameSize_ ? s.dataLength_ - s.frameSize_ : 0) : e - e % s.frameSize_;
    s.pVoice_->setByteOffset(offset);
}

float SndSample::position() const
{
    const SndSampleImpl& s = *pImpl_;
    if (s.kind_ != SAMPLE_3D)
        return static_cast<float>(s.pStream_ ? s.pStream_->msPosition() : s.pVoice_->msPosition()) * 0.001f;
    // No known byte rate, so there is nothing to divide by.
    if (s.bytesPerSecond_ == 0)
        return 0;
    const float seconds = static_cast<float>(s.pVoice_->byteOffset()) / static_cast<float>(s.bytesPerSecond_);
    // Keeps the result within duration().
    return std::min(seconds, s.length_);
}

float SndSample::duration() const
{
    return pImpl_->length_;
}

// Ignored for positional samples, whose loudness comes from updateFakeSpatial or the 3D voice;
// volume() then keeps its old value too.
void SndSample::setVolume(float volume)
{
    SndSampleImpl& s = *pImpl_;
    if (s.positional_)
        return;
    s.volume_ = volume;
    if (s.pStream_)
        s.pStream_->setVolume(toOutputVolume(volume));
    else
        s.pVoice_->setVolume(toOutputVolume(volume));
}

float SndSample::volume() const
{
    return pImpl_->volume_;
}

// Like setVolume, changes neither the voice nor the stored value of a positional sample.
void SndSample::setPan(float pan)
{
    SndSampleImpl& s = *pImpl_;
    if (s.positional_)
        return;
    s.pan_ = pan;
    if (s.pStream_)
        s.pStream_->setPan(toOutputPan(pan));
    else
        s.pVoice_->setPan(toOutputPan(pan));
}

float SndSample::pan() const
{
    return pImpl_->pan_;
}

SndSpatialType SndSample::spatialType() const
{
    return pImpl_->spatialType_;
}

// The voice takes both distances together, so the stored maximum is sent again. Fake types use the
// new value at their next updateFakeSpatial.
void SndSample::setMinDistance(float distance)
{
    SndSampleImpl& s = *pImpl_;
    s.minDistance_ = distance;
    if (s.kind_ == SAMPLE_3D)
        s.pVoice_->setDistances(s.maxDistance_, s.minDistance_);
}

void SndSample::setMaxDistance(float distance)
{
    SndSampleImpl& s = *pImpl_;
    s.maxDistance_ = distance;
    if (s.kind_ == SAMPLE_3D)
        s.pVoice_->setDistances(s.maxDistance_, s.minDistance_);
}

float SndSample::minDistance() const
{
    return pImpl_->minDistance_;
}

float SndSample::maxDistance() const
{
    return pImpl_->maxDistance_;
}

// Stores world coordinates; only the 3D voice is told at once, in converted axes.
void SndSample::set3DPosition(const MexPoint3d& position)
{
    SndSampleImpl& s = *pImpl_;
    s.position_ = position;
    if (s.kind_ == SAMPLE_3D)
    {
        const SndVector p = sndConvertAxes(position.x(), position.y(), position.z());
        s.pVoice_->setPosition(p.x, p.y, p.z);
    }
}

const MexPoint3d& SndSample::position3D() const
{
    return pImpl_->position_;
}

// Computes volume, and for FAKE_POINT also pan, from the offset between sample and listener in
// world coordinates. POINT is left out because its 3D voice gets its position directly.
void SndSample::updateFakeSpatial()
{
    SndSampleImpl& s = *pImpl_;
    if (!s.positional_ || s.spatialType_ == POINT || !s.pDevice_)
        return;
    const SndListener& listener = s.pDevice_->listener();
    const MexPoint3d& ear = listener.position();
    const float dx = s.position_.x() - ear.x();
    const float dy = s.position_.y() - ear.y();
    const float dz = s.position_.z() - ear.z();
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);

    const float minimum = s.minDistance_;
    const float maximum = s.maxDistance_;
    float f = 0;
    // Tested before the maximum, so a sample at the listener's own position is at full volume and
    // the division by dist below is not reached with both at 0.
    if (dist <= minimum)
        f = 1;
    else if (dist >= maximum)
        f = 0;
    else
    {
        const float band = maximum - minimum;
        // Falls linearly over the band and also with minimum / dist. With distances 5 and 50, a
        // sample 10 away gives 40 * 0.5 / 45 = 0.44, so volume 56. A band of 0.25 or less gets a
        // fixed half instead of a division by a tiny number.
        f = band <= 0.25f ? 0.5f : std::clamp(((band - (dist - minimum)) * (minimum / dist)) / band, 0.0f, 1.0f);
    }
    const int volume = static_cast<int>(f * 127);
    if (s.pStream_)
        s.pStream_->setVolume(volume);
    else
        s.pVoice_->setVolume(volume);

    // The remaining fake types fade with distance but keep their pan.
    if (s.spatialType_ != FAKE_POINT)
        return;
    const SndListenerPose& pose = listener.pose();
    const float u = pose.up.z();
    float c = 0;
    const float horizontal = std::sqrt(dx * dx + dy * dy);
    // With up lying flat the sides are undefined here, so c stays 0. When the listener is upside
    // down the face is negated, which swaps the sides.
    if (u != 0)
    {
        const float sign = u < 0 ? -1.0f : 1.0f;
        const float fx = pose.face.x() * sign;
        const float fy = pose.face.y() * sign;
        const float face = std::sqrt(fx * fx + fy * fy);
        // Straight above or below the listener (or a listener looking straight up) has no side.
        if (horizontal > 0 && face > 0)
            c = std::clamp((dy * fx - dx * fy) / (horizontal * face), -1.0f, 1.0f);
    }
    // c is the sine of the horizontal angle between face and sample: straight ahead gives 0 and
    // pan 64, and 0.5 gives 96.
    const int pan = static_cast<int>((c + 1) * 64);
    if (s.pStream_)
        s.pStream_->setPan(pan);
    else
        s.pVoice_->setPan(pan);
}

int SndSample::outputVolume() const
{
    const SndSampleImpl& s = *pImpl_;
    return s.pStream_ ? s.pStream_->volume() : s.pVoice_->volume();
}

int SndSample::outputPan() const
{
    const SndSampleImpl& s = *pImpl_;
    return s.pStream_ ? -1 : s.pVoice_->pan();
}

std::ostream& operator<<(std::ostream& out, const SndSample& sample)
{
    const SndSampleImpl& s = *sample.pImpl_;
    baseWriteDebugStart(out, "SndSample", &sample);
    out << " pImpl_ ";
    baseWriteAddress(out, &s);
    out << " kind " << s.kind_ << " length " << s.length_;
    if (s.positional_)
        out << " spatial type " << s.spatialType_ << " position " << s.position_.x() << " " << s.position_.y() << " "
            << s.position_.z() << " distances " << s.minDistance_ << " " << s.maxDistance_;
    else
        out << " volume " << s.volume_ << " pan " << s.pan_;
    if (s.kind_ == SAMPLE_3D)
        out << " frame " << s.frameSize_ << " bytes per second " << s.bytesPerSecond_ << " data " << s.dataLength_;
    out << std::endl;
    baseWriteDebugEnd(out, "SndSample", &sample);
    return out;
}
