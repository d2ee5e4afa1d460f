#pragma once
// A weapon an actor holds: only its name is kept (and saved); its data are found by that name
// in the parameter data when it is made, read back and after every reload.

#include "containers/string.hpp"
#include "game/data/dataparser.hpp"
#include "persistence/constructor.hpp"

class PerIstream;
class PerOstream;
class VLPhysWeaponData;

class VLPhysWeaponImpl : public VLPhysDataObserver
{
public:
    explicit VLPhysWeaponImpl(const string& name);
    explicit VLPhysWeaponImpl(PerConstructor);
    ~VLPhysWeaponImpl() override;
    VLPhysWeaponImpl(const VLPhysWeaponImpl&) = delete;
    VLPhysWeaponImpl& operator=(const VLPhysWeaponImpl&) = delete;

    void dataReloaded() override;

    const string& name() const { return name_; }
    // Null when the loaded data have no weapon of the name.
    const VLPhysWeaponData* weaponData() const { return pData_; }

    static const char* perClassName() { return "VLPhysWeaponImpl"; }
    friend void perWrite(PerOstream& out, const VLPhysWeaponImpl& impl);
    friend void perRead(PerIstream& in, VLPhysWeaponImpl& impl);

private:
    void attach();

    string name_;
    const VLPhysWeaponData* pData_ = nullptr;
    bool observing_ = false;
};

class VLPhysWeapon
{
public:
    explicit VLPhysWeapon(const string& name);
    explicit VLPhysWeapon(PerConstructor);
    ~VLPhysWeapon();
    VLPhysWeapon(const VLPhysWeapon&) = delete;
    VLPhysWeapon& operator=(const VLPhysWeapon&) = delete;

    // Null when the loaded data have no weapon of the name.
    const VLPhysWeaponData* weaponData() const;
    const string& name() const;

    static const char* perClassName() { return "VLPhysWeapon"; }
    friend void perWrite(PerOstream& out, const VLPhysWeapon& weapon);
    friend void perRead(PerIstream& in, VLPhysWeapon& weapon);

private:
    VLPhysWeaponImpl* pImpl_;
};
