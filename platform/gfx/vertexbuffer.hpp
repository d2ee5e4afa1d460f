#pragma once
// A vertex buffer: a CPU copy that lock returns; a draw uploads it when it changed.
// Locks of any flags give the same memory, so a discarding lock keeps the old contents.

#include "platform/gfx/lockablebuffer.hpp"
#include "platform/gfx/types.hpp"

namespace platform::gfx
{

class DeviceImpl;

class VertexBuffer : public LockableBuffer
{
public:
    Result getDesc(VertexBufferDesc* pDesc) const;

private:
    friend class DeviceImpl;
    VertexBuffer(Device* pDevice, const VertexBufferDesc& desc);
    ~VertexBuffer() override;

    VertexBufferDesc desc_;
};

} // namespace platform::gfx
