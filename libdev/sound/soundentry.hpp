#pragma once
// SndSoundEntry: one named sound of a definition file: its priority, the rule for choosing among
// its sources, and the sources in file order.

#include "sound/sound.hpp"

#include "containers/vector.hpp"

#include <iosfwd>

class SndSampleSource;
class SndSoundTable;
class SysPathName;

class SndSoundEntry
{
public:
    enum Selection
    {
        RANDOM = 0,
        SEQUENTIAL = 1
    };

    SndSoundEntry(SndSoundTable& table, float priority, bool fixedPriority, Selection selection);
    ~SndSoundEntry();
    SndSoundEntry(const SndSoundEntry&) = delete;
    SndSoundEntry& operator=(const SndSoundEntry&) = delete;

    void addSource2d(const SysPathName& path, int quantity, float volume, float pan, bool load);
    void addSource3d(const SysPathName& path, int quantity, float minDistance, float maxDistance,
                     SndSpatialType spatialType, bool load);

    // The source to play next; null for an entry without sources.
    SndSampleSource* pickSample();

    float priority() const { return priority_; }
    bool isFixedPriority() const { return fixedPriority_; }
    Selection selection() const { return selection_; }
    float maxDistance() const { return maxDistance_; }
    bool isPositional() const { return positional_; }
    const ctl_vector<SndSampleSource*>& sources() const { return sources_; }
    // The table that holds the entry.
    SndSoundTable& table() const { return table_; }

    friend std::ostream& operator<<(std::ostream& out, const SndSoundEntry& entry);

private:
    float priority_;
    Selection selection_;
    ctl_vector<SndSampleSource*> sources_;
    SndSoundTable& table_;
    unsigned nextIndex_ = 0;
    float maxDistance_ = 0;
    bool fixedPriority_;
    bool positional_ = false;
};
