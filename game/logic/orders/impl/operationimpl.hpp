/*
 * Carries the state common to operations, apart from the bodies of the special kinds. The
 * sub-operation and the waypoint marker are owned through bare pointers and no destructor is
 * declared here, so destroying the body does not delete them; its holder has to do that.
 */
#pragma once
// The body of an operation (operation.hpp), its fields in declaration order.

#include "game/logic/orders/commandid.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "persistence/persistence.hpp"

#include <cstdint>

class VLLogOperation;
class W4dEntity;

class VLLogOperationImpl
{
public:
    VLLogOperationImpl(VLLogOperationType type, std::int32_t constructionArgument);
    // Leaves placeholder values, such as the type MOVE_TO, for perRead or the holder to overwrite.
    VLLogOperationImpl() = default;
    VLLogOperationImpl(const VLLogOperationImpl&) = delete;
    VLLogOperationImpl& operator=(const VLLogOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogOperationImpl& impl);

    VLLogOperationType type_ = VLLogOperationType::MOVE_TO;
    std::int32_t state_ = 0;
    // Saved and restored; nothing reads it.
    std::int32_t reservedWord_ = 1;
    double creationTime_ = 0.0;
    // Owned.
    VLLogOperation* pSubOperation_ = nullptr;
    // Saved and restored; nothing reads it.
    std::int32_t constructionArgument_ = 0;
    // Owned.
    W4dEntity* pWaypointMarker_ = nullptr;
    std::int32_t waypointKind_ = 0;
    bool finished_ = false;
    bool networkCopy_ = false;
    VLLogCommandId commandId_;
    bool userOrder_ = false;
    bool hasCommandId_ = false;
    bool followUntilDeathOrTermination_ = false;
};
