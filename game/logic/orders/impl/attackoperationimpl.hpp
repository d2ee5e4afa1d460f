/*
 * Carries the state of one attack between updates, with public fields for the operation to work on
 * directly. The perWrite and perRead friends save and restore it, and copying is deleted, so a
 * body is passed by pointer or reference.
 */
#pragma once
// The body of an attack operation (attackoperation.hpp), its fields in declaration order.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/countedptr.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class NavWatch;
class NavWeaponSelector;
class VLLogActor;

class VLLogAttackOperationImpl
{
public:
    VLLogAttackOperationImpl() = default;
    VLLogAttackOperationImpl(const VLLogAttackOperationImpl&) = delete;
    VLLogAttackOperationImpl& operator=(const VLLogAttackOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogAttackOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogAttackOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogAttackOperationImpl& impl);

    // World time.
    double nextAttackTime_ = 0.0;
    VLLogActor* pAttacker_ = nullptr;
    // A bare pointer that keeps nothing alive by itself; the counted reference is in
    // strategyHolder_.
    NavWeaponSelector* pMotionStrategy_ = nullptr;
    // The reference handed to the navigation body.
    CtlCountedPtr<NavWatch> strategyHolder_;
    std::int32_t state_ = 0;
    bool startedOnPlaceOfPower_ = false;
    bool observing_ = false;
    std::int32_t kind_ = 0;
    Disposition disposition_ = Disposition::NEUTRAL;
};
