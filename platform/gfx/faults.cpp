/*
 * Holds one process-wide set of forced answers and failures that the graphics layer consults at
 * its decision points. Setters and getters take one mutex, apart from the cooperative level, which
 * is atomic. The counted failures are used up as they are taken, while the other settings stay
 * until changed or reset. The two free functions at namespace level return a forced figure when it
 * is not zero and otherwise ask the system or the display.
 */
#include "platform/gfx/faults.hpp"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <sys/sysinfo.h>
#include <map>
#include <mutex>

namespace platform::gfx
{

// Zero, an empty function or a missing map entry means that nothing is forced; reset returns to
// that.
struct Faults::State
{
    mutable std::mutex mutex;
    bool noDirect3D = false;
    std::uint32_t deviceFailures = 0;
    Result deviceFailureCode = err::notAvailable;
    std::uint32_t resourceFailures = 0;
    Result resourceFailureCode = err::outOfVideoMemory;
    // Read at every draw: no lock.
    std::atomic<Result> cooperativeLevel{ok};
    Result resetResult = ok;
    std::function<void(Caps&)> capsOverride;
    // A format absent from the map has no override, which differs from one stored as false.
    std::map<Format, bool> formats;
    std::uint32_t textureMemory = 256u * 1024u * 1024u;
    std::uint32_t desktopBits = 0;
    std::uint64_t physicalMemory = 0;
};

Faults::Faults() : pState_(new State()) {}

Faults& Faults::instance()
{
    // The object is allocated once and not deleted at exit, so destructors of other static objects
    // can still call it.
    static Faults* pFaults = new Faults();
    return *pFaults;
}

// The two failure codes are left alone: they are read only while a count is above zero, and
// setting a count sets its code too.
void Faults::reset()
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    State& s = *pState_;
    s.noDirect3D = false;
    s.deviceFailures = 0;
    s.resourceFailures = 0;
    s.cooperativeLevel = ok;
    s.resetResult = ok;
    s.capsOverride = nullptr;
    s.formats.clear();
    s.textureMemory = 256u * 1024u * 1024u;
    s.desktopBits = 0;
    s.physicalMemory = 0;
}

void Faults::setNoDirect3D(bool none)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->noDirect3D = none;
}

// The count replaces what was left instead of adding to it: 3 followed by 1 leaves one failure,
// and 0 cancels the rest.
void Faults::failDeviceCreations(std::uint32_t count, Result code)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->deviceFailures = count;
    pState_->deviceFailureCode = code;
}

void Faults::setCooperativeLevel(Result code)
{
    pState_->cooperativeLevel = code;
}

void Faults::setResetResult(Result code)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->resetResult = code;
}

void Faults::setCapsOverride(std::function<void(Caps&)> edit)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->capsOverride = std::move(edit);
}

void Faults::setTextureFormatSupport(Format format, bool supported)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->formats[format] = supported;
}

void Faults::setAvailableTextureMemory(std::uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->textureMemory = bytes;
}

void Faults::failResourceCreations(std::uint32_t count, Result code)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->resourceFailures = count;
    pState_->resourceFailureCode = code;
}

void Faults::setDesktopBitsPerPixel(std::uint32_t bits)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->desktopBits = bits;
}

bool Faults::noDirect3D() const
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    return pState_->noDirect3D;
}

// The test and the decrement share one lock, so two threads cannot take the same failure. With a
// count of 2, two calls return true and the third returns false, leaving *pCode untouched.
bool Faults::takeDeviceCreationFailure(Result* pCode)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    if (pState_->deviceFailures == 0)
        return false;
    --pState_->deviceFailures;
    *pCode = pState_->deviceFailureCode;
    return true;
}

bool Faults::takeResourceCreationFailure(Result* pCode)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    if (pState_->resourceFailures == 0)
        return false;
    --pState_->resourceFailures;
    *pCode = pState_->resourceFailureCode;
    return true;
}

Result Faults::cooperativeLevel() const
{
    return pState_->cooperativeLevel;
}

Result Faults::resetResult() const
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    return pState_->resetResult;
}

// The function is copied under the lock but called outside it. The mutex is not recursive, so an
// edit that called back into Faults would otherwise deadlock.
void Faults::editCaps(Caps* pCaps) const
{
    std::function<void(Caps&)> edit;
    {
        std::lock_guard<std::mutex> guard(pState_->mutex);
        edit = pState_->capsOverride;
    }
    if (edit)
        edit(*pCaps);
}

int Faults::textureFormatSupport(Format format) const
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    // A lookup with find adds nothing to the map; the index operator would insert false and so
    // turn a mere question into a refusal.
    const auto it = pState_->formats.find(format);
    return it == pState_->formats.end() ? -1 : (it->second ? 1 : 0);
}

std::uint32_t Faults::availableTextureMemory() const
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    return pState_->textureMemory;
}

void Faults::setPhysicalMemory(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    pState_->physicalMemory = bytes;
}

std::uint64_t Faults::physicalMemory() const
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    return pState_->physicalMemory;
}

std::uint64_t physicalMemory()
{
    if (const std::uint64_t forced = Faults::instance().physicalMemory())
        return forced;
    // The struct keyword is needed because a function of the same name hides the type.
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    // The total is counted in units of mem_unit bytes: 2097152 units of 4096 bytes are 8 GiB.
    // Widening before the multiplication keeps such a product from overflowing where long has 32
    // bits.
    return std::uint64_t(info.totalram) * info.mem_unit;
}

std::uint32_t Faults::desktopBitsPerPixel() const
{
    std::lock_guard<std::mutex> guard(pState_->mutex);
    return pState_->desktopBits;
}

std::uint32_t desktopBitsPerPixel()
{
    if (const std::uint32_t forced = Faults::instance().desktopBitsPerPixel())
        return forced;
    // The video subsystem is started only if nobody has done so, and is left running. The
    // offscreen driver is the choice when the environment names none.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        if (!std::getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return 0;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    // Bytes per pixel, not the visual's depth: a 24-bit X11 desktop stores 32-bit pixels.
    return std::uint32_t(SDL_BYTESPERPIXEL(mode.format)) * 8;
}

} // namespace platform::gfx
