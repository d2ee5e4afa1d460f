/*
 * Loads the .tga files of one directory ahead of use and holds a handle on each result. The
 * constructor only lists the files and adds up their sizes; preload creates the textures, and
 * pinAll and unpinAll then work on what it made.
 */
#include "render/texturedirectorypreloader.hpp"

#include "render/texbody.hpp"
#include "render/texmanager.hpp"

#include "base/progressreporter.hpp"
#include "system/directorycollector.hpp"

#include <ostream>
#include <string>

RenTextureDirectoryPreloader::RenTextureDirectoryPreloader(const SysPathName& directory) : directory_(directory)
{
    files_.reserve(32);
    SysDirectoryCollector collector(directory_, SysPathName("*.tga"));
    collector.setRecursive(false);
    collector.find();
    for (const SysFileInfo& file : collector.entries())
    {
        files_.push_back(file);
        byteCount_ += file.size();
    }
    // Kept apart from files_, which preload empties, so the printed count stays right.
    fileCount_ = static_cast<std::uint32_t>(files_.size());
}

// The handles in textures_ drop their uses here, so a texture held by no other handle is unloaded.
RenTextureDirectoryPreloader::~RenTextureDirectoryPreloader() = default;

void RenTextureDirectoryPreloader::preload()
{
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    float nextReport = 0;
    if (pReporter)
        nextReport = pReporter->report(0, float(byteCount_));
    textures_.reserve(textures_.size() + files_.size());
    std::uint32_t done = 0;
    for (const SysFileInfo& file : files_)
    {
        // A file that fails to load still adds a handle, a null one.
        textures_.push_back(RenTexManager::instance().createTexture(file.pathname().pathname(), false));
        if (pReporter)
        {
            done += file.size();
            // The reporter's answer is the step in bytes to the next report. With steps of 1000
            // and files of 600 bytes, reports come at 1200 and 2400.
            if (float(done) >= nextReport)
                nextReport += pReporter->report(float(done), float(byteCount_));
        }
    }
    if (pReporter)
    {
        const std::string text = "Finished preloading " + std::to_string(textures_.size()) + " textures from " +
                                 std::string(directory_.pathname());
        pReporter->information(text.c_str(), 4);
    }
    // A second call finds no files and loads nothing more, while the textures stay held.
    files_.clear();
    done_ = true;
}

// Null handles are passed over without counting as failures, and one failed pin does not stop the
// rest.
bool RenTextureDirectoryPreloader::pinAll()
{
    bool allPinned = true;
    for (RenTexture& texture : textures_)
        if (!texture.isNull() && !texture.body().pin())
            allPinned = false;
    return allPinned;
}

void RenTextureDirectoryPreloader::unpinAll()
{
    for (RenTexture& texture : textures_)
        texture.body().unpin();
}

std::ostream& operator<<(std::ostream& out, const RenTextureDirectoryPreloader& preloader)
{
    return out << "RenTextureDirectoryPreloader " << preloader.directory_ << " files " << preloader.fileCount_
               << " bytes " << preloader.byteCount_ << " textures " << preloader.textures_.size()
               << (preloader.done_ ? " done" : "");
}

// The directory is listed right here; loading waits for preload.
RenTextureDirectoryPreloaderHandle::RenTextureDirectoryPreloaderHandle(const SysPathName& directory)
    : pPreloader_(std::make_unique<RenTextureDirectoryPreloader>(directory))
{
}

RenTextureDirectoryPreloaderHandle::~RenTextureDirectoryPreloaderHandle() = default;

void RenTextureDirectoryPreloaderHandle::preload()
{
    pPreloader_->preload();
}
