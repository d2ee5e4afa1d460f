#pragma once
// The body of a pick-up operation (pickupobjectoperation.hpp), its fields in declaration order.

#include "navigation/mobileactor.hpp"
#include "persistence/persistence.hpp"

class VLLogHandHeldObject;
class VLLogMobileActor;

class VLLogPickUpObjectOperationImpl
{
public:
    VLLogPickUpObjectOperationImpl() = default;
    VLLogPickUpObjectOperationImpl(const VLLogPickUpObjectOperationImpl&) = delete;
    VLLogPickUpObjectOperationImpl& operator=(const VLLogPickUpObjectOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogPickUpObjectOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogPickUpObjectOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogPickUpObjectOperationImpl& impl);

    VLLogMobileActor* pPicker_ = nullptr;
    // Not saved.
    NavMobileActor::Destination destination_;
    // Observed; null once the object has left the world.
    VLLogHandHeldObject* pObject_ = nullptr;
    // Not saved.
    bool observing_ = false;
    // The picker's motion mode is held while it stops; not saved.
    bool holdingMotion_ = false;
};
