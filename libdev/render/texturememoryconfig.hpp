#pragma once
// The load-time size rule for computers with little physical memory: at or below the memory
// threshold (megabytes, default 65) an image whose width or height reaches the dimension
// threshold (pixels, default 128) loads at half its width and height, unless its path matches
// one of the exception patterns (extended regular expressions, case ignored). Read once from
// disk (never from the packed archive), every token lower-cased:
//     TextureMemoryConfig
//     {
//     MemoryThreshold 65
//     DimensionThreshold 128
//     }
//     Exceptions:
//     .*gui.* ...
// Both parts are optional; a missing file keeps the defaults and no exceptions.

#include "render/texturesizepolicy.hpp"
#include "utility/regexp.hpp"

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class SysPathName;
class UtlLineTokeniser;

class RenTextureMemoryConfig : public RenTextureSizePolicy
{
public:
    // The physical memory in bytes decides the low-memory test.
    RenTextureMemoryConfig(const SysPathName& fileName, std::uint64_t physicalMemory);

    void sizeFor(std::string_view path, std::uint32_t* pWidth, std::uint32_t* pHeight) const override;

    bool isLowMemory() const { return lowMemory_; }
    std::uint32_t dimensionThreshold() const { return dimensionThreshold_; }
    const ctl_vector<UtlRegExp>& exceptions() const { return exceptions_; }

    friend std::ostream& operator<<(std::ostream& out, const RenTextureMemoryConfig& config);

private:
    void addExceptions(const UtlLineTokeniser& tokeniser);

    bool lowMemory_ = false;
    std::uint32_t dimensionThreshold_ = 128;
    ctl_vector<UtlRegExp> exceptions_;
};
