#pragma once
// SndSoundTable: the named sound definitions read from one definition file, loaded through one
// sound device. Names are kept in lower case.

#include "containers/stdallocator.hpp"
#include "containers/string.hpp"
#include "sound/soundentry.hpp"

#include <functional>
#include <iosfwd>
#include <map>
#include <vector>
#include <string_view>

class SndDevice;
class SysPathName;

class SndSoundTable
{
public:
    explicit SndSoundTable(SndDevice& device);
    ~SndSoundTable();
    SndSoundTable(const SndSoundTable&) = delete;
    SndSoundTable& operator=(const SndSoundTable&) = delete;

    // The entry of that name: the existing one unchanged, else a new empty one.
    SndSoundEntry& addEntry(std::string_view name, float priority, bool fixedPriority,
                            SndSoundEntry::Selection selection);
    SndSoundEntry* find(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }
    // The entries' names (lower case), in order.
    std::vector<string> names() const;

    SndDevice& device() const { return device_; }

    friend std::ostream& operator<<(std::ostream& out, const SndSoundTable& table);

private:
    using Entries = std::map<string, SndSoundEntry*, std::less<>, CtlStdAllocator<std::pair<const string, SndSoundEntry*>>>;
    SndDevice& device_;
    Entries entries_;
};

// Reads one definition file into the table: through the packed archive when it is in use, else
// from disk. Always true; a missing file adds nothing.
bool readSoundDefinitions(const SysPathName& path, SndSoundTable& table);
