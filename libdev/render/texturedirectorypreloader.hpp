#pragma once
// Loads every ".tga" file of one folder (not of its subfolders) through the texture manager
// and holds the handles. Construction only lists the files and sums their sizes; preload
// loads them, reporting progress by bytes to the current progress reporter when there is one.
// A file that fails to load gives a "no texture" handle.

#include "render/texture.hpp"

#include "containers/vector.hpp"
#include "system/fileinfo.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenTextureDirectoryPreloader
{
public:
    explicit RenTextureDirectoryPreloader(const SysPathName& directory);
    ~RenTextureDirectoryPreloader();
    RenTextureDirectoryPreloader(const RenTextureDirectoryPreloader&) = delete;
    RenTextureDirectoryPreloader& operator=(const RenTextureDirectoryPreloader&) = delete;

    // A second call finds nothing more to load.
    void preload();
    // Pins every texture that loaded; true when every pin succeeded.
    bool pinAll();
    void unpinAll();

    std::uint32_t fileCount() const { return fileCount_; }
    std::uint32_t byteCount() const { return byteCount_; }
    bool isDone() const { return done_; }
    const ctl_vector<RenTexture>& textures() const { return textures_; }

    friend std::ostream& operator<<(std::ostream& out, const RenTextureDirectoryPreloader& preloader);

private:
    SysPathName directory_;
    ctl_vector<SysFileInfo> files_;
    ctl_vector<RenTexture> textures_;
    bool done_ = false;
    std::uint32_t fileCount_ = 0;
    std::uint32_t byteCount_ = 0;
};

// Owns a preloader of one folder for a loader that preloads on request.
class RenTextureDirectoryPreloaderHandle
{
public:
    explicit RenTextureDirectoryPreloaderHandle(const SysPathName& directory);
    ~RenTextureDirectoryPreloaderHandle();
    RenTextureDirectoryPreloaderHandle(const RenTextureDirectoryPreloaderHandle&) = delete;
    RenTextureDirectoryPreloaderHandle& operator=(const RenTextureDirectoryPreloaderHandle&) = delete;

    void preload();
    const RenTextureDirectoryPreloader& preloader() const { return *pPreloader_; }

private:
    std::unique_ptr<RenTextureDirectoryPreloader> pPreloader_;
};
