/*
 * Gathers the texture files of several folders so that they load, pin and release as one. Each
 * usable folder becomes an entry owning a preloader, made on demand; the constructor makes them
 * all at once to total files and bytes. Loading and pinning both go through these preloaders, and
 * releasing destroys them while the entries and totals stay. The set's flags and the entries' own
 * flags are kept separately, because pin can load folders without load having run.
 */
#include "render/textureset.hpp"

#include "render/texturedirectorypreloader.hpp"

#include "base/progressreporter.hpp"
#include "system/pathname.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// A sub-range of the current progress bar for the length of one step, when there is a bar.
class ProgressRange
{
public:
    // The reporter is kept so that the destructor pops from the same one, and only if limits were
    // pushed.
    ProgressRange(float start, float end) : pReporter_(hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr)
    {
        if (pReporter_)
            pReporter_->pushLimits(start, end);
    }
    ~ProgressRange()
    {
        if (pReporter_)
            pReporter_->popLimits();
    }
    // A copy would pop the same limits a second time.
    ProgressRange(const ProgressRange&) = delete;
    ProgressRange& operator=(const ProgressRange&) = delete;

private:
    BaseProgressReporter* pReporter_;
};
} // namespace

RenTextureSet::Entry::Entry(const string& entryPath) : path(entryPath) {}

RenTextureSet::Entry::~Entry() = default;

// After release the pointer is empty, so the next load or pin lists the folder afresh here.
RenTextureDirectoryPreloader& RenTextureSet::Entry::preloader()
{
    if (!pPreloader)
        pPreloader = std::make_unique<RenTextureDirectoryPreloader>(SysPathName(path));
    return *pPreloader;
}

RenTextureSet::RenTextureSet(const string& name, const ctl_vector<string>& directories) : name_(name)
{
    entries_.reserve(directories.size());
    const float n = float(directories.size());
    for (std::size_t k = 0; k < directories.size(); ++k)
    {
        // Shares are equal per folder, as byte sizes are unknown until the folder is listed: with
        // four folders the second runs from 0.25 to 0.5. With none the loop does not run, so n is
        // never a zero divisor.
        const ProgressRange range(float(k) / n, float(k + 1) / n);
        const SysPathName directory(directories[k]);
        if (!directory.existsAsDirectory())
            continue;
        SysPathName textures(directory);
        textures.combine(SysPathName("Texture32"));
        if (!textures.existsAsDirectory())
            continue;
        // Owned by the set and deleted in its destructor.
        auto* pEntry = new Entry(textures.pathname());
        entries_.push_back(pEntry);
        fileCount_ += pEntry->preloader().fileCount();
        byteCount_ += pEntry->preloader().byteCount();
    }
}

RenTextureSet::~RenTextureSet()
{
    // Needed besides release, which returns at once when loaded_ is false; a set that was pinned
    // but never loaded is in that state.
    unpin();
    release();
    for (Entry* pEntry : entries_)
        delete pEntry;
}

bool RenTextureSet::load()
{
    std::uint64_t before = 0;
    for (Entry* pEntry : entries_)
    {
        RenTextureDirectoryPreloader& preloader = pEntry->preloader();
        const float total = float(byteCount_);
        const float start = total > 0 ? float(before) / total : 0.0f;
        // With folders of 100 and 300 bytes the ranges are 0 to 0.25 and 0.25 to 1. The cap
        // matters when a folder listed again after release has grown beyond the total taken at
        // definition.
        const float end = total > 0 ? std::min(1.0f, float(before + preloader.byteCount()) / total) : 1.0f;
        {
            const ProgressRange range(start, end);
            preloader.preload();
        }
        pEntry->loaded = true;
        before += preloader.byteCount();
    }
    loaded_ = true;
    return true;
}

bool RenTextureSet::pin()
{
    if (pinned_)
        return true;
    bool result = true;
    for (Entry* pEntry : entries_)
    {
        // Loads only the folders not loaded yet and leaves the set's loaded_ as it was.
        if (!pEntry->loaded)
        {
            pEntry->preloader().preload();
            pEntry->loaded = true;
        }
        if (pEntry->preloader().pinAll())
            pEntry->pinned = true;
        else
        {
            // A folder is pinned whole or not at all; the other folders keep their pins.
            pEntry->preloader().unpinAll();
            result = false;
        }
    }
    // Set even after a failure, so that unpin still frees the folders that did succeed.
    pinned_ = true;
    return result;
}

void RenTextureSet::unpin()
{
    if (!pinned_)
        return;
    for (Entry* pEntry : entries_)
    {
        // Uses the pointer, not preloader(), which would list the folder again just to unpin
        // nothing.
        if (pEntry->pPreloader)
            pEntry->pPreloader->unpinAll();
        pEntry->pinned = false;
    }
    pinned_ = false;
}

void RenTextureSet::release()
{
    if (!loaded_)
        return;
    // Unpins while the preloaders still exist, since they hold the handles.
    unpin();
    for (Entry* pEntry : entries_)
    {
        if (!pEntry->pPreloader)
            continue;
        if (pEntry->pinned)
            pEntry->pPreloader->unpinAll();
        pEntry->pPreloader.reset();
        pEntry->loaded = false;
    }
    loaded_ = false;
}

ctl_vector<string> RenTextureSet::entryPaths() const
{
    ctl_vector<string> paths;
    for (const Entry* pEntry : entries_)
        paths.push_back(pEntry->path);
    return paths;
}

std::ostream& operator<<(std::ostream& out, const RenTextureSet& set)
{
    out << "RenTextureSet " << set.name_ << " files " << set.fileCount_ << " bytes " << set.byteCount_
        << (set.loaded_ ? " loaded" : "") << (set.pinned_ ? " pinned" : "") << (set.locked_ ? " locked" : "");
    for (const RenTextureSet::Entry* pEntry : set.entries_)
        out << "\n  " << pEntry->path << (pEntry->loaded ? " loaded" : "") << (pEntry->pinned ? " pinned" : "");
    return out;
}
