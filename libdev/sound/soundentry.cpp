/*
 * Builds the sources of one named sound and chooses which one plays next. Adding a source has the
 * table's device load or open the file, reports a file without playable sound, and hands the data
 * to a new source that the entry owns; a silent file still becomes a source and can be picked.
 * pickSample keeps its place in nextIndex_, which both selection rules share.
 */
#include "sound/soundentry.hpp"

#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "sound/sound.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundtable.hpp"

#include "base/debugprint.hpp"
#include "maths/basicrandom.hpp"
#include "system/pathname.hpp"

#include <cmath>
#include <ostream>
#include <string>

namespace
{
// Shared by every entry; made with its automatic seed at the first random pick.
MexBasicRandom& pickRandom()
{
    static MexBasicRandom random;
    return random;
}
// A file that gives nothing to play is reported once a run, with the entry that names it.
void warnIfSilent(const SndSoundData& data, const SysPathName& path)
{
    if (data.format() != UNKNOWN && data.duration() > 0)
        return;
    const std::string file = sndShownPath(path);
    // The "file " prefix keeps these keys apart from those of definition files, which go into the
    // same set.
    sndWarnOnce("file " + file, "The sound file '" + file + "' cannot be read or is not a WAV or MP3 sound; it plays nothing");
}
} // namespace

SndSoundEntry::SndSoundEntry(SndSoundTable& table, float priority, bool fixedPriority, Selection selection)
    : priority_(priority), selection_(selection), table_(table), fixedPriority_(fixedPriority)
{
    sources_.setPendingReserve(1);
}

SndSoundEntry::~SndSoundEntry()
{
    for (SndSampleSource* pSource : sources_)
        delete pSource;
}

void SndSoundEntry::addSource2d(const SysPathName& path, int quantity, float volume, float pan, bool load)
{
    SndDevice& device = table_.device();
    // Both device calls have to give an object even for an unreadable file, since the next line
    // dereferences it.
    SndSoundData* pData = load ? device.loadSound(path) : device.openStreamSound(path);
    warnIfSilent(*pData, path);
    sources_.push_back(new SndSampleSource2d(pData, !load, quantity, table_, volume, pan));
}

void SndSoundEntry::addSource3d(const SysPathName& path, int quantity, float minDistance, float maxDistance,
                                SndSpatialType spatialType, bool load)
{
    SndDevice& device = table_.device();
    SndSoundData* pData = load ? device.loadSound(path) : device.openStreamSound(path);
    warnIfSilent(*pData, path);
    sources_.push_back(new SndSampleSource3d(pData, !load, quantity, table_, minDistance, maxDistance, spatialType));
    // Keeps the largest distance of the sources: 30, then 20, leaves 30.
    if (maxDistance > maxDistance_)
        maxDistance_ = maxDistance;
    positional_ = true;
}

SndSampleSource* SndSoundEntry::pickSample()
{
    const auto n = static_cast<unsigned>(sources_.size());
    if (n == 0)
        return nullptr;
    if (n == 1)
        return sources_[0];
    // The cast to double avoids a whole-number division. With three sources, a draw of half the
    // range gives floor(1.5) = 1, and the step below makes it 2.
    if (selection_ == RANDOM)
        nextIndex_ = static_cast<unsigned>(
            std::floor(static_cast<double>(pickRandom().next()) / MexBasicRandom::range() * n));
    // Runs for both rules: three sources in sequence come as 1, 2, 0, and a random index moves on
    // by one. The wrap also catches a draw equal to the range, which gives index n.
    if (++nextIndex_ >= n)
        nextIndex_ = 0;
    return sources_[nextIndex_];
}

std::ostream& operator<<(std::ostream& out, const SndSoundEntry& entry)
{
    baseWriteDebugStart(out, "SndSoundEntry", &entry);
    out << " priority " << entry.priority_ << (entry.fixedPriority_ ? " fixed" : "") << " selection "
        << (entry.selection_ == SndSoundEntry::RANDOM ? "random" : "sequential") << " next " << entry.nextIndex_
        << " max distance " << entry.maxDistance_ << (entry.positional_ ? " positional" : "") << " sources "
        << entry.sources_.size() << std::endl;
    for (const SndSampleSource* pSource : entry.sources_)
        out << *pSource;
    baseWriteDebugEnd(out, "SndSoundEntry", &entry);
    return out;
}
