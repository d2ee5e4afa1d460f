#pragma once
// The body of a hand-to-hand weapon (hthweapon.hpp): the victim, the reach and its fire test.

#include "containers/countedptr.hpp"
#include "navigation/meleereach.hpp"
#include "persistence/persistence.hpp"

class NavFiringSolution;
class VLLogActor;

class VLLogHTHWeaponImpl
{
public:
    VLLogHTHWeaponImpl() = default;
    // Deletes the fire test.
    ~VLLogHTHWeaponImpl();
    VLLogHTHWeaponImpl(const VLLogHTHWeaponImpl&) = delete;
    VLLogHTHWeaponImpl& operator=(const VLLogHTHWeaponImpl&) = delete;

    static const char* perClassName() { return "VLLogHTHWeaponImpl"; }
    friend void perWrite(PerOstream&, const VLLogHTHWeaponImpl&) {}
    friend void perRead(PerIstream&, VLLogHTHWeaponImpl&) {}

    VLLogActor* pVictim_ = nullptr;
    CtlCountedPtr<NavMeleeReach> rangeArcShape_;
    // Owned.
    NavFiringSolution* pFireTest_ = nullptr;
};
