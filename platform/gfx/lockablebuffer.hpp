#pragma once
// What a vertex and an index buffer share: a CPU copy that lock returns, and the range of it
// written since a draw last uploaded it.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <vector>

namespace platform::gfx
{

class Device;
class DeviceImpl;

class LockableBuffer : public Unknown
{
public:
    // size 0 locks from the offset to the end.
    Result lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** ppData, std::uint32_t flags);
    Result unlock();
    Result getDevice(Device** ppDevice) const;

protected:
    LockableBuffer(Device* pDevice, std::uint32_t size);
    ~LockableBuffer() override;

    Device* pDevice_;

private:
    friend class DeviceImpl;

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
