#pragma once
// The body of a use operation (useoperation.hpp), its fields in declaration order.

#include "persistence/persistence.hpp"

#include <cstdint>

class VLLogMobileActor;

class VLLogOperationUseImpl
{
public:
    VLLogOperationUseImpl() = default;
    VLLogOperationUseImpl(const VLLogOperationUseImpl&) = delete;
    VLLogOperationUseImpl& operator=(const VLLogOperationUseImpl&) = delete;

    static const char* perClassName() { return "VLLogOperationUseImpl"; }
    friend void perWrite(PerOstream& out, const VLLogOperationUseImpl& impl);
    friend void perRead(PerIstream& in, VLLogOperationUseImpl& impl);

    // Not saved.
    bool observing_ = false;
    VLLogMobileActor* pUser_ = nullptr;
    // 0 not yet moving, 1 moving, 2 used; not saved.
    std::int32_t state_ = 0;
};
