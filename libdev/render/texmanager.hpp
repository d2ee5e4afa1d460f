#pragma once

// Turns texture names into shared texture bodies. A name is looked up by its file name alone,
// without regard to case; a bare name is searched in the search directories, a name with a
// directory is loaded from that path. "_a" and "_a1" names stand in for each other. A name that
// nothing loads gives the "no texture" handle and counts one user error.
// Once the texture set manager exists, names with a directory load only while it loads a set,
// and bare names only while it does not: textures already loaded are always found.
// The manager owns the texture memory manager and, once asked for, the texture set manager.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class RenITexBody;
class RenTexture;
class RenTextureMemoryManager;
class RenTextureSetManager;
class RenTextureSizePolicy;

class RenTexManager
{
public:
    static RenTexManager& instance();

    RenTexManager(const RenTexManager&) = delete;
    RenTexManager& operator=(const RenTexManager&) = delete;

    // lenient: a file that exists but does not load counts a warning instead of an error.
    // The first call reads the texture memory configuration (the registry's "options" /
    // "Texture Memory Config File", else "SysMemConfig.dat") and keeps it for the process.
    RenTexture createTexture(std::string_view name, bool lenient = false);
    // The same with a size policy of the caller's; the id of the body, 0 for none.
    std::uint32_t load(std::string_view name, const RenTextureSizePolicy& sizePolicy, bool lenient);

    // A new unnamed texture of one level: no name ever finds it.
    RenTexture createBlankTexture(std::uint32_t width, std::uint32_t height, bool alpha);

    ctl_vector<SysPathName>& searchPaths();
    void setSearchPaths(const ctl_vector<SysPathName>& paths);
    bool use16BitFormats() const;
    void setUse16BitFormats(bool on);

    RenTextureSetManager& textureSetManager();
    bool hasTextureSetManager() const;
    // Null until textureSetManager made one.
    RenTextureSetManager* pTextureSetManager() const;
    void deleteTextureSetManager();

    RenITexBody* body(std::uint32_t id) const;
    void addRef(std::uint32_t id);
    void release(std::uint32_t id);
    // Bodies in the table, the "no texture" body included.
    std::uint32_t bodyCount() const;
    // Entries of the body table, free ones included.
    std::uint32_t tableSize() const;
    // The largest total bytes any loaded body ever had.
    std::uint32_t largestBody() const;

    RenTextureMemoryManager& memoryManager();
    // The manager always runs with its memory manager.
    bool hasMemoryManager() const { return true; }
    // From the device's frame: they drive the memory manager.
    void startFrame();
    void endFrame();
    // From the texture-stage cache, every time a texture is set on a stage.
    void noteUse(RenITexBody& body);
    // The current device is going away with its statistics.
    void deviceDestroyed();

    friend std::ostream& operator<<(std::ostream& out, const RenTexManager& manager);

private:
    struct Impl;

    RenTexManager();
    ~RenTexManager();

    std::unique_ptr<Impl> pImpl_;
};
