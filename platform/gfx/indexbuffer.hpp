#pragma once
// An index buffer of 16- or 32-bit indices: a CPU copy that lock returns; a draw uploads it
// when it changed.

#include "platform/gfx/lockablebuffer.hpp"
#include "platform/gfx/types.hpp"

namespace platform::gfx
{

class DeviceImpl;

class IndexBuffer : public LockableBuffer
{
public:
    Result getDesc(IndexBufferDesc* pDesc) const;

private:
    friend class DeviceImpl;
    IndexBuffer(Device* pDevice, const IndexBufferDesc& desc);
    ~IndexBuffer() override;

    IndexBufferDesc desc_;
};

} // namespace platform::gfx
