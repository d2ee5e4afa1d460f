#pragma once
// The body of a follow operation (followoperation.hpp), its fields in declaration order.

#include "persistence/persistence.hpp"

#include <cstdint>
#include <functional>

class VLLogActor;

class VLLogFollowOperationImpl
{
public:
    VLLogFollowOperationImpl() = default;
    VLLogFollowOperationImpl(const VLLogFollowOperationImpl&) = delete;
    VLLogFollowOperationImpl& operator=(const VLLogFollowOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogFollowOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogFollowOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogFollowOperationImpl& impl);

    // World time; 0 means never.
    double giveUpTime_ = 0.0;
    VLLogActor* pFollower_ = nullptr;
    std::int32_t state_ = 0;
    bool observing_ = false;
    // Called once on reach; never saved.
    std::function<void()> reachCallback_;
    float distance_ = 5.0f;
    bool finishAtStart_ = false;
    bool followerLink_ = true;
    bool finishOnReach_ = false;
};
