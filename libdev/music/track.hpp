#pragma once
// MusicTrack: one music file of a track list, with its volume and optional fades.

#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <iosfwd>

class MusicFade;

class MusicTrack
{
public:
    explicit MusicTrack(const SysPathName& audioFile);
    MusicTrack(PerConstructor);
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    const SysPathName& audioFile() const { return audioFile_; }
    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = volume; }
    // Null when the track has none.
    const MusicFade* fadeIn() const { return pFadeIn_; }
    const MusicFade* fadeOut() const { return pFadeOut_; }
    // Keep a copy of the fade.
    void setFadeIn(const MusicFade& fade);
    void setFadeOut(const MusicFade& fade);

    static const char* perClassName() { return "MusicTrack"; }
    friend void perWrite(PerOstream& out, const MusicTrack& track);
    friend void perRead(PerIstream& in, MusicTrack& track);

    friend std::ostream& operator<<(std::ostream& out, const MusicTrack& track);

private:
    SysPathName audioFile_;
    float volume_ = 1.0f;
    MusicFade* pFadeIn_ = nullptr;
    MusicFade* pFadeOut_ = nullptr;
};
