/*
 * Holds a music file's name, its volume and up to two heap-allocated fades that the track owns.
 * The setters replace a fade with a copy on the heap, and the destructor deletes what is there.
 * perRead takes the fields in the order perWrite puts them out, so the two must change together.
 */
#include "music/track.hpp"

#include "music/fade.hpp"

#include <ostream>

MusicTrack::MusicTrack(const SysPathName& audioFile) : audioFile_(audioFile) {}

MusicTrack::MusicTrack(PerConstructor) {}

MusicTrack::~MusicTrack()
{
    delete pFadeIn_;
    delete pFadeOut_;
}

void MusicTrack::setFadeIn(const MusicFade& fade)
{
    delete pFadeIn_;
    pFadeIn_ = new MusicFade(fade);
}

void MusicTrack::setFadeOut(const MusicFade& fade)
{
    delete pFadeOut_;
    pFadeOut_ = new MusicFade(fade);
}

void perWrite(PerOstream& out, const MusicTrack& track)
{
    out << track.audioFile_;
    out << track.volume_;
    out << static_cast<const MusicFade*>(track.pFadeIn_);
    out << static_cast<const MusicFade*>(track.pFadeOut_);
}

void perRead(PerIstream& in, MusicTrack& track)
{
    // The old fades go and both pointers become null before anything is read, so the destructor
    // cannot delete them again if the read fails.
    delete track.pFadeIn_;
    delete track.pFadeOut_;
    track.pFadeIn_ = track.pFadeOut_ = nullptr;
    in >> track.audioFile_;
    in >> track.volume_;
    perReadOwnedPointer(in, track.pFadeIn_);
    perReadOwnedPointer(in, track.pFadeOut_);
}

std::ostream& operator<<(std::ostream& out, const MusicTrack& track)
{
    out << "MusicTrack(audioFile:" << track.audioFile_ << ", volume:" << track.volume_ << ", fadeIn:";
    if (track.pFadeIn_)
        out << *track.pFadeIn_;
    else
        out << "NULL";
    out << ", fadeOut:";
    if (track.pFadeOut_)
        out << *track.pFadeOut_;
    else
        out << "NULL";
    return out << ")";
}
