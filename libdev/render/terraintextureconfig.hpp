#pragma once
// The load-time size rule of the terrain folder: its textures keep their size, clamped to the
// device's largest texture, and are never halved by the memory rule. Read through the packed
// archive when it is on, else from disk, every token lower-cased:
//     BaseTerrainFolder
//     {
//     Path models/terrain
//     }
//     Exceptions:
//     models/terrain/keep ...
// A path matches when it begins with the folder (case kept as read, so in lower case) and
// holds none of the exception folders that exist. "/" and "\" count as the same separator.
// The rule is off unless the folder exists.

#include "render/texturesizepolicy.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class SysPathName;

class RenTerrainTextureConfig : public RenTextureSizePolicy
{
public:
    explicit RenTerrainTextureConfig(const SysPathName& fileName);

    bool matches(std::string_view path) const;
    void sizeFor(std::string_view path, std::uint32_t* pWidth, std::uint32_t* pHeight) const override;

    bool isEnabled() const { return enabled_; }
    const string& baseFolder() const { return baseFolder_; }
    const ctl_vector<string>& exceptionFolders() const { return exceptionFolders_; }

    friend std::ostream& operator<<(std::ostream& out, const RenTerrainTextureConfig& config);

private:
    bool enabled_ = false;
    string baseFolder_;
    ctl_vector<string> exceptionFolders_;
};
