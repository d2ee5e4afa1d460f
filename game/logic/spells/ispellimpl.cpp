/*
 * Builds a spell's working parts from its name and keeps them in step with the caster and the game
 * data. Both constructors end in rebuild(), which a data reload runs again: old parts go, the data
 * are looked up, then the module and, with a caster, the weapon are made. Losing the caster
 * removes only the weapon, so the module can still finish pending deliveries.
 */
#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/spells/ispellctdptr.hpp"
#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/spellimpacteffector.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/projectileweapon.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/weapondata.hpp"

#include <cassert>
#include <ostream>

// The caster must not be null: its race is read in the initialiser list, before any test could
// run.
VLLogISpellImpl::VLLogISpellImpl(VLLogActor* pCaster, std::string_view name, VLLogCastMode mode)
    : race_(pCaster->race()), pCaster_(pCaster), name_(name), castMode_(mode)
{
    pCaster_->attach(this);
    construct();
}

VLLogISpellImpl::VLLogISpellImpl(std::string_view name, VLPhysRace race, bool remoteCopy)
    : race_(race), name_(name), castMode_(VLLogCastMode::CASTERLESS), remoteCopy_(remoteCopy)
{
    construct();
}

void VLLogISpellImpl::construct()
{
    VLPhysDataParser::instance().addObserver(this);
    rebuild();
}

VLLogISpellImpl::~VLLogISpellImpl()
{
    assert(referenceCount_ == 0);
    VLPhysDataParser::instance().removeObserver(this);
    if (pCaster_)
        pCaster_->detach(this);
    deleteModule();
    deleteWeapon();
}

bool VLLogISpellImpl::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    if (event == 0 || (event == 1 && data == VLLogWizard::SPELL_BOOK_REBUILT))
    {
        // Answering false ends the observation, so no detach is needed here; with the caster
        // pointer cleared, the destructor will not detach a second time.
        forgetCaster();
        return false;
    }
    return true;
}

void VLLogISpellImpl::dataReloaded()
{
    rebuild();
}

void VLLogISpellImpl::rebuild()
{
    // Both parts go before the lookup because the module keeps the address of the spell data,
    // which a reload may replace.
    deleteModule();
    deleteWeapon();
    pSpellData_ = VLPhysSpellDataStore::instance().spellData(std::string_view(name_.c_str(), name_.length()));
    makeModule();
    if (pCaster_)
        makeWeapon();
}

void VLLogISpellImpl::forgetCaster()
{
    pCaster_ = nullptr;
    pCastOrigin_ = nullptr;
    deleteWeapon();
}

void VLLogISpellImpl::deleteModule()
{
    delete pModule_;
    pModule_ = nullptr;
}

void VLLogISpellImpl::makeModule()
{
    pModule_ = VLLogISpellEffectorModule::create(*this);
}

void VLLogISpellImpl::deleteWeapon()
{
    // The weapon's effector counts this spell; whoever calls holds another count.
    VLLogProjectileWeapon* pWeapon = pWeapon_;
    // Cleared before the delete, so anything that runs during the weapon's destruction sees a
    // spell without a weapon.
    pWeapon_ = nullptr;
    delete pWeapon;
}

void VLLogISpellImpl::makeWeapon()
{
    if (!pSpellData_ || !pSpellData_->isTargetedAtLocation() || !pSpellData_->firesProjectile())
        return;
    auto* pWeapon = new VLPhysWeapon(pSpellData_->weaponName());
    const VLPhysWeaponData* pData = pWeapon->weaponData();
    const std::int32_t type = pData ? pData->type() : -1;
    if (type != RANGED_ARC && type != RANGED_LINEAR && type != SPELL_RANGED_LINEAR)
    {
        // Nothing has taken ownership of the weapon data object yet, so it is freed by hand on
        // this path.
        delete pWeapon;
        return;
    }
    // The effector's count forms a cycle: the spell owns the weapon, and the weapon keeps the
    // spell alive. The count cannot reach 0 until deleteWeapon() breaks it. During construction
    // this is the first count, raising 0 to 1; were the effector not to keep it, the temporary
    // pointer would delete the half-built spell.
    const VLLogProjectileWeapon::EffectorPtr effector(new VLLogIImpactEffectorSpellProjectile(countedPointer()));
    if (type == RANGED_ARC)
        pWeapon_ = new VLLogArcedProjectileWeapon(pCaster_, pWeapon, pCaster_->pEntity(), effector);
    else
        pWeapon_ = new VLLogLinearProjectileWeapon(pCaster_, pWeapon, pCaster_->pEntity(), effector);
}

void VLLogISpellImpl::rebuildWeapon()
{
    deleteWeapon();
    if (pCaster_)
        makeWeapon();
}

bool VLLogISpellImpl::casterIsWizard() const
{
    return pCaster_ && pCaster_->isWizard();
}

VLLogWizard& VLLogISpellImpl::casterWizard() const
{
    assert(casterIsWizard());
    return static_cast<VLLogWizard&>(*pCaster_);
}

VLLogISpellCtdPtr VLLogISpellImpl::countedPointer()
{
    return VLLogISpellCtdPtr(this);
}

std::int32_t VLLogISpellImpl::manaCost() const
{
    if (!pSpellData_)
        return 0;
    // A wizard's price comes from its portmanteau and may differ from the data's cost; once the
    // caster is forgotten, the plain cost applies.
    if (casterIsWizard())
        return casterWizard().portmanteau().spellCost(*pSpellData_);
    return pSpellData_->cost();
}

std::ostream& operator<<(std::ostream& out, const VLLogISpellImpl& impl)
{
    const void* pAddress = &impl;
    out << "VLLogISpellImpl " << pAddress << " start" << std::endl;
    out << impl.name_ << " race " << static_cast<int>(impl.race_) << " cast mode "
        << static_cast<int>(impl.castMode_) << std::endl;
    return out << "VLLogISpellImpl " << pAddress << " end" << std::endl;
}
