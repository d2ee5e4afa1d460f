#pragma once
// One device creation attempt: presentation parameters, device type, vertex processing, and a
// checker of its own in which every failure counts as failure.

#include "render/d3dchecker.hpp"

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

namespace platform::gfx
{
class Device;
class Direct3D;
}

class RenDeviceCreator
{
public:
    RenDeviceCreator(std::uint32_t adapter, platform::gfx::WindowHandle window, bool windowed, int width, int height);

    bool createDevice(platform::gfx::Direct3D* d3d, platform::gfx::Ref<platform::gfx::Device>& dev);

    platform::gfx::PresentParameters& presentParameters() { return presentParams_; }
    platform::gfx::DeviceType deviceType() const { return deviceType_; }
    std::uint32_t vertexProcessing() const { return vertexProcessing_; }
    void vertexProcessing(std::uint32_t flags) { vertexProcessing_ = flags; }
    void backBufferCount(std::uint32_t n) { presentParams_.backBufferCount = n; }

private:
    platform::gfx::PresentParameters presentParams_;
    platform::gfx::DeviceType deviceType_ = platform::gfx::DeviceType::hal;
    std::uint32_t vertexProcessing_;
    RenD3DChecker checker_;
    platform::gfx::WindowHandle hWnd_;
    std::uint32_t adapterNo_;
};
