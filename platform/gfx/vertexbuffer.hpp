#pragma once
// A vertex buffer: a CPU copy that lock returns; a draw uploads it when it changed.
// Locks of any flags give the same memory, so a discarding lock keeps the old contents.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <vector>

namespace platform::gfx
{

class Device;
class DeviceImpl;

class VertexBuffer : public Unknown
{
public:
    // size 0 locks from the offset to the end.
    Result lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** ppData, std::uint32_t flags);
    Result unlock();
    Result getDesc(VertexBufferDesc* pDesc) const;
    Result getDevice(Device** ppDevice) const;

private:
    friend class DeviceImpl;
    VertexBuffer(Device* pDevice, const VertexBufferDesc& desc);
    ~VertexBuffer() override;

    Device* pDevice_;
    VertexBufferDesc desc_;
    std::vector<std::uint8_t> data_;
    bool locked_ = false;
    bool readOnlyLock_ = false;
    std::uint32_t dirtyBegin_ = 0;
    std::uint32_t dirtyEnd_ = 0;
    std::uint32_t lockBegin_ = 0;
    std::uint32_t lockEnd_ = 0;
    std::uint32_t glBuffer_ = 0;
};

} // namespace platform::gfx
