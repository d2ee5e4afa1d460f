/*
 * Wraps a spell implementation in a handle that forwards its queries to it. The create functions
 * build the implementation and pass it straight to a new handle, which the caller then owns.
 * Questions about a wizard's mana, control limit or cost display test casterIsWizard first, and
 * casterWizard is asked for only when that holds.
 */
#include "game/logic/spells/spell.hpp"

#include "game/logic/spells/spellobserver.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"

#include <cassert>
#include <ostream>

VLLogSpell* VLLogSpell::create(VLLogActor* pCaster, std::string_view name, VLLogCastMode mode)
{
    // Casterless spells have to come from createCasterless, which uses another constructor of the
    // implementation; the assert checks this only in builds that keep asserts.
    assert(pCaster && mode != VLLogCastMode::CASTERLESS);
    return new VLLogSpell(new VLLogISpellImpl(pCaster, name, mode));
}

VLLogSpell* VLLogSpell::createCasterless(std::string_view name, bool remoteCopy)
{
    return new VLLogSpell(new VLLogISpellImpl(name, NO_RACE, remoteCopy));
}

VLLogSpell* VLLogSpell::createCasterless(std::string_view name, VLPhysRace race)
{
    return new VLLogSpell(new VLLogISpellImpl(name, race, false));
}

VLLogSpell::VLLogSpell(VLLogISpellImpl* pImpl) : pImpl_(pImpl)
{
}

VLLogSpell::~VLLogSpell()
{
    // The observer is told first, while the handle still has its implementation and can answer
    // queries; the counted pointer is dropped only after this body ends.
    if (pDeletionObserver_)
        pDeletionObserver_->spellDeleted(this);
    // A delivery that keeps the spell alive finishes without a weapon.
    pImpl_->deleteWeapon();
}

const string& VLLogSpell::name() const
{
    return pImpl_->name();
}

const VLPhysSpellData* VLLogSpell::spellData() const
{
    return pImpl_->spellData();
}

std::int32_t VLLogSpell::index() const
{
    return pImpl_->hasSpellData() ? pImpl_->spellData()->index() : -1;
}

std::int32_t VLLogSpell::cost() const
{
    return pImpl_->manaCost();
}

bool VLLogSpell::hasCaster() const
{
    return pImpl_->hasCaster();
}

VLLogActor* VLLogSpell::caster() const
{
    return pImpl_->caster();
}

bool VLLogSpell::casterIsWizard() const
{
    return pImpl_->casterIsWizard();
}

std::int32_t VLLogSpell::casterMana() const
{
    return casterIsWizard() ? pImpl_->casterWizard().mana() : 0;
}

bool VLLogSpell::casterAtControlLimit() const
{
    if (!casterIsWizard())
        return true;
    const VLLogWizard& wizard = pImpl_->casterWizard();
    // The comparison also covers a count above the limit: 6 controlled with a limit of 5 still
    // answers true.
    return wizard.controlledCount() >= wizard.controlLimit();
}

void VLLogSpell::showCostOnCaster() const
{
    if (casterIsWizard())
        pImpl_->casterWizard().setPendingManaCost(cost());
}

void VLLogSpell::clearCostOnCaster() const
{
    if (casterIsWizard())
        pImpl_->casterWizard().setPendingManaCost(0);
}

void VLLogSpell::setNetworkAnnounce(bool announce)
{
    pImpl_->setAnnounce(announce);
}

bool VLLogSpell::networkAnnounce() const
{
    return pImpl_->announces();
}

std::ostream& operator<<(std::ostream& out, const VLLogSpell& spell)
{
    const void* pAddress = &spell;
    out << "VLLogSpell " << pAddress << " start" << std::endl;
    out << *spell.pImpl_;
    return out << "VLLogSpell " << pAddress << " end" << std::endl;
}
