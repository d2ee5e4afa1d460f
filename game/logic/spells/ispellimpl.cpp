#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/spells/ispellctdptr.hpp"
#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

#include <cassert>
#include <ostream>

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
    // No projectile weapon is made yet (makeWeapon).
    assert(!pWeapon_);
    pWeapon_ = nullptr;
}

void VLLogISpellImpl::makeWeapon()
{
    // The projectile weapons make the weapon of a location spell that fires one here.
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
