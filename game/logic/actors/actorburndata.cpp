/*
 * Lights, feeds, spreads and saves the fire on one actor. An ignition is either sent on through
 * the session's broker or, once it gets past the protections and the saving throw, recorded here
 * and registered with the burn manager. From then on update leads to tick, which ends the fire or,
 * where the actor is driven, turns elapsed time into damage and hands fire to the neighbours.
 * State and registration move together: lighting or loading a fire adds it to the manager, and its
 * end or detach removes it. The igniting race goes along with the damage and with each spread.
 */
#include "game/logic/actors/actorburndata.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/weapondata.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
constexpr double tickInterval = 0.25;
constexpr double damageFloor = 50.0;
constexpr double flareUpStep = 10.0;
constexpr double flareUpFlameTime = 3.0;
constexpr double spreadFloor = 10.0;
constexpr double spreadSecondsPerPercent = 20.0;
constexpr double spreadShortest = 1.0;
constexpr double spreadLongest = 10.0;

// The key is looked up on first use and kept for later calls.
VLPhysKey fireKey()
{
    static const VLPhysKey key = vlPhysKey("fire");
    return key;
}

// An actor without an entity gets a default-constructed point.
MexPoint3d positionOf(const VLLogActor& actor)
{
    return actor.hasEntity() ? actor.pEntity()->globalTransform().position() : MexPoint3d();
}
} // namespace

VLLogActorBurnData::VLLogActorBurnData(VLLogActor* pActor) : pActor_(pActor) {}

// The manager was given this object's address, so the object must leave it before it goes.
VLLogActorBurnData::~VLLogActorBurnData()
{
    detach();
}

std::int32_t VLLogActorBurnData::update()
{
    // Exactly 0.25 s is not yet enough. The state is answered after the tick, so a caller sees a
    // fire go out in the same call.
    if (state_ == BURNING && pActor_ && worldTimeNow() - lastUpdateTime_ > tickInterval)
        tick();
    return state_;
}

void VLLogActorBurnData::detach()
{
    VLLogBurnManager& manager = VLLogBurnManager::instance();
    // The test makes a second call harmless, as when the body has detached already and the
    // destructor runs later.
    if (manager.contains(this))
        manager.remove(this);
}

bool VLLogActorBurnData::cannotBurn() const
{
    return pActor_->isFrozen() ||
           (pActor_->isSelectable() && (pActor_->hasEnchantment(VLLogEnchantmentCode::GORGON_STARE) ||
                                        pActor_->hasEnchantment(VLLogEnchantmentCode::IRON_SKIN)));
}

// Without a session broker, every actor counts as driven here.
bool VLLogActorBurnData::isDrivenHere() const
{
    const VLLogNetwork& network = VLLogNetwork::instance();
    return !network.sessionBroker() || network.isLocalRace(pActor_->race());
}

double VLLogActorBurnData::reducedDuration(double duration, std::int32_t modifier) const
{
    const std::int32_t total = modifier + VLPhysSavingThrowTable::instance().value(fireKey()) +
                               pActor_->physicalData().savingThrowModifier(fireKey());
    // A positive total shortens the fire and a negative one lengthens it: 10 s become 8 s with a
    // total of 20, and 15 s with a total of -50.
    return duration - duration * total / 100.0;
}

void VLLogActorBurnData::ignite(double duration, std::string_view flameModel, std::int32_t modifier,
                                double percentage, const MexPoint3d& position, std::int32_t race)
{
    race_ = race;
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker();
        pBroker && !VLLogNetwork::instance().isLocalRace(pActor_->race()))
    {
        // Returns before the saving throw, leaving the local state, duration and intensity as they
        // were.
        pBroker->sendSetOnFire(pActor_->clientData(), duration, modifier, percentage, position,
                               static_cast<std::uint32_t>(race), flameModel);
        return;
    }
    if (cannotBurn())
        return;
    const VLPhysObjectData& data = pActor_->physicalData();
    // A roll that answers true stops the ignition. The same modifiers count again in
    // reducedDuration, so they affect both whether the actor burns and for how long.
    if (VLPhysSavingThrowTable::instance().roll(fireKey(), data.savingThrowModifier(fireKey()) + modifier))
        return;
    const double reduced = reducedDuration(duration, modifier);
    if (state_ == NOT_BURNING)
    {
        state_ = BURNING;
        // Both times start equal, so the first tick charges only for the time since ignition.
        startTime_ = lastUpdateTime_ = worldTimeNow();
        duration_ = reduced;
        intensity_ = percentage;
        VLLogBurnManager::instance().add(this);
    }
    else
    {
        // startTime_ stays, so the end moves by exactly the added time. A fire of 8 s at 60
        // percent, hit again for a reduced 5 s at 40 percent, lasts 13 s from its first ignition
        // and stays at 60.
        duration_ += reduced;
        intensity_ = std::max(intensity_, percentage);
    }
    pActor_->showFlames(duration_, duration_ / 10.0, flameModel, intensity_, position);
}

void VLLogActorBurnData::igniteFromWeapon(const VLPhysBurnData& data, const MexPoint3d& position, std::int32_t race)
{
    // Another computer's weapon or spell, seen here, leaves a victim driven elsewhere to the
    // burning race's computer, which asks its driver.
    const VLLogNetwork& network = VLLogNetwork::instance();
    if (network.sessionBroker() && !network.isLocalRace(pActor_->race()) && !network.isLocalRace(race))
        return;
    const string& flame = data.hasFlameExemplar ? data.flameExemplar : pActor_->physicalData().flame();
    ignite(data.duration, flame.c_str(), data.savingThrowModifier, data.percentage, position, race);
}

void VLLogActorBurnData::tick()
{
    const double now = worldTimeNow();
    // A fire that ends here deals no damage for its last stretch, because the state changes before
    // the test for BURNING below.
    if (now > startTime_ + duration_ || cannotBurn())
    {
        state_ = NOT_BURNING;
        VLLogBurnManager::instance().remove(this);
    }
    if (state_ == BURNING && isDrivenHere())
    {
        // Weak fires are charged as if at 50 percent. With a damage rate of 6, 0.5 s at intensity
        // 30 adds 6 * 0.5 * 50 / 100 = 1.5.
        const double p = std::clamp(intensity_, damageFloor, 100.0);
        pendingDamage_ += VLPhysDataParser::instance().generalData().burnDamageRate() * (now - lastUpdateTime_) * p /
                          100.0;
        // Damage is dealt in whole points and the fraction is carried over: 1.5 pending deals 1
        // and keeps 0.5. A pending value of exactly 1.0 waits for a later tick.
        if (pendingDamage_ > 1.0)
        {
            const double dealt = std::trunc(pendingDamage_);
            pendingDamage_ -= dealt;
            pActor_->takeDamage(static_cast<std::int32_t>(dealt), static_cast<VLPhysRace>(race_), false);
        }
        const VLPhysObjectData& data = pActor_->physicalData();
        // A roll that does not succeed makes the fire flare up by 10, capped at 100, so 95 becomes
        // 100. duration_ is unchanged, and the flame time passed is at least 3 s: a 20 s fire
        // would give 2, so 3 is used.
        if (!VLPhysSavingThrowTable::instance().roll(fireKey(), data.savingThrowModifier(fireKey())))
        {
            intensity_ = std::clamp(intensity_ + flareUpStep, 0.0, 100.0);
            pActor_->showFlames(duration_, std::max(duration_ / 10.0, flareUpFlameTime), data.flame().c_str(),
                                intensity_, positionOf(*pActor_));
        }
        // An actor whose hit points are gone waits for the host's end (on a client); it spreads no
        // more fire in the meantime, gone already on the other computers.
        if (pActor_->hitPoints() > 0)
            spread();
    }
    lastUpdateTime_ = now;
}

void VLLogActorBurnData::spread()
{
    // The reach shrinks with intensity: a burn radius of 8 at 50 percent gives 4. Leaving when it
    // is not positive also keeps r2 from being a zero divisor below.
    const double r = pActor_->physicalData().burnRadius() * intensity_ / 100.0;
    if (!(r > 0.0))
        return;
    const VLLogScenario& scenario = VLLogScenario::instance();
    const MexPoint3d here = positionOf(*pActor_);
    ctl_pvector<NavMobileActor> near;
    scenario.navigation().actorsInCircle(MexCircle2d(MexPoint2d(here.x(), here.y()), static_cast<float>(r)), false,
                                         near);
    // World-id order, so the saving throws draw in the same order on every run.
    std::vector<std::uint32_t> ids;
    ids.reserve(near.size());
    for (const NavMobileActor* pBody : near)
        ids.push_back(pBody->entity().clientData());
    std::sort(ids.begin(), ids.end());
    // Removing duplicates, which sorting has made adjacent, keeps a neighbour from being set on
    // fire twice in one tick.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::uint32_t self = pActor_->clientData();
    const double r2 = r * r;
    for (const std::uint32_t id : ids)
    {
        // The actor lies inside its own circle and must not feed its own fire; ids the scenario
        // does not know are passed over before actor(id) is asked.
        if (id == self || !scenario.hasActor(id))
            continue;
        VLLogActor& neighbour = scenario.actor(id);
        const MexPoint3d there = positionOf(neighbour);
        const double dx = there.x() - here.x();
        const double dy = there.y() - here.y();
        // Falls off with the square of the ground distance, height ignored. For r = 4 and
        // intensity 60, a neighbour 2 away gets (16 - 4) / 16 * 60 = 45, and one on the rim gets
        // 0, raised to 10.
        const double o = std::clamp((r2 - (dx * dx + dy * dy)) / r2 * intensity_, spreadFloor, 100.0);
        const double t = std::clamp(o * spreadSecondsPerPercent, spreadShortest, spreadLongest);
        neighbour.setBurning(t, neighbour.physicalData().flame().c_str(), 0, o, there, race_);
    }
}

// perRead takes the fields in this same order and form, so a change here needs the same change
// there.
void perWrite(PerOstream& out, const VLLogActorBurnData& data)
{
    out << data.duration_ << data.pActor_ << data.startTime_ << data.lastUpdateTime_;
    perWriteRaw(out, data.state_);
    out << data.intensity_ << data.pendingDamage_;
    perWriteRaw(out, data.race_);
}

void perRead(PerIstream& in, VLLogActorBurnData& data)
{
    in >> data.duration_;
    perReadLinkPointer(in, data.pActor_);
    in >> data.startTime_ >> data.lastUpdateTime_;
    perReadRaw(in, data.state_);
    in >> data.intensity_ >> data.pendingDamage_;
    perReadRaw(in, data.race_);
    // After a failed read the fields may not hold saved values, so they are not examined. The
    // state and race tests come before the manager is joined, which keeps a rejected fire out of
    // it.
    if (in.failed())
        return;
    if (data.state_ != VLLogActorBurnData::NOT_BURNING && data.state_ != VLLogActorBurnData::BURNING)
        in.fail("a saved burn state is neither 0 nor 1");
    else if (data.race_ < 0 || data.race_ > 8)
        in.fail("a saved burn race is outside 0 to 8");
    else if (data.isBurning() && !VLLogBurnManager::instance().contains(&data))
        VLLogBurnManager::instance().add(&data);
}

std::ostream& operator<<(std::ostream& out, const VLLogActorBurnData& data)
{
    out << "VLLogActorBurnData " << static_cast<const void*>(&data) << (data.isBurning() ? " burning" : " not burning")
        << " duration " << data.duration_ << " intensity " << data.intensity_ << " race " << data.race_ << '\n';
    return out;
}
