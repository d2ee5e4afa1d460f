#pragma once

// Turns texture names into shared texture bodies. A name is looked up by its file name alone,
// without regard to case; a bare name is searched in the search directories, a name with a
// directory is loaded from that path. "_a" and "_a1" names stand in for each other. A name that
// nothing loads gives the "no texture" handle and counts one user error.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class RenITexBody;
class RenTexture;

class RenTexManager
{
public:
    static RenTexManager& instance();

    RenTexManager(const RenTexManager&) = delete;
    RenTexManager& operator=(const RenTexManager&) = delete;

    // lenient: a file that exists but does not load counts a warning instead of an error.
    RenTexture createTexture(std::string_view name, bool lenient = false);

    // A new unnamed texture of one level: no name ever finds it.
    RenTexture createBlankTexture(std::uint32_t width, std::uint32_t height, bool alpha);

    ctl_vector<SysPathName>& searchPaths();
    void setSearchPaths(const ctl_vector<SysPathName>& paths);
    bool use16BitFormats() const;
    void setUse16BitFormats(bool on);

    RenITexBody* body(std::uint32_t id) const;
    void addRef(std::uint32_t id);
    void release(std::uint32_t id);
    std::uint32_t bodyCount() const;

    friend std::ostream& operator<<(std::ostream& out, const RenTexManager& manager);

private:
    struct Impl;

    RenTexManager();
    ~RenTexManager();

    std::unique_ptr<Impl> pImpl_;
};
