/*
 * Holds what is known of one sound file behind a private implementation object, filled once by the
 * protected constructor and only read afterwards. The two derived classes differ in what they hand
 * to it: loaded data moves its image in, streamed data passes an empty one with the flag off. The
 * flag tells which of the two was built, not whether reading worked; a loaded object may have an
 * empty image.
 */
#include "sound/sounddata.hpp"

#include "base/debugprint.hpp"

#include <ostream>
#include <utility>

class SndSoundDataImpl
{
public:
    SysPathName path_;
    SndSoundFormat format_ = UNKNOWN;
    float duration_ = 0;
    std::vector<std::uint8_t> image_;
    bool loaded_ = false;
};

SndSoundData::SndSoundData(const SysPathName& path, SndSoundFormat format, float duration,
                           std::vector<std::uint8_t> image, bool loaded)
    : pImpl_(std::make_unique<SndSoundDataImpl>())
{
    pImpl_->path_ = path;
    pImpl_->format_ = format;
    pImpl_->duration_ = duration;
    pImpl_->image_ = std::move(image);
    pImpl_->loaded_ = loaded;
}

// Defined here because unique_ptr needs the complete SndSoundDataImpl to delete it, and the header
// only declares that class.
SndSoundData::~SndSoundData() = default;

float SndSoundData::duration() const
{
    return pImpl_->duration_;
}

SndSoundFormat SndSoundData::format() const
{
    return pImpl_->format_;
}

const SysPathName& SndSoundData::path() const
{
    return pImpl_->path_;
}

bool SndSoundData::isLoaded() const
{
    return pImpl_->loaded_;
}

const std::uint8_t* SndSoundData::image() const
{
    // data() of an empty vector need not be null, so the empty case is made null by hand.
    return pImpl_->image_.empty() ? nullptr : pImpl_->image_.data();
}

std::size_t SndSoundData::imageSize() const
{
    return pImpl_->image_.size();
}

std::ostream& operator<<(std::ostream& out, const SndSoundData& data)
{
    baseWriteDebugStart(out, "SndSoundData", &data);
    out << " pImpl_ ";
    baseWriteAddress(out, data.pImpl_.get());
    out << " path " << data.path() << " format " << data.format() << " duration " << data.duration()
        << (data.isLoaded() ? " loaded, image " : " streamed, image ") << data.imageSize() << " bytes" << std::endl;
    baseWriteDebugEnd(out, "SndSoundData", &data);
    return out;
}

SndLoadedSoundData::SndLoadedSoundData(const SysPathName& path, SndSoundFormat format, float duration,
                                       std::vector<std::uint8_t> image)
    : SndSoundData(path, format, duration, std::move(image), true)
{
}

SndStreamedSoundData::SndStreamedSoundData(const SysPathName& path, SndSoundFormat format, float duration)
    : SndSoundData(path, format, duration, {}, false)
{
}
