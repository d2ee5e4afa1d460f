#pragma once
// A named list of folders whose "Texture32" subfolders are loaded together. Defining a set
// lists the files of every subfolder that exists (others contribute nothing); loading loads
// them all; pinning loads what is not loaded yet and keeps the textures resident; releasing
// drops the handles. Progress goes to the current progress reporter, weighted by bytes.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenTextureDirectoryPreloader;

class RenTextureSet
{
public:
    RenTextureSet(const string& name, const ctl_vector<string>& directories);
    ~RenTextureSet();
    RenTextureSet(const RenTextureSet&) = delete;
    RenTextureSet& operator=(const RenTextureSet&) = delete;

    bool load();
    bool pin();
    void unpin();
    void release();

    const string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    bool isPinned() const { return pinned_; }
    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    std::uint32_t fileCount() const { return fileCount_; }
    std::uint32_t byteCount() const { return byteCount_; }
    // The "Texture32" folders, in the order defined.
    ctl_vector<string> entryPaths() const;
    // The preloader of every folder that has one, in order.
    template <class F>
    void forEachPreloader(F visit) const;

    friend std::ostream& operator<<(std::ostream& out, const RenTextureSet& set);

private:
    struct Entry
    {
        explicit Entry(const string& path);
        ~Entry();
        RenTextureDirectoryPreloader& preloader();
        string path;
        std::unique_ptr<RenTextureDirectoryPreloader> pPreloader;
        bool loaded = false;
        bool pinned = false;
    };

    ctl_vector<Entry*> entries_;
    string name_;
    bool loaded_ = false;
    bool pinned_ = false;
    bool locked_ = false;
    std::uint32_t fileCount_ = 0;
    std::uint32_t byteCount_ = 0;
};

template <class F>
void RenTextureSet::forEachPreloader(F visit) const
{
    for (const Entry* pEntry : entries_)
        if (pEntry->pPreloader)
            visit(*pEntry->pPreloader);
}
