// The actor's weapons, its target shape and the melee rolls.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/weaponlinkcheck.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"

#include "game/data/actor.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/weapondata.hpp"
#include "maths/basicrandom.hpp"
#include "navigation/target.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <algorithm>

namespace
{
// The draws of every actor's attack rolls, and of every defence roll: seeded through the
// recorder on first use.
MexBasicRandom& attackRandom()
{
    // Attack and defence draw from separate generators, so the number of attack rolls does not
    // shift the sequence of defence rolls.
    static MexBasicRandom random;
    return random;
}

MexBasicRandom& defenceRandom()
{
    static MexBasicRandom random;
    return random;
}

// Both sides are cast first, as a whole-number division would lose the fraction.
float uniform(MexBasicRandom& random)
{
    return static_cast<float>(random.next()) / static_cast<float>(MexBasicRandom::range());
}
} // namespace

// The index is not checked; it must be below the number of weapons built.
VLLogWeapon& VLLogActor::weapon(std::size_t index) const
{
    return *pImpl_->weapons_[index];
}

// Appends to the list without emptying it, so a rebuild needs deleteWeapons first, as applyUpgrade
// and revertUpgrade do. Each physical weapon is handed to a logic weapon or deleted in the last
// branch.
void VLLogActor::buildWeapons()
{
    VLLogActorImpl& impl = *pImpl_;
    for (const string& name : physicalData().weaponNames())
    {
        auto* pWeapon = new VLPhysWeapon(name);
        const VLPhysWeaponData* pData = pWeapon->weaponData();
        // Without weapon data the type is -1, which keeps the code below from reading through the
        // null pointer.
        const std::int32_t type = pData ? pData->type() : -1;
        if (type == CLOSE_COMBAT)
        {
            impl.weapons_.push_back(new VLLogHTHWeaponCreature(this, pWeapon));
            continue;
        }
        // Relies on the order of the enumeration: the types from RANGED_ARC to SPELL_RANGED_LINEAR
        // ask for an impact effector, the others go on with an empty one.
        const VLLogProjectileWeapon::EffectorPtr effector =
            type >= RANGED_ARC && type <= SPELL_RANGED_LINEAR ? VLLogProjectileWeapon::impactEffectorFor(*pData, race())
                                                               : VLLogProjectileWeapon::EffectorPtr();
        // A spell's weapon needs its spell's effector.
        if (type == RANGED_ARC)
        {
            auto* pArced = new VLLogArcedProjectileWeapon(this, pWeapon, pEntity(), effector);
            pArced->setFriendlyFireGuard(true);
            impl.weapons_.push_back(pArced);
        }
        else if (type == RANGED_LINEAR || (type == SPELL_RANGED_LINEAR && effector.isSet()))
            impl.weapons_.push_back(new VLLogLinearProjectileWeapon(this, pWeapon, pEntity(), effector));
        else
            delete pWeapon;
    }
    // Starts again from 0, so a longer range from before an upgrade does not survive. Ranges of 5,
    // 12 and 8 give 12.
    impl.maxWeaponRange_ = 0.0f;
    for (const VLLogWeapon* pWeapon : impl.weapons_)
        impl.maxWeaponRange_ = std::max(impl.maxWeaponRange_, pWeapon->weaponData().range());
    notifyObservers(1, WEAPONS_BUILT);
}

// Observers hear of it once the weapons are gone, so they must drop their weapon pointers without
// using them. The stored maximum range is left as it was.
void VLLogActor::deleteWeapons()
{
    ctl_pvector<VLLogWeapon>& weapons = pImpl_->weapons_;
    while (!weapons.empty())
    {
        delete weapons.back();
        weapons.pop_back();
    }
    notifyObservers(1, WEAPONS_DELETED);
}

void VLLogActor::buildSpellTactics()
{
    // A read actor whose body has not found its class again yet has nothing to build from.
    const VLPhysActor* pPhysical = pImpl_->pPhysicalActor_;
    if (!pPhysical || !pPhysical->objectData())
        return;
    const double now = SimManager::instance().simTime().time();
    // An ability for which construct gives no targeter is skipped. The list holds raw pointers, so
    // release hands over ownership and deleteSpellTactics has to delete them.
    for (const auto& pRecord : pPhysical->objectData()->specialAbilities())
        if (std::unique_ptr<SpellTacticTargeter> pTargeter = SpellTacticTargeter::construct(*this, *pRecord, now))
            pImpl_->spellTactics_.push_back(pTargeter.release());
}

void VLLogActor::deleteSpellTactics()
{
    ctl_pvector<SpellTacticTargeter>& targeters = pImpl_->spellTactics_;
    while (!targeters.empty())
    {
        delete targeters.back();
        targeters.pop_back();
    }
}

SpellTacticTargeter& VLLogActor::spellTactic(std::size_t index) const
{
    return *pImpl_->spellTactics_[index];
}

// One weapon is enough. The cheaper question of whether the weapon can target the actor at all
// comes before the fire test.
bool VLLogActor::canAttackWithAnyWeapon(VLLogActor& target) const
{
    for (VLLogWeapon* pWeapon : pImpl_->weapons_)
    {
        if (!pWeapon->canTarget(target))
            continue;
        const NavAttackResult code = pWeapon->fireTest(target, nullptr, nullptr);
        // A range over the enumeration's order: a weapon that is merely not aimed yet still counts
        // as able to attack, so reordering the values would change the answer.
        if (code >= ATTACK_NOT_AIMED && code <= ATTACK_CLEAR)
            return true;
    }
    return false;
}

bool VLLogActor::firedWithin(double seconds) const
{
    // World time, not the simulation time used for spell tactics: weapons' last attack times are
    // compared with this clock.
    const double now = W4dManager::instance().time();
    if (std::any_of(pImpl_->weapons_.begin(), pImpl_->weapons_.end(),
                    [&](const VLLogWeapon* pWeapon) { return now - pWeapon->lastAttackTime() < seconds; }))
        return true;
    // The overhead weapon is not in weapons_, so it is asked separately.
    const VLLogOverheadWeapon* pOverhead = pImpl_->pOverheadWeapon_;
    return pOverhead && now - pOverhead->weapon().lastAttackTime() < seconds;
}

// Both checks come before the old weapon is ended, so a kind without a name, or a model without
// its link, leaves the present weapon in place.
void VLLogActor::createOverheadWeapon(std::int32_t kind)
{
    const std::string_view name = vlLogOverheadWeaponName(kind);
    if (name.empty() || !vlLogOverheadModelHasLink(name))
        return;
    // The old one would fight on beside the new one.
    deleteOverheadWeapon();
    if (kind == 0)
        pImpl_->pOverheadWeapon_ = new VLLogOverheadWeaponExcalibur(this);
    else
        pImpl_->pOverheadWeapon_ = new VLLogOverheadWeaponScythianBow(this);
    onOverheadWeaponCreated();
}

void VLLogActor::deleteOverheadWeapon()
{
    if (VLLogOverheadWeapon* pOverhead = pImpl_->pOverheadWeapon_)
    {
        // Cleared before finish, so that code reached from there already finds the actor without
        // an overhead weapon. The object is not deleted here, unlike in destroyOverheadWeapon.
        pImpl_->pOverheadWeapon_ = nullptr;
        pOverhead->finish();
    }
}

void VLLogActor::destroyOverheadWeapon()
{
    if (VLLogOverheadWeapon* pOverhead = pImpl_->pOverheadWeapon_)
    {
        pImpl_->pOverheadWeapon_ = nullptr;
        // Not left to the simulation manager: the process may delete it first while it goes.
        pOverhead->endWithWielder();
        delete pOverhead;
    }
}

// Drops the pointer only; the weapon is neither ended nor deleted.
void VLLogActor::forgetOverheadWeapon()
{
    pImpl_->pOverheadWeapon_ = nullptr;
}

bool VLLogActor::hasOverheadWeapon() const
{
    return pImpl_->pOverheadWeapon_ != nullptr;
}

// Kind 0 is a real weapon, so -1 has to stand for none.
std::int32_t VLLogActor::overheadWeaponKind() const
{
    return pImpl_->pOverheadWeapon_ ? pImpl_->pOverheadWeapon_->kind() : -1;
}

// Unlike its neighbours, this may be asked of an actor that has no implementation object.
VLLogOverheadWeapon* VLLogActor::overheadWeapon() const
{
    return pImpl_ ? pImpl_->pOverheadWeapon_ : nullptr;
}

// The empty test matters because deleteWeapons does not reset the stored range.
float VLLogActor::maxWeaponRange() const
{
    return pImpl_->weapons_.empty() ? 0.0f : pImpl_->maxWeaponRange_;
}

float VLLogActor::rollAttack() const
{
    // attackSkill already holds the attack multiplier, so it must not be applied again.
    return uniform(attackRandom()) * static_cast<float>(attackSkill());
}

float VLLogActor::rollDefence(const VLLogActor& attacker) const
{
    // The aggression target is the target of the actor's attack order.
    const bool defending = pImpl_->pStrategyQueue_->isAttacking() && pImpl_->pAggressionTarget_ == &attacker;
    // Defence counts in full only against the actor's own attack target and by half against
    // others: skill 40 and a draw of 0.5 give 20 or 10.
    return uniform(defenceRandom()) * static_cast<float>(pImpl_->defenceSkill_) * (defending ? 1.0f : 0.5f);
}

void VLLogActor::igniteFromWeapon(const VLPhysBurnData& data, const MexPoint3d& position, VLPhysRace race)
{
    pImpl_->burnData_.igniteFromWeapon(data, position, race);
}

void VLLogActor::setBurning(double duration, std::string_view flameModel, std::int32_t modifier, double percentage,
                            const MexPoint3d& position, std::int32_t race)
{
    pImpl_->burnData_.ignite(duration, flameModel, modifier, percentage, position, race);
}

bool VLLogActor::isBurning() const
{
    return pImpl_->burnData_.isBurning();
}
