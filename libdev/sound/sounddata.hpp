#pragma once
// SndSoundData: one sound file, either loaded into memory (its image: a 4-byte byte count, then
// the file's bytes) or described for streaming (every stream opens the file again).

#include "sound/sound.hpp"
#include "system/pathname.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class SndSoundDataImpl;

class SndSoundData
{
public:
    virtual ~SndSoundData();
    SndSoundData(const SndSoundData&) = delete;
    SndSoundData& operator=(const SndSoundData&) = delete;

    float duration() const;
    SndSoundFormat format() const;
    const SysPathName& path() const;
    bool isLoaded() const;
    // The image of loaded data; null (and 0) when the file could not be read or is streamed.
    const std::uint8_t* image() const;
    std::size_t imageSize() const;

    friend std::ostream& operator<<(std::ostream& out, const SndSoundData& data);

protected:
    SndSoundData(const SysPathName& path, SndSoundFormat format, float duration, std::vector<std::uint8_t> image,
                 bool loaded);

private:
    std::unique_ptr<SndSoundDataImpl> pImpl_;
};

class SndLoadedSoundData : public SndSoundData
{
public:
    SndLoadedSoundData(const SysPathName& path, SndSoundFormat format, float duration,
                       std::vector<std::uint8_t> image);
};

class SndStreamedSoundData : public SndSoundData
{
public:
    SndStreamedSoundData(const SysPathName& path, SndSoundFormat format, float duration);
};
