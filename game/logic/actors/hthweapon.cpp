/*
 * Carries a melee blow from aim to damage. startStrikeOn points the fire test at a victim and
 * watches it, fire plays an animation and schedules the strike, strike hits whoever is still the
 * victim, and endStrike lets go. The fire test and its reach are made on first use and kept in
 * pHthImpl_ beside the victim. While a victim is set the weapon is attached to it as an observer,
 * so pointer and attachment have to change together.
 */
#include "game/logic/actors/hthweapon.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/hthweaponimpl.hpp"
#include "game/logic/actors/impl/wieldermotion.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/classdata.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/weapondata.hpp"
#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "navigation/meleesolution.hpp"
#include "navigation/target.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

VLLogHTHWeaponImpl::~VLLogHTHWeaponImpl()
{
    // The body owns the fire test; the victim is merely watched and is not deleted here.
    delete pFireTest_;
}

VLLogHTHWeapon::VLLogHTHWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity)
    : VLLogWeapon(pWielder, pWeapon, pEntity), pHthImpl_(new VLLogHTHWeaponImpl)
{
}

// The body stays null until perRead fills it, which is why the destructor and beNotified test for
// it.
VLLogHTHWeapon::VLLogHTHWeapon(PerConstructor) : VLLogWeapon(PerConstructor{}), pHthImpl_(nullptr)
{
}

VLLogHTHWeapon::~VLLogHTHWeapon()
{
    // Detaching reads the victim from the body, so it comes before the delete; without it the
    // victim would go on notifying a dead weapon.
    if (pHthImpl_)
        detachFromVictim();
    delete pHthImpl_;
}

bool VLLogHTHWeapon::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    if (event == 0 && pHthImpl_ && pSubject == pHthImpl_->pVictim_)
    {
        // The victim's target shape goes with it: the fire test lets go of it too.
        pHthImpl_->pVictim_ = nullptr;
        if (pHthImpl_->pFireTest_)
            pHthImpl_->pFireTest_->clearTarget();
        // The base weapon keeps a target of its own, which may be the same actor and must be
        // dropped as well.
        if (target() == pSubject)
            forgetTarget();
    }
    return VLLogWeapon::beNotified(pSubject, event, data);
}

void VLLogHTHWeapon::ensureFireTest()
{
    VLLogHTHWeaponImpl& impl = *pHthImpl_;
    if (impl.pFireTest_)
        return;
    const VLPhysWeaponData& data = weaponData();
    // The reach takes the cosine of the arc, not the angle: an arc of pi/3 radians is stored as
    // 0.5.
    impl.rangeArcShape_ = Reach(new NavMeleeReach(data.range(), std::cos(data.horizontalFireArc())));
    VLLogActor& holder = wielder();
    // A wielder with a navigation body is tested from that body. Another is tested from its
    // entity, with the clearance of its immobile data, or 0 when it has none.
    if (NavMobileActor* pBody = vlLogNavigationBodyOf(holder))
        impl.pFireTest_ = new NavActorMeleeSolution(*pBody, impl.rangeArcShape_);
    else
    {
        const auto* pImmobile = dynamic_cast<const VLPhysImmobileObjectData*>(&holder.physicalData());
        impl.pFireTest_ =
            new NavMountMeleeSolution(holder.pEntity(), pImmobile ? pImmobile->clearance() : 0.0f, impl.rangeArcShape_);
    }
}

const VLLogHTHWeapon::Reach& VLLogHTHWeapon::rangeArcShape()
{
    ensureFireTest();
    return pHthImpl_->rangeArcShape_;
}

NavFiringSolution& VLLogHTHWeapon::fireTestObject()
{
    ensureFireTest();
    return *pHthImpl_->pFireTest_;
}

VLLogActor* VLLogHTHWeapon::victim() const
{
    return pHthImpl_->pVictim_;
}

void VLLogHTHWeapon::refreshRangeAndArc()
{
    VLLogHTHWeaponImpl& impl = *pHthImpl_;
    // Nothing to refresh before the first use: ensureFireTest will read the weapon's data as it is
    // then.
    if (!impl.rangeArcShape_.isSet())
        return;
    // The reach keeps its height band and facing entity.
    const VLPhysWeaponData& data = weaponData();
    NavMeleeReach& old = *impl.rangeArcShape_;
    NavMeleeReach fresh(data.range(), std::cos(data.horizontalFireArc()));
    if (old.heightLimited())
        fresh.setHeightBand(old.reachLow(), old.reachHigh());
    // The new values go into the existing reach instead of replacing it, because the fire test was
    // built with that reach.
    old = fresh;
}

NavAttackResult VLLogHTHWeapon::fireTest(VLLogActor& target, NavFiringSolution*, MexVec3*)
{
    ensureFireTest();
    NavFiringSolution& test = *pHthImpl_->pFireTest_;
    // The test object is shared with a strike that may be under way, so its target is remembered
    // and put back after this question; otherwise the strike would lose its aim.
    NavTarget* pBefore = test.target();
    test.target(&target.targetShape());
    W4dEntity* pBlocking = nullptr;
    MexPoint3d hitPoint;
    const NavAttackResult code = test.checkLineOfFire(pBlocking, hitPoint);
    if (pBefore)
        test.target(pBefore);
    else
        test.clearTarget();
    return code;
}

void VLLogHTHWeapon::startStrikeOn(VLLogActor* pVictim, FireTests& fireTests)
{
    ensureFireTest();
    VLLogHTHWeaponImpl& impl = *pHthImpl_;
    // The old victim is let go first, even when it is the same actor, so the weapon is not
    // attached twice. The new one must not be null.
    detachFromVictim();
    impl.pVictim_ = pVictim;
    pVictim->attach(this);
    impl.pFireTest_->target(&pVictim->targetShape());
    // The list borrows the test; the weapon's body still owns and deletes it.
    fireTests.push_back(impl.pFireTest_);
}

void VLLogHTHWeapon::endStrike()
{
    detachFromVictim();
    if (pHthImpl_->pFireTest_)
        pHthImpl_->pFireTest_->clearTarget();
}

void VLLogHTHWeapon::detachFromVictim()
{
    if (VLLogActor* pVictim = pHthImpl_->pVictim_)
    {
        // Cleared before the detach, so the weapon no longer names a victim while it is being
        // taken off the list.
        pHthImpl_->pVictim_ = nullptr;
        pVictim->detach(this);
    }
}

double VLLogHTHWeapon::fire(NavFiringSolution*)
{
    std::size_t index = 0;
    W4dEntityAnimation* pAnimation = chooseAnimation(&index);
    // One index picks both the animation and its timing. With no animation, or no timing for it,
    // nothing is scheduled and 0.0 is returned.
    if (!pAnimation || index >= weaponData().nMissileTimings())
        return 0.0;
    const double duration = pAnimation->play(entity(), W4dManager::instance().time(), 1, 0);
    // The blow lands during the animation: at simulation time 100.0 with a delay of 0.4 it is due
    // at 100.4, while the caller gets the full duration.
    scheduleStrike(SimManager::instance().simTime().time() + weaponData().missileTiming(index).delay());
    return duration;
}

void VLLogHTHWeapon::strike()
{
    // The victim may have gone since the strike was scheduled; the blow then does nothing.
    if (VLLogActor* pVictim = pHthImpl_->pVictim_)
        strikeVictim(*pVictim);
}

// Damage grows from 1 at equal rolls to the full value at twice the defence. Attack 15 against
// defence 10 with weapon damage 21 and both multipliers 1 gives a ratio of 1.5 and 1 + 0.5 * 20 =
// 11. A ratio below 1 still gives 1.
std::int32_t VLLogHTHWeapon::blowDamage(float attack, float defence, std::int32_t weaponDamage, float victimMultiplier,
                                        float attackMultiplier)
{
    float ratio = 0.0f;
    // Avoids dividing by zero: without defence a positive attack counts as the full ratio of 2,
    // and no attack as 0.
    if (defence > 0.0f)
        ratio = std::min(attack / defence, 2.0f);
    else if (attack > 0.0f)
        ratio = 2.0f;
    std::int32_t damage = 1;
    if (ratio >= 1.0f)
    {
        const float most = static_cast<float>(weaponDamage) * victimMultiplier;
        damage = 1 + static_cast<std::int32_t>((ratio - 1.0f) * (most - 1.0f));
    }
    // Cut towards zero, so 11 at a multiplier of 1.5 gives 16, and a damage of 1 at 0.5 gives 0.
    return static_cast<std::int32_t>(attackMultiplier * static_cast<float>(damage));
}

void VLLogHTHWeapon::strikeVictim(VLLogActor& victim)
{
    const NavTarget& shape = victim.targetShape();
    VLLogActor& holder = wielder();
    MexPoint3d wielderAt;
    holder.position(&wielderAt);
    bool inReach = false;
    MexPoint3d hitPoint;
    {
        const MexPoint3d aim = shape.aimPoint();
        // The line starts above or below the wielder at the aim point's height, so it is level and
        // height plays no part in the reach.
        const MexPoint3d start(wielderAt.x(), wielderAt.y(), aim.z());
        const MexLine3d line(start, aim);
        const float length = start.euclideanDistance(aim);
        float entry = 0.0f;
        float exit = 0.0f;
        // Wielder and aim point all but coincide: that counts as reached, and the division by
        // length below is avoided.
        if (length < 0.01f)
        {
            inReach = true;
            hitPoint = start;
        }
        else if (shape.sweepTest(line, entry, exit))
        {
            inReach = true;
            // The entry distance becomes a share of the line: entry 3 on a length of 4 gives 0.75.
            // The clamp keeps the point between start and aim.
            const float along = std::clamp(entry, 0.0f, length) / length;
            hitPoint = MexPoint3d(start.x() + (aim.x() - start.x()) * along, start.y() + (aim.y() - start.y()) * along,
                                  start.z() + (aim.z() - start.z()) * along);
        }
        if (inReach)
        {
            const float dx = hitPoint.x() - wielderAt.x();
            const float dy = hitPoint.y() - wielderAt.y();
            float distance = std::sqrt(dx * dx + dy * dy);
            // A mobile wielder's reach counts from the edge of its body, so its clearance is taken
            // off.
            if (holder.isMobile())
                if (const auto* pMobile = dynamic_cast<const VLPhysMobileObjectData*>(&holder.physicalData()))
                    distance -= pMobile->clearance();
            // A fifth more than the weapon's range is allowed: range 2.0 reaches 2.4, so a hit
            // point 3.0 away passes for a wielder with clearance 0.7.
            inReach = 1.2f * weaponData().range() >= distance;
        }
        if (inReach)
        {
            MexPoint3d victimAt;
            victim.position(&victimAt);
            const float linkHeight = link() ? link()->globalTransform().position().z() : hitPoint.z();
            // The link's height is kept between the victim's position and the aim point: a link at
            // 1.8 with the aim at 1.2 gives 1.2.
            hitPoint.setZ(std::max(std::min(linkHeight, aim.z()), victimAt.z()));
        }
    }
    // Marked before the reach is judged, so a blow that falls short still counts as an attack.
    victim.markAttackedNow();
    if (!inReach)
        return;

    const std::int32_t damage = blowDamage(holder.rollAttack(), victim.rollDefence(holder), weaponData().damage(),
                                           damageMultiplierAgainst(victim), holder.attackMultiplier());
    // In a session the damage is left to the computer that drives the wielder's race; the blood
    // and fire below do not depend on this test.
    if (!NetNetwork::instance().isSessionOpen() || VLLogNetwork::instance().isLocalRace(holder.race()))
        dealDamage(victim, damage);
    if (weaponData().type() == CLOSE_COMBAT)
        victim.physicalActor().spurtBlood(hitPoint, damage);
    if (weaponData().hasBurnData())
        victim.igniteFromWeapon(weaponData().burnData(), hitPoint, holder.race());
}

void VLLogHTHWeapon::dealDamage(VLLogActor& victim, std::int32_t damage)
{
    VLLogActor& holder = wielder();
    // The healing comes before the damage, as it needs the hit points the victim still has: 12
    // damage on 5 hit points heals 5.
    if (holder.physicalData().hasAiCharacteristic(DRAINS_LIFE) && victim.physicalData().hasLifeforce())
        holder.heal(std::min(damage, victim.hitPoints()));
    victim.takeDamage(damage, &holder, false);
}

void VLLogHTHWeapon::print(std::ostream& out) const
{
    const void* pAddress = this;
    out << "VLLogHTHWeapon " << pAddress << " start\n";
    VLLogWeapon::print(out);
    out << "VLLogHTHWeaponImpl " << static_cast<const void*>(pHthImpl_) << " start\n"
        << "VLLogHTHWeaponImpl " << static_cast<const void*>(pHthImpl_) << " end\n"
        << "VLLogHTHWeapon " << pAddress << " end\n";
}

void perWrite(PerOstream& out, const VLLogHTHWeapon& weapon)
{
    out << static_cast<const VLLogWeapon&>(weapon) << static_cast<const VLLogHTHWeaponImpl*>(weapon.pHthImpl_);
}

void perRead(PerIstream& in, VLLogHTHWeapon& weapon)
{
    in >> static_cast<VLLogWeapon&>(weapon);
    perReadOwnedPointer(in, weapon.pHthImpl_);
    // The methods use the body without a test, so a saved null pointer has to fail the read.
    if (!in.failed() && !weapon.pHthImpl_)
        in.fail("a saved hand-to-hand weapon has no body");
}
