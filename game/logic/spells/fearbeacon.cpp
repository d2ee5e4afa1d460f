/*
 * Keeps an area of fear alive around a fixed point and frightens the hostile actors found in it.
 * The effector module creates a beacon with the caster's race, and from then on the beacon does
 * not need the caster. Each update either ends the beacon or runs one sweep over the tracker's
 * list. The centre and the spell must be set before the tracker is made, both when a beacon is
 * constructed and when it is read back.
 */
#include "game/logic/spells/fearbeacon.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <cmath>
#include <string_view>

namespace
{
constexpr double sweepInterval = 1.0;

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// The kind of every fear beacon's saving throw: the name of the first beacon's spell that sweeps,
// kept for the run.
VLPhysKey fearKind(const VLPhysSpellData& spell)
{
    static const VLPhysKey kind = vlPhysKey(spell.name().c_str());
    return kind;
}
} // namespace

VLLogIFearBeacon* VLLogIFearBeacon::create(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race)
{
    return new VLLogIFearBeacon(centre, spell, race);
}

// The end time is fixed at creation: made at 100.0 with a duration of 30.0, the beacon ends after
// 130.0.
VLLogIFearBeacon::VLLogIFearBeacon(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race)
    : SimActor(&VLLogScenario::instance().neutralProcess()), centre_(centre), pSpell_(&spell),
      endTime_(simulationNow() + spell.createdObjectDuration()), race_(race)
{
    makeTracker();
}

// Leaves the spell and the tracker null; perRead must succeed before the beacon is updated or
// asked for its spell.
VLLogIFearBeacon::VLLogIFearBeacon(PerConstructor) : SimActor(PerConstructor{})
{
}

// Defined here because the header only declares the tracker's class, and unique_ptr needs the full
// type to delete it.
VLLogIFearBeacon::~VLLogIFearBeacon() = default;

void VLLogIFearBeacon::makeTracker()
{
    // Of race 0, no owner and no filter: the actors of races 1 to 8.
    pTracker_ = std::make_unique<VLLogILocalActorsTracker>(0, MexPoint2d(centre_.x(), centre_.y()),
                                                           pSpell_->detonationRadius(), 0);
}

double VLLogIFearBeacon::update(const double&, std::uint32_t)
{
    // The comparison is strict: with an end time of 130.0, an update at exactly 130.0 still
    // sweeps.
    if (simulationNow() > endTime_)
        isDead(true);
    else
        frighten();
    return sweepInterval;
}

void VLLogIFearBeacon::frighten()
{
    const VLPhysKey kind = fearKind(*pSpell_);
    const VLLogNetwork& network = VLLogNetwork::instance();
    VLPhysSavingThrowTable& savingThrows = VLPhysSavingThrowTable::instance();
    const auto race = static_cast<VLPhysRace>(race_);
    // Walked over a copy: the tracker's list changes when a listed actor goes.
    std::vector<VLLogActor*> actors;
    for (const VLLogActorDistance& entry : pTracker_->actors())
        actors.push_back(&entry.actor());
    for (VLLogActor* pActor : actors)
    {
        VLLogActor& actor = *pActor;
        // The remembered throw is tested before a new one is rolled; without that, an actor
        // staying in range would roll again at every sweep.
        if (!network.isLocalRace(static_cast<int>(actor.race())) || !actor.isHostileTo(race) ||
            !actor.canStartActivity(VLLogActivityCode::FLEEING) || actor.savingThrowStillValid(kind))
            continue;
        // A successful roll means the actor resists, so it gets only the effect and no
        // enchantment.
        if (savingThrows.roll(kind, actor.physicalData().savingThrowModifier(kind)))
            actor.playMagicResistanceEffect();
        else
            actor.addEnchantment(new VLLogActorEnchantmentFearI(pSpell_->index(), &actor,
                                                                MexPoint2d(centre_.x(), centre_.y()), false),
                                 false);
        // Stands outside the branches so that both outcomes are remembered. With a duration of
        // 20.0, the sweeps of about the next 20 seconds pass this actor over.
        actor.rememberSavingThrow(kind, pSpell_->victimEffectLogicalDuration());
    }
}

void perWrite(PerOstream& out, const VLLogIFearBeacon& beacon)
{
    out << static_cast<const SimActor&>(beacon) << beacon.endTime_ << beacon.centre_;
    perWriteRaw(out, beacon.race_);
    // The name is saved, not the pointer, which would mean nothing in another run. The order of
    // the fields must match perRead.
    perWriteRaw(out, beacon.pSpell_->name());
}

void perRead(PerIstream& in, VLLogIFearBeacon& beacon)
{
    in >> static_cast<SimActor&>(beacon) >> beacon.endTime_ >> beacon.centre_;
    perReadRaw(in, beacon.race_);
    // The length is bounded by the bytes left.
    string name;
    perReadRaw(in, name);
    if (in.failed())
        return;
    // With an infinite or NaN end time the test in update would never be true, and the beacon
    // would never end.
    if (!std::isfinite(beacon.endTime_))
    {
        in.fail("VLLogIFearBeacon: end time not finite");
        return;
    }
    if (beacon.race_ < 0 || beacon.race_ > 8)
    {
        in.fail("VLLogIFearBeacon: race out of range");
        return;
    }
    beacon.pSpell_ = VLPhysSpellDataStore::instance().spellData(std::string_view(name.c_str(), name.length()));
    // makeTracker and frighten both dereference the spell, so an unknown name must stop the read
    // here.
    if (!beacon.pSpell_)
    {
        in.fail("VLLogIFearBeacon: unknown spell");
        return;
    }
    // The tracker is not saved. It is made last, since it needs the centre and the spell's
    // detonation radius.
    beacon.makeTracker();
}

void vlLogRegisterFearBeacon(Persistence& persistence)
{
    persistence.registerClass<VLLogIFearBeacon>();
}

void VLLogIFearSpellEffectorModule::affectLocation(const MexPoint3d& point)
{
    // Without a caster there is no race to take, so no beacon is left.
    if (VLLogActor* pCaster = spell().caster())
        VLLogIFearBeacon::create(point, spellData(), static_cast<std::int32_t>(pCaster->race()));
}
