#pragma once
// Fault injection for the renderer's failure paths, and the figures the layer reports that
// the machine cannot give here (texture memory, a desktop colour depth).
// Settings stay until changed or reset(); safe from any thread.

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <functional>

namespace platform::gfx
{

class Faults
{
public:
    static Faults& instance();

    // Back to no faults and the default figures.
    void reset();

    // createDirect3D gives no object while set.
    void setNoDirect3D(bool none);
    // The next count device creations fail with the code.
    void failDeviceCreations(std::uint32_t count, Result code = err::notAvailable);
    // What testCooperativeLevel answers from now on (ok, err::deviceLost, err::deviceNotReset).
    // While it is not ok, present answers err::deviceLost and drawing does nothing.
    void setCooperativeLevel(Result code);
    // What reset answers; a successful reset makes the cooperative level ok again.
    void setResetResult(Result code);
    // Edits the capabilities every device reports.
    void setCapsOverride(std::function<void(Caps&)> edit);
    // Answers checkDeviceFormat for a texture format, in place of the default table.
    void setTextureFormatSupport(Format format, bool supported);
    // What getAvailableTextureMem reports (bytes).
    void setAvailableTextureMemory(std::uint32_t bytes);
    // The next count texture, buffer, surface or font creations fail with the code.
    void failResourceCreations(std::uint32_t count, Result code = err::outOfVideoMemory);
    // What desktopBitsPerPixel reports (0: ask the display).
    void setDesktopBitsPerPixel(std::uint32_t bits);
    // What physicalMemory reports (0: ask the system).
    void setPhysicalMemory(std::uint64_t bytes);

    // Used by the layer.
    bool noDirect3D() const;
    bool takeDeviceCreationFailure(Result* pCode);
    bool takeResourceCreationFailure(Result* pCode);
    Result cooperativeLevel() const;
    Result resetResult() const;
    void editCaps(Caps* pCaps) const;
    // 1 supported, 0 not, -1 no override.
    int textureFormatSupport(Format format) const;
    std::uint32_t availableTextureMemory() const;
    std::uint32_t desktopBitsPerPixel() const;
    std::uint64_t physicalMemory() const;

private:
    Faults();
    struct State;
    State* pState_;
};

// Bits per pixel of the desktop (bytes per pixel times 8, so a 24-bit X11 visual of 32-bit
// pixels reports 32); 0 when no display can be asked.
std::uint32_t desktopBitsPerPixel();

// Bytes of physical memory of the machine, on which the renderer sizes its texture budget.
std::uint64_t physicalMemory();

} // namespace platform::gfx
