/*
 * Carries the state of one walk to a destination, saved and restored through the perWrite and
 * perRead friends. Copying is deleted.
 */
#pragma once
// The body of a move-to operation (movetooperation.hpp), its fields in declaration order.

#include "containers/list.hpp"
#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class VLLogMobileActor;

class VLLogMoveToOperationImpl
{
public:
    VLLogMoveToOperationImpl() = default;
    VLLogMoveToOperationImpl(const VLLogMoveToOperationImpl&) = delete;
    VLLogMoveToOperationImpl& operator=(const VLLogMoveToOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogMoveToOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogMoveToOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogMoveToOperationImpl& impl);

    double giveUpTime_ = 0.0;
    VLLogMobileActor* pActor_ = nullptr;
    MexPoint3d destination_;
    // Held by value, so the points go with the body; empty at first.
    ctl_list<MexPoint3d> path_;
    // Saved; nothing reads it.
    std::uint32_t reservedWord_ = 0xFFFFFFFFu;
    // Starts at -1, which no real distance can be; the hunting state also passes -1 when it orders
    // a move.
    float tolerance_ = -1.0f;
    bool observing_ = false;
    bool fromNetwork_ = false;
    bool ontoPlaceOfPower_ = false;
};
