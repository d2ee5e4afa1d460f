#pragma once
// The graphics system: one adapter (the OpenGL implementation), its capabilities, the texture
// formats it takes, and device creation.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>

namespace platform::gfx
{

class Device;

class Direct3D : public Unknown
{
public:
    std::uint32_t getAdapterCount() const;
    Result getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps* pCaps) const;
    // Texture formats: R5G6B5, X1R5G5B5, A1R5G5B5, X4R4G4B4, A4R4G4B4, X8R8G8B8 and A8R8G8B8
    // are taken; R8G8B8, A8R3G3B2 and the rest answer err::notAvailable (see Faults).
    Result checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
                             ResourceType resourceType, Format checkFormat) const;
    // A null window gives a device without a window (the frame is only read back).
    // pParameters: the back buffer is R5G6B5, X8R8G8B8 or A8R8G8B8 (unknown means X8R8G8B8),
    // its size 0 by 0 means the window's drawable size (640 by 480 without a window); the
    // depth buffer is 16-bit when asked for. The flags and back buffer count are recorded.
    Result createDevice(std::uint32_t adapter, DeviceType type, WindowHandle focusWindow, std::uint32_t behaviourFlags,
                        PresentParameters* pParameters, Device** ppDevice);

private:
    friend Direct3D* createDirect3D(std::uint32_t version);
    Direct3D() = default;
    ~Direct3D() override = default;
};

// Null when the version is not sdkVersion (or Faults says so).
Direct3D* createDirect3D(std::uint32_t version);

} // namespace platform::gfx
