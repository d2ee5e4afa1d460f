/*
 * Controls the volume of one audio line through the platform layer, converting between a fraction
 * and the integers 0 to 65535. The constructor opens the line and notes its volume, which the
 * destructor sets again. A line that fails to open keeps the kind NONE, and then volume gives 0
 * and setVolume does nothing.
 */
#include "devices/mixerline.hpp"

#include "base/debugprint.hpp"
#include "platform/audio/audio.hpp"

#include <ostream>
#include <vector>

class DevMixerLineImpl
{
public:
    DevMixerLine::Kind kind_ = DevMixerLine::NONE;
    std::vector<std::uint32_t> channelValues_;
    float initialVolume_ = 0;
};

DevMixerLine::DevMixerLine(Kind kind) : pImpl_(std::make_unique<DevMixerLineImpl>())
{
    if (!platform::audio::mixerLineExists(kind))
        return;
    const int channels = platform::audio::mixerLineChannels(kind);
    if (channels < 1)
        return;
    for (int channel = 0; channel < channels; ++channel)
        pImpl_->channelValues_.push_back(platform::audio::mixerLineVolume(kind, channel));
    // The kind has to be set before volume() is called, which gives 0 for NONE; the other way
    // round, the destructor would silence the line.
    pImpl_->kind_ = kind;
    pImpl_->initialVolume_ = volume();
}

DevMixerLine::~DevMixerLine()
{
    if (pImpl_->kind_ != NONE)
        setVolume(pImpl_->initialVolume_);
}

DevMixerLine::Kind DevMixerLine::kind() const
{
    return pImpl_->kind_;
}

float DevMixerLine::volume() const
{
    if (pImpl_->kind_ == NONE)
        return 0;
    return static_cast<float>(platform::audio::mixerLineVolume(pImpl_->kind_, 0)) / 65535.0f;
}

void DevMixerLine::setVolume(float fraction)
{
    DevMixerLineImpl& line = *pImpl_;
    if (line.kind_ == NONE)
        return;
    // Written as a negation because a comparison with a NaN is false, so a plain "less than 0"
    // would let it through to the cast.
    if (!(fraction >= 0))
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    // The cast truncates: 0.5 is 32767.5 and gives 32767.
    const auto value = static_cast<std::uint32_t>(fraction * 65535);
    const std::size_t channels = line.channelValues_.size() > 1 ? 2 : 1;
    for (std::size_t channel = 0; channel < channels; ++channel)
    {
        line.channelValues_[channel] = value;
        platform::audio::setMixerLineVolume(line.kind_, static_cast<int>(channel), value);
    }
}

std::ostream& operator<<(std::ostream& out, const DevMixerLine& line)
{
    baseWriteDebugStart(out, "DevMixerLine", &line);
    out << " pImpl_ ";
    baseWriteAddress(out, line.pImpl_.get());
    out << " kind " << line.pImpl_->kind_ << " volume " << line.volume() << " initial volume "
        << line.pImpl_->initialVolume_ << std::endl;
    baseWriteDebugEnd(out, "DevMixerLine", &line);
    return out;
}
