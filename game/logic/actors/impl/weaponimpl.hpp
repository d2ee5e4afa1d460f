#pragma once
// The body of a weapon (weapon.hpp).

#include "simulation/discreteevent.hpp"

#include "persistence/persistence.hpp"

class VLLogActor;
class VLLogIWeaponDelayedEvent;
class VLPhysWeapon;
class W4dEntity;

class VLLogWeaponImpl
{
public:
    VLLogWeaponImpl(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity);
    // Empty, for reading.
    VLLogWeaponImpl() = default;
    // Deletes the weapon data.
    ~VLLogWeaponImpl();
    VLLogWeaponImpl(const VLLogWeaponImpl&) = delete;
    VLLogWeaponImpl& operator=(const VLLogWeaponImpl&) = delete;

    static const char* perClassName() { return "VLLogWeaponImpl"; }
    friend void perWrite(PerOstream& out, const VLLogWeaponImpl& impl);
    friend void perRead(PerIstream& in, VLLogWeaponImpl& impl);

    double lastAttackTime_ = -100.0;
    double reloadDelay_ = 0.0;
    VLLogActor* pWielder_ = nullptr;
    // Owned.
    VLPhysWeapon* pWeapon_ = nullptr;
    W4dEntity* pEntity_ = nullptr;
    W4dEntity* pLink_ = nullptr;
    VLLogActor* pTarget_ = nullptr;
    // The pending strike: held here and by the event diary while it waits.
    SimDiscreteEvent::Ptr strikeEvent_;
    VLLogIWeaponDelayedEvent* pStrikeEvent_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const VLLogWeaponImpl& impl);
