/*
 * Works out from the local game state what a message's sender could have done: which spells it can
 * cast, its largest heal, and the hardest blow it could deal a victim. The queries pick the races
 * the sender drives, walk their actors, and run a test over the actors' spells and sub-spells. A
 * test that returns true ends the walk; one that returns false throughout turns the same walk into
 * a full listing, which the heal and reach queries use to gather maxima.
 */
#include "game/logic/services/senderspells.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/weapondata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A sub-spell's sub-spell counts too, this deep at the most (the data may name a cycle).
constexpr int deepestSubSpell = 8;

// The spell and its chain of sub-spells; true as soon as the test holds.
bool spellOrSubSpellPasses(const VLPhysSpellData* pSpell, const VLLogSpellTest& test)
{
    const VLPhysSpellDataStoreImpl& store = VLPhysSpellDataStoreImpl::instance();
    // Depth 0 is the spell itself, so at most nine spells are tested: it and eight sub-spells. A
    // null from the store ends the chain.
    for (int depth = 0; pSpell && depth <= deepestSubSpell; ++depth)
    {
        if (test(*pSpell))
            return true;
        pSpell = pSpell->hasSubSpell() ? store.spellData(pSpell->subSpell().view()) : nullptr;
    }
    return false;
}

bool spellPasses(const VLLogSpell& spell, const VLLogSpellTest& test)
{
    return spellOrSubSpellPasses(spell.spellData(), test);
}

// Whether a spell that the actor casts passes the test.
bool anySpellOfActorPasses(const VLLogActor& actor, const VLLogSpellTest& test)
{
    // Sources are tried in turn: a wizard's spell book, the spell tactics, enchanted items in the
    // inventory, then a building's casting behaviour. A test that returns false visits them all,
    // which ReachOfSender::actor needs.
    if (const auto* pWizard = actor.isWizard() ? dynamic_cast<const VLLogWizard*>(&actor) : nullptr)
        for (const VLLogSpell* pSpell : pWizard->spellBook())
            if (pSpell && spellPasses(*pSpell, test))
                return true;
    for (std::size_t i = 0; i < actor.spellTacticCount(); ++i)
        if (spellPasses(actor.spellTactic(i).spell(), test))
            return true;
    for (const VLLogUseableInventoryObject* pObject : actor.inventory().useableObjects())
        if (const auto* pItem = dynamic_cast<const VLLogEnchantedItem*>(pObject); pItem && pItem->spell())
            if (spellPasses(*pItem->spell(), test))
                return true;
    // The last source, so its result is the method's; a building whose behaviour is missing, does
    // not cast or has no tactic falls through to false.
    if (const auto* pBuilding = actor.isImmobile() ? dynamic_cast<const VLLogImmobileActor*>(&actor) : nullptr;
        pBuilding && pBuilding->hasBehaviour())
        if (const auto* pCasting = dynamic_cast<const VLLogISpellCastBehaviour*>(&pBuilding->behaviour());
            pCasting && pCasting->tactic())
            return spellPasses(pCasting->tactic()->spell(), test);
    return false;
}

// Whether a live caster of the actor casts a spell that passes the test.
bool actorCanCast(const VLLogActor& actor, const VLLogSpellTest& test)
{
    // ReachOfSender::actor has no such check, so a dead actor still counts there.
    return !actor.isDead() && anySpellOfActorPasses(actor, test);
}

// Positions differ between computers by up to the navigation's lag, and a victim walks on while a
// missile flies.
constexpr float reachSlack = 6.0f;

float distance2d(const MexPoint3d& from, const MexPoint3d& to)
{
    // Height is ignored, so a difference in height never puts a victim out of reach.
    return std::hypot(to.x() - from.x(), to.y() - from.y());
}

// Takes in each source whose reach holds the victim.
class ReachOfSender
{
public:
    explicit ReachOfSender(const VLLogActor& victim)
        : victim_(victim), at_(victim.globalTransform().position())
    {
    }

    // One blow of the weapon from the origin, with the holder's attack multiplier.
    void weapon(const VLPhysWeaponData& data, const MexPoint3d& origin, float attackMultiplier)
    {
        // With range 40 and radial damage 5 the blow counts up to 40 + 5 + 6 = 51 from the origin.
        const float area = data.hasRadialDamage() ? data.radialDamage() : 0.0f;
        if (distance2d(origin, at_) > data.range() + area + reachSlack)
            return;
        // A multiplier below 1 counts as 1, so 30 damage at 0.5 stays 30 before the victim's own
        // factor.
        const double most = static_cast<double>(data.damage()) * VLLogWeapon::damageMultiplier(data, victim_) *
                            std::max(1.0f, attackMultiplier);
        take(most, data.hasBurnData());
    }

    // The spell and its sub-spells, from the nearest of the origins.
    void spell(const VLPhysSpellData* pSpell, const std::vector<MexPoint3d>& origins)
    {
        const VLPhysSpellDataStoreImpl& store = VLPhysSpellDataStoreImpl::instance();
        const VLPhysDataParser& parser = VLPhysDataParser::instance();
        for (int depth = 0; pSpell && depth <= deepestSubSpell; ++depth)
        {
            const VLPhysSpellData& data = *pSpell;
            const VLPhysWeaponData* pWeapon =
                data.firesProjectile() ? parser.weaponData(data.weaponName().view()) : nullptr;
            // The larger of detonation and final area radius, plus the burst's radius: 4, 10 and 3
            // give 13.
            float area = data.detonationRadius();
            if (data.isAreaEffect())
                area = std::max(area, data.areaEffectFinalRadius());
            if (data.isMultiBurst())
                area += data.multiBurstRadius();
            // A projectile brings its weapon's range and splash: 50 and 5, with an area of 13 and
            // the slack of 6, reach 74.
            const float range = pWeapon ? pWeapon->range() + (pWeapon->hasRadialDamage() ? pWeapon->radialDamage() : 0.0f)
                                        : data.rangeIfNonProjectile();
            float nearest = std::numeric_limits<float>::max();
            for (const MexPoint3d& origin : origins)
                nearest = std::min(nearest, distance2d(origin, at_));
            if (nearest <= range + area + reachSlack)
            {
                // Spells of other classes start from 0 and count only through their projectile or
                // by burning. A JUDGEMENT spell is taken to cost the victim all its hit points.
                // Spell and projectile damage are compared, not added.
                double most = 0.0;
                if (data.spellClass() == DAMAGING)
                    most = data.damageValue();
                else if (data.spellClass() == JUDGEMENT)
                    most = victim_.maxHitPoints();
                if (pWeapon)
                    most = std::max(most, static_cast<double>(pWeapon->damage()) *
                                              VLLogWeapon::damageMultiplier(*pWeapon, victim_));
                take(most, data.hasBurnData() || (pWeapon && pWeapon->hasBurnData()));
            }
            // Each sub-spell is measured anew from the same origins with its own radii; the
            // parent's area is not added.
            pSpell = data.hasSubSpell() ? store.spellData(data.subSpell().view()) : nullptr;
        }
    }

    // The actor's weapons, its class's (those of a dead one may be gone) and its spells.
    void actor(const VLLogActor& actor)
    {
        if (&actor == &victim_)
            return;
        const MexPoint3d origin = actor.globalTransform().position();
        const float multiplier = actor.attackMultiplier();
        for (std::size_t i = 0; i < actor.weaponCount(); ++i)
            weapon(actor.weapon(i).weaponData(), origin, multiplier);
        if (const VLLogOverheadWeapon* pOverhead = actor.hasOverheadWeapon() ? actor.overheadWeapon() : nullptr)
            weapon(pOverhead->weapon().weaponData(), origin, multiplier);
        // Weapons the actor still holds may come up twice, which a maximum does not notice.
        classWeapons(actor.physicalData(), origin, multiplier);
        // A wizard's spells are also measured from the usable objects of its race that have an
        // entity, so the nearest of them all decides.
        std::vector<MexPoint3d> origins{origin};
        if (actor.isWizard())
            for (const VLLogActor* pBuilding :
                 VLLogScenarioImpl::instance().race(static_cast<std::int32_t>(actor.race())).usableObjects())
                if (pBuilding && pBuilding->hasEntity())
                    origins.push_back(pBuilding->globalTransform().position());
        // Returning false visits every spell. The walk passes sub-spells too, and spell follows
        // them again; repeated values leave the maximum as it is.
        anySpellOfActorPasses(actor, [&](const VLPhysSpellData& data) {
            spell(&data, origins);
            return false;
        });
    }

    void classWeapons(const VLPhysObjectData& data, const MexPoint3d& origin, float attackMultiplier)
    {
        const VLPhysDataParser& parser = VLPhysDataParser::instance();
        // Weapons are looked up by class and weapon name; a pair without data is skipped.
        for (const string& name : data.weaponNames())
            if (const VLPhysWeaponData* pWeapon = parser.weaponData(data.name().view(), name.view()))
                weapon(*pWeapon, origin, attackMultiplier);
    }

    const VLLogSenderReach& reach() const { return reach_; }

private:
    void take(double most, bool burns)
    {
        // Capped before the cast to 32 bits, which could not hold more, and rounded up: 12.2
        // becomes 13.
        const double blow = std::ceil(std::min(most, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
        // A burning source with no damage still sets burns, with a blow of 0.
        if (!(blow > 0.0) && !burns)
            return;
        reach_.largestBlow = std::max(reach_.largestBlow, static_cast<std::int32_t>(std::max(blow, 0.0)));
        reach_.burns = reach_.burns || burns;
    }

    const VLLogActor& victim_;
    const MexPoint3d at_;
    VLLogSenderReach reach_;
};
} // namespace

bool vlLogSenderCanCast(const VLLogReceivedMessage& message, const VLLogSpellTest& test)
{
    // The host is held to the whole spell store rather than to living casters.
    if (message.senderIsHost())
    {
        const VLPhysSpellDataStoreImpl& store = VLPhysSpellDataStoreImpl::instance();
        for (std::size_t i = 0; i < store.nSpells(); ++i)
            if (const VLPhysSpellData* pSpell = store.spellData(i); pSpell && test(*pSpell))
                return true;
        return false;
    }
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (std::int32_t race = 1; race <= 8; ++race)
    {
        if (!message.senderDrivesRace(race))
            continue;
        for (const VLLogActor* pActor : scenario.raceActors(race))
            if (pActor && actorCanCast(*pActor, test))
                return true;
    }
    return false;
}

bool vlLogSenderCanCastClass(const VLLogReceivedMessage& message, std::int32_t spellClass)
{
    // Compared as integers, so a number that is no spell class just matches nothing.
    return vlLogSenderCanCast(message, [spellClass](const VLPhysSpellData& spell)
                              { return static_cast<std::int32_t>(spell.spellClass()) == spellClass; });
}

std::int32_t vlLogLargestHealOfSender(const VLLogReceivedMessage& message)
{
    std::int32_t largest = 0;
    // The result is ignored: the test returns false to see every spell, for a host the whole
    // store. largest stays 0 when none heals.
    vlLogSenderCanCast(message,
                       [&largest](const VLPhysSpellData& spell)
                       {
                           largest = std::max(largest, spell.healValue());
                           return false;
                       });
    return largest;
}

VLLogSenderReach vlLogSenderReach(const VLLogReceivedMessage& message, const VLLogActor& victim)
{
    ReachOfSender reach(victim);
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // The host has no shortcut here: it is measured by the races it drives, race 0 among them.
    for (std::int32_t race = 0; race <= 8; ++race)
    {
        if (!message.senderDrivesRace(race))
            continue;
        for (const VLLogActor* pActor : scenario.raceActors(race))
            if (pActor)
                reach.actor(*pActor);
    }
    // Weapons of a corpse's class count from where the corpse lies, with multiplier 1; corpses
    // without class data are skipped.
    for (const VLLogCorpse* pCorpse : scenario.worldObjectsStore().objects())
        if (const VLPhysObjectData* pClass = pCorpse ? pCorpse->classData() : nullptr;
            pClass && message.senderDrivesRace(static_cast<std::int32_t>(pCorpse->physicalActorRace())))
            reach.classWeapons(*pClass, pCorpse->position(), 1.0f);
    return reach.reach();
}
