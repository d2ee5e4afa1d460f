/*
 * Carries the state of one order to walk to a point and turn to face another, saved and restored
 * through the perWrite and perRead friends. Copying is deleted.
 */
#pragma once
// The body of a move-and-turn operation (moveandturnoperation.hpp), its fields in declaration
// order.

#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class VLLogMobileActor;

class VLLogMoveAndTurnOperationImpl
{
public:
    VLLogMoveAndTurnOperationImpl() = default;
    VLLogMoveAndTurnOperationImpl(const VLLogMoveAndTurnOperationImpl&) = delete;
    VLLogMoveAndTurnOperationImpl& operator=(const VLLogMoveAndTurnOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogMoveAndTurnOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogMoveAndTurnOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogMoveAndTurnOperationImpl& impl);

    static constexpr std::int32_t ON_THE_WAY = 0;
    static constexpr std::int32_t WAITING = 2;

    // A new body starts out waiting, not on the way, until the operation sets another state. The
    // constants leave the value 1 unnamed.
    std::int32_t state_ = WAITING;
    std::int32_t returnKind_ = 0;
    VLLogMobileActor* pActor_ = nullptr;
    MexPoint3d position_;
    MexPoint3d facePoint_;
    double startTime_ = 0.0;
    double delay_ = 0.0;
    // Not saved.
    bool observing_ = false;
};
