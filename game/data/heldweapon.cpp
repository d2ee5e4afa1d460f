/*
 * Keeps a held weapon tied by name to the current parameter data. A new weapon attaches in its
 * constructor, a loaded one only once its name has been read: it registers as an observer and
 * looks up its data. Each reload repeats the lookup, so a data pointer must not be kept across
 * one. The outer class owns the implementation and saves it through a pointer.
 */
#include "game/data/heldweapon.hpp"

#include "persistence/persistence.hpp"
#include "persistence/string.hpp"

VLPhysWeaponImpl::VLPhysWeaponImpl(const string& name) : name_(name)
{
    attach();
}

VLPhysWeaponImpl::VLPhysWeaponImpl(PerConstructor)
{
}

VLPhysWeaponImpl::~VLPhysWeaponImpl()
{
    // False for an object made for reading whose name was never read, as that one was not
    // registered.
    if (observing_)
        VLPhysDataParser::instance().removeObserver(this);
}

void VLPhysWeaponImpl::attach()
{
    VLPhysDataParser& parser = VLPhysDataParser::instance();
    parser.addObserver(this);
    observing_ = true;
    pData_ = parser.weaponData(name_);
}

void VLPhysWeaponImpl::dataReloaded()
{
    pData_ = VLPhysDataParser::instance().weaponData(name_);
}

void perWrite(PerOstream& out, const VLPhysWeaponImpl& impl)
{
    out << impl.name_;
}

void perRead(PerIstream& in, VLPhysWeaponImpl& impl)
{
    in >> impl.name_;
    // Must follow the read of the name, which the lookup uses.
    impl.attach();
}

VLPhysWeapon::VLPhysWeapon(const string& name) : pImpl_(new VLPhysWeaponImpl(name))
{
}

VLPhysWeapon::VLPhysWeapon(PerConstructor) : pImpl_(nullptr)
{
}

VLPhysWeapon::~VLPhysWeapon()
{
    delete pImpl_;
}

const VLPhysWeaponData* VLPhysWeapon::weaponData() const
{
    // The implementation is null between construction for reading and perRead.
    return pImpl_ == nullptr ? nullptr : pImpl_->weaponData();
}

const string& VLPhysWeapon::name() const
{
    static const string none;
    return pImpl_ == nullptr ? none : pImpl_->name();
}

void perWrite(PerOstream& out, const VLPhysWeapon& weapon)
{
    out << static_cast<const VLPhysWeaponImpl*>(weapon.pImpl_);
}

void perRead(PerIstream& in, VLPhysWeapon& weapon)
{
    delete weapon.pImpl_;
    weapon.pImpl_ = nullptr;
    perReadOwnedPointer(in, weapon.pImpl_);
}
