/*
 * Runs the attack cycle shared by all weapons. A target is set, attack has the kind start its
 * animation through fire, and a strike event scheduled for the hit moment comes back through
 * onStrikeEvent to the kind's strike. The state lives in one body object, which the weapon owns
 * and which is null until a read fills it. A weapon that was read needs its entity set and then
 * initialise before its link can be used.
 */
#include "game/logic/actors/weapon.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/weaponimpl.hpp"
#include "game/logic/actors/impl/wieldermotion.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/axismarker.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/weapondata.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "simulation/manager.hpp"
#include "system/registry.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <cassert>
#include <cctype>
#include <ostream>
#include <set>
#include <string>

namespace
{
// The clock for both stamping an attack and measuring the reload; mixing in simulation time would
// make the difference meaningless.
double worldNow()
{
    return W4dManager::instance().time();
}

// The meshes given their weapon line, by entity name and link name, for the whole run.
std::set<std::string>& markedMeshes()
{
    static std::set<std::string> keys;
    return keys;
}

// Only the first three characters count, in either case: "YES" and "yes, please" turn the lines
// on, while "ye" or an empty value does not.
bool weaponLinesWanted()
{
    const string value =
        SysRegistry::instance().queryStringValue("in game options", "display weapon lines", SysRegistry::CURRENT_USER);
    const std::string_view text(value.c_str());
    if (text.size() < 3)
        return false;
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != "yes"[i])
            return false;
    return true;
}
} // namespace

// The weapon data become the body's own and are deleted with it; the wielder and the entity are
// merely pointed to.
VLLogWeaponImpl::VLLogWeaponImpl(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity)
    : pWielder_(pWielder), pWeapon_(pWeapon), pEntity_(pEntity)
{
}

VLLogWeaponImpl::~VLLogWeaponImpl()
{
    delete pWeapon_;
}

void perWrite(PerOstream& out, const VLLogWeaponImpl& impl)
{
    out << impl.lastAttackTime_ << impl.pWielder_ << static_cast<const VLPhysWeapon*>(impl.pWeapon_);
}

void perRead(PerIstream& in, VLLogWeaponImpl& impl)
{
    in >> impl.lastAttackTime_;
    perReadLinkPointer(in, impl.pWielder_);
    perReadOwnedPointer(in, impl.pWeapon_);
    // After a failed read the pointers say nothing useful, so the first error is kept and the
    // checks below are skipped.
    if (in.failed())
        return;
    // Later code dereferences the wielder, the weapon and its data without a test, so a save that
    // lacks one of them is refused here.
    if (!impl.pWielder_ || !impl.pWeapon_)
        in.fail("a saved weapon lacks its wielder or its weapon data");
    else if (!impl.pWeapon_->weaponData())
        in.fail("a saved weapon names the weapon \"" + std::string(impl.pWeapon_->name().c_str()) +
                "\", which the data lack");
}

std::ostream& operator<<(std::ostream& out, const VLLogWeaponImpl& impl)
{
    const void* pAddress = &impl;
    return out << "VLLogWeaponImpl " << pAddress << " start\n"
               << static_cast<const void*>(impl.pWielder_) << ' ' << static_cast<const void*>(impl.pWeapon_) << '\n'
               << "VLLogWeaponImpl " << pAddress << " end\n";
}

// The set-up cannot run from here, because the kind's override is not in place while its base is
// being built; that is why the kind's constructor calls initialise itself.
VLLogWeapon::VLLogWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity)
    : pImpl_(new VLLogWeaponImpl(pWielder, pWeapon, pEntity))
{
    findLink();
}

VLLogWeapon::VLLogWeapon(PerConstructor) : pImpl_(nullptr)
{
}

// The pending event points back to this weapon and would strike through a dead object, so it goes
// before the body that holds it.
VLLogWeapon::~VLLogWeapon()
{
    if (pImpl_)
        removeStrike();
    delete pImpl_;
}

// The link comes first because the weapon lines are drawn on it and the kind's set-up may read it.
// For a weapon that was read, this is the first lookup.
void VLLogWeapon::initialise()
{
    findLink();
    showWeaponLines();
    setUp();
}

// Tries the weapon's main link, then the additional ones in order, then a wizard's cast link, and
// keeps the first that the entity has. Without an entity or data it leaves the link null and
// returns before the assertion.
void VLLogWeapon::findLink()
{
    VLLogWeaponImpl& impl = *pImpl_;
    impl.pLink_ = nullptr;
    W4dEntity* pEntity = impl.pEntity_;
    if (!pEntity || !impl.pWeapon_ || !impl.pWeapon_->weaponData())
        return;
    const VLPhysWeaponData& data = *impl.pWeapon_->weaponData();
    W4dEntity* pLink = nullptr;
    if (!pEntity->findLink(std::string_view(data.weaponLink().c_str()), &pLink))
        for (const string& name : data.additionalWeaponLinks())
            if (pEntity->findLink(std::string_view(name.c_str()), &pLink))
                break;
    // A wizard's weapon may leave from a link named as its cast link. While the wizard is being
    // built (its class's weapons) it is no wizard yet and has none.
    if (!pLink && impl.pWielder_->isWizard())
        if (const auto* pWizard = dynamic_cast<const VLLogWizard*>(impl.pWielder_); pWizard && pWizard->hasCastLink())
            pEntity->findLinkByPooledName(pWizard->castLink()->name(), &pLink);
    impl.pLink_ = pLink;
    // The class reader refuses a weapon without a link and the actor maker a model without it,
    // so no data file reaches this; a wizard's spell weapon may have none (it launches from the
    // aim entity).
    assert((impl.pLink_ || data.type() == SPELL_RANGED_LINEAR) && "Constructing a weapon: Cannot find link on entity, this is a fatal error. Weapons MUST "
                          "have a valid link name defined.");
}

void VLLogWeapon::showWeaponLines()
{
    W4dEntity* pLink = pImpl_->pLink_;
    // The tests run from left to right: the link must exist before its object is asked for, and
    // the registry is read only for a link that carries a mesh.
    if (!pLink || !pLink->hasPhysicalObject() || pLink->physicalObject()->kind() != W4dPhysicalObject::MESH_OBJECT ||
        !weaponLinesWanted())
        return;
    const std::string key = std::string(pImpl_->pEntity_->name().text().c_str()) + ":" + pLink->name().text().c_str();
    // The insertion succeeds once per entity and link name, so a second goblin with the same
    // weapon does not add the same line to the shared mesh again.
    if (markedMeshes().insert(key).second)
        if (auto* pInstance = dynamic_cast<RenFixedMeshInstance*>(&pLink->physicalObject()->meshInstance(0)))
        {
            // The mesh is shared by every copy of the model: the line shows on all of them.
            const MexLine3d& line = weaponData().line();
            const_cast<RenMesh&>(pInstance->mesh()).addLine(line.end1(), line.end2(), RenMaterial(RenColour::yellow()));
        }
    new VLPhysAxisMarker(pLink, MexTransform3d());
}

const VLPhysWeapon& VLLogWeapon::data() const
{
    return *pImpl_->pWeapon_;
}

// The data must exist: there is no null test here, although findLink puts up with their absence.
const VLPhysWeaponData& VLLogWeapon::weaponData() const
{
    return *pImpl_->pWeapon_->weaponData();
}

VLLogActor& VLLogWeapon::wielder() const
{
    return *pImpl_->pWielder_;
}

W4dEntity* VLLogWeapon::entity() const
{
    return pImpl_->pEntity_;
}

// The link is not looked up again, so it still belongs to the old entity until initialise runs.
void VLLogWeapon::setEntity(W4dEntity* pEntity)
{
    pImpl_->pEntity_ = pEntity;
}

W4dEntity* VLLogWeapon::link() const
{
    return pImpl_->pLink_;
}

bool VLLogWeapon::hasLink() const
{
    return pImpl_->pLink_ != nullptr;
}

VLLogActor* VLLogWeapon::target() const
{
    return pImpl_->pTarget_;
}

bool VLLogWeapon::hasTarget() const
{
    // A weapon whose read failed before its body aims at nothing.
    return pImpl_ && pImpl_->pTarget_ != nullptr;
}

double VLLogWeapon::lastAttackTime() const
{
    return pImpl_->lastAttackTime_;
}

float VLLogWeapon::rangeSquared() const
{
    return weaponData().squaredRange();
}

// With no entity at all the answer is null.
W4dEntity* VLLogWeapon::aimEntity() const
{
    W4dEntity* pAim = nullptr;
    if (pImpl_->pEntity_ && pImpl_->pEntity_->findLink("aim", &pAim))
        return pAim;
    return pImpl_->pEntity_;
}

double VLLogWeapon::timeUntilReady() const
{
    const double left = pImpl_->lastAttackTime_ + pImpl_->reloadDelay_ - worldNow();
    return left < 0.0 ? 0.0 : left;
}

// Decides whether an attack concerns the wielder's own movement: attack holds the motion and
// cancelStrike releases it under this same condition.
bool VLLogWeapon::isOnWieldersEntity() const
{
    return pImpl_->pWielder_ && pImpl_->pEntity_ == pImpl_->pWielder_->pEntity();
}

// The kind's fire runs first because its duration is needed for the hold and the reload. With an
// attack time of 2.0, an animation of 3.0 gives a reload of 3.0 and one of 1.2 gives 2.0. The
// wielder is held for the animation alone, not for the reload.
double VLLogWeapon::attack(NavFiringSolution* pSolution)
{
    const double duration = fire(pSolution);
    if (isOnWieldersEntity())
        pImpl_->pWielder_->holdMotion(duration);
    pImpl_->reloadDelay_ = weaponData().attackTime();
    if (duration > pImpl_->reloadDelay_)
        pImpl_->reloadDelay_ = duration;
    pImpl_->lastAttackTime_ = worldNow();
    return pImpl_->reloadDelay_;
}

void VLLogWeapon::setTarget(VLLogActor* pTarget, FireTests& fireTests)
{
    // The old attack is stopped while its target is still recorded. Setting the same target again
    // therefore also stops and restarts the attack.
    if (pImpl_->pTarget_)
        clearTarget();
    // Recorded before the kind starts, so that startAttacking can already rely on target().
    pImpl_->pTarget_ = pTarget;
    startAttacking(pTarget, fireTests);
}

void VLLogWeapon::clearTarget()
{
    if (!pImpl_->pTarget_)
        return;
    // The kind stops while the target is still set, and only then is it dropped. Without a target
    // nothing happens here, not even to a pending strike.
    stopAttacking();
    pImpl_->pTarget_ = nullptr;
    cancelStrike();
}

void VLLogWeapon::forgetTarget()
{
    pImpl_->pTarget_ = nullptr;
    // Unlike clearTarget, this leaves the wielder's motion as it is.
    removeStrike();
}

// Keeps at most one strike pending: a second call moves the event instead of adding another, so
// one attack cannot land twice.
void VLLogWeapon::scheduleStrike(double time)
{
    VLLogWeaponImpl& impl = *pImpl_;
    if (impl.pStrikeEvent_)
    {
        impl.pStrikeEvent_->time(time);
        return;
    }
    // Both members refer to the same event: the smart pointer is what the manager is given, the
    // plain one reaches the functions of the event's own type. They are set and cleared together.
    impl.pStrikeEvent_ = new VLLogIWeaponDelayedEvent(time, this);
    impl.strikeEvent_ = SimDiscreteEvent::Ptr(impl.pStrikeEvent_);
    SimManager::instance().add(impl.strikeEvent_);
}

void VLLogWeapon::removeStrike()
{
    VLLogWeaponImpl& impl = *pImpl_;
    if (!impl.pStrikeEvent_)
        return;
    // The event is cut off from the weapon first, so it cannot call back even if something else
    // still holds it. The manager then needs the smart pointer to find it, so that is reset only
    // afterwards.
    impl.pStrikeEvent_->forgetWeapon();
    SimManager::instance().remove(impl.strikeEvent_);
    impl.strikeEvent_.reset();
    impl.pStrikeEvent_ = nullptr;
}

void VLLogWeapon::cancelStrike()
{
    // Once the blow has fallen no event is pending, so the wielder's motion is not released and
    // the rest of the animation keeps its hold.
    if (!pImpl_->pStrikeEvent_)
        return;
    removeStrike();
    if (isOnWieldersEntity())
        pImpl_->pWielder_->releaseMotion();
}

bool VLLogWeapon::hasPendingStrike() const
{
    return pImpl_->pStrikeEvent_ != nullptr;
}

const VLLogIWeaponDelayedEvent* VLLogWeapon::strikeEvent() const
{
    return pImpl_->pStrikeEvent_;
}

void VLLogWeapon::onStrikeEvent()
{
    // Cleared before the blow, so that a strike which schedules another or drops the target does
    // not find the event that is just being carried out.
    pImpl_->strikeEvent_.reset();
    pImpl_->pStrikeEvent_ = nullptr;
    strike();
}

bool VLLogWeapon::isAirborne(const VLLogActor& actor)
{
    return actor.isMobile() && vlLogMotionModeOf(actor) != 0;
}

// Not the opposite of isAirborne: a mobile actor in a motion mode other than 0 and 1 is both
// airborne and low, and an actor that is not mobile is low and never airborne.
bool VLLogWeapon::isLow(const VLLogActor& actor)
{
    return !(actor.isMobile() && vlLogMotionModeOf(actor) == 1);
}

// A missing wielder counts as standing, and a usage mode other than the three known ones makes the
// weapon unusable.
bool VLLogWeapon::usableInCurrentMode() const
{
    const std::int32_t mode = weaponData().usageMode();
    if (mode == USE_ANYTIME)
        return true;
    const bool airborne = pImpl_->pWielder_ && isAirborne(*pImpl_->pWielder_);
    return (mode == USE_FLYING && airborne) || (mode == USE_STANDING && !airborne);
}

// Level means that both are low or neither is. A flying wielder with the scope below reaches a
// walker but not another flier, and one on the ground with the scope above reaches the flier
// alone. Range and facing are left to the fire test.
bool VLLogWeapon::canTarget(const VLLogActor& target) const
{
    if (!usableInCurrentMode())
        return false;
    const std::int32_t scope = weaponData().verticalScope();
    if (scope == SCOPE_ANYWHERE)
        return true;
    const bool targetLow = isLow(target);
    const bool wielderLow = !pImpl_->pWielder_ || isLow(*pImpl_->pWielder_);
    if (wielderLow)
        return targetLow ? scope == SCOPE_LEVEL : scope == SCOPE_ABOVE;
    return targetLow ? scope == SCOPE_BELOW : scope == SCOPE_LEVEL;
}

float VLLogWeapon::damageMultiplierAgainst(const VLLogActor& victim) const
{
    return damageMultiplier(weaponData(), victim);
}

float VLLogWeapon::damageMultiplier(const VLPhysWeaponData& data, const VLLogActor& victim)
{
    // Body type 0 is the undead one. The factors multiply: an undead factor of 2.0 and a special
    // body factor of 1.5 give 3.0, and a victim with neither trait gets 1.0.
    float multiplier = victim.bodyType() == 0 ? data.damageMultiplier(UNDEAD) : 1.0f;
    if (victim.hasSpecialBodyType())
        multiplier *= data.bodyTypeMultiplier(victim.specialBodyType());
    return multiplier;
}

bool VLLogWeapon::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    return event != 0;
}

void VLLogWeapon::print(std::ostream& out) const
{
    const void* pAddress = this;
    out << "VLLogWeapon " << pAddress << " start\n" << static_cast<const void*>(pImpl_) << '\n';
    // A weapon whose read failed may have no body; its null address is still printed above.
    if (pImpl_)
        out << *pImpl_;
    out << "VLLogWeapon " << pAddress << " end\n";
}

std::ostream& operator<<(std::ostream& out, const VLLogWeapon& weapon)
{
    weapon.print(out);
    return out;
}

void perWrite(PerOstream& out, const VLLogWeapon& weapon)
{
    out << static_cast<const W4dObserver&>(weapon) << static_cast<const VLLogWeaponImpl*>(weapon.pImpl_);
}

void perRead(PerIstream& in, VLLogWeapon& weapon)
{
    in >> static_cast<W4dObserver&>(weapon);
    perReadOwnedPointer(in, weapon.pImpl_);
    if (in.failed())
        return;
    // A null body can be read without the stream failing, so it needs its own refusal.
    // Registration comes last, and a weapon that could not be read is never registered.
    if (!weapon.pImpl_)
    {
        in.fail("a saved weapon has no body");
        return;
    }
    VLLogPersistence::instance().registerWeapon(&weapon);
}
