#pragma once
// The enchantments that take the victim's conduct over:
// - gorgon stare (4): the victim turns to stone (a stone texture over every material, fully
//   visible), stops thinking and moving and falls to the ground; it resists again once per
//   "resistancefrequency" seconds with the spell's own saving throw and a success ends the stare.
//   A stoned victim that dies shatters: the "shattereffectname" model fills its box playing
//   "shatteranimname", and a stone copy of the victim fades over a third of that time.
// - lure (8): creatures within "influencerange" that are not friendly to the caster race are
//   ordered to attack the victim, each resisting with a throw of its own (and left alone for
//   "influencefrequency" seconds when it does); the victim shakes it off as the stare does. At its
//   end the victim tells its attackers to check their target again.
// - pestilence (10): the victim's health drains towards "lowthreshold" at a rate proportional to
//   it, its marker changes as it falls, and once a second the nearest creature around that fails
//   its throw catches it (a cast of the caster race's "pestilence" spell). The infection's
//   tunables are the "pestilence" spell's, looked up by name at each use. A creature that
//   recovers is safe for a while.
// - fear (3): the victim runs straight away from the fear point, as far as it can run in the
//   spell's duration plus its distance from the point, farther the weaker it resists; the flight
//   order goes at the end. A copy built from a message gives no order.
// Lure and pestilence act only where the victim's race is driven. Bodies near the victim are
// taken in world-id order, so that every machine draws the same throws in the same order.
//
// Clocks: the stare's visibility lock, the shatter's plans and deletions, and pestilence's step
// and spread times read world time; the memories of saving throws are the actor's (simulation
// time).
//
// Saved under their class names: the stare with the base's fields; lure with the race after them
// (4 raw bytes); pestilence with the race (4 raw bytes), the last step and spread times
// ("double"), the first-update flag ("bool") and the carried fraction ("float"); fear with its
// flight order's command id (the point and the copy flag are not saved).

#include "game/logic/actors/enchantment.hpp"
#include "game/logic/orders/commandid.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

class VLLogActorEnchantmentGorgonStareI : public VLLogActorEnchantmentI
{
public:
    using VLLogActorEnchantmentI::VLLogActorEnchantmentI;
    VL_LOG_ENCHANTMENT_BASE_FIELDS_ONLY(VLLogActorEnchantmentGorgonStareI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::GORGON_STARE; }
    void update() override;
    // The shatter.
    void onVictimDeath() override;
    void beforeEntityChange() override;
    void afterEntityChange() override;
    void apply() override;
    void remove() override;
    void refreshAfterLoad() override;

private:
    void stoneLookOn();
    void stoneLookOff();
};

class VLLogActorEnchantmentLureI : public VLLogActorEnchantmentI
{
public:
    VLLogActorEnchantmentLureI(std::int32_t spellIndex, VLLogActor* pVictim, std::int32_t race);
    VL_LOG_ENCHANTMENT_PERSISTENCE(VLLogActorEnchantmentLureI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::LURE; }
    void update() override;
    // Type 40, with the race.
    void announce() override;
    void apply() override;
    void remove() override;

    std::int32_t race() const { return race_; }

    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentLureI& lure);
    // A race outside 0 to 8 fails the read.
    friend void perRead(PerIstream& in, VLLogActorEnchantmentLureI& lure);

private:
    std::int32_t race_ = 0;
};

class VLLogActorEnchantmentPestilenceI : public VLLogActorEnchantmentI
{
public:
    VLLogActorEnchantmentPestilenceI(std::int32_t spellIndex, VLLogActor* pVictim, std::int32_t race);
    explicit VLLogActorEnchantmentPestilenceI(PerConstructor);
    using PerBase = VLLogActorEnchantmentI;
    const char* className() const override { return "VLLogActorEnchantmentPestilenceI"; }
    static const char* perClassName() { return "VLLogActorEnchantmentPestilenceI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::PESTILENCE; }
    void update() override;
    // Type 40, with the race.
    void announce() override;
    void apply() override {}
    void remove() override;

    // The infection from the victim for the race: of the creatures within "infectionrange" that
    // fail their throw, the nearest (the lower world id of two as near) is cast at. The one cast
    // at, null for none.
    static VLLogActor* spreadInfection(VLLogActor& victim, std::int32_t race);

    std::int32_t race() const { return race_; }
    bool isFirstUpdate() const { return firstUpdate_; }
    double lastUpdateTime() const { return lastUpdateTime_; }
    double lastSpreadTime() const { return lastSpreadTime_; }
    float damageCarry() const { return damageCarry_; }
    std::int32_t healthLevel() const { return healthLevel_; }

    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentPestilenceI& pestilence);
    // A race outside 0 to 8, a time or carry that is not finite fails the read.
    friend void perRead(PerIstream& in, VLLogActorEnchantmentPestilenceI& pestilence);

private:
    void drain(VLLogActor& victim, double dt);

    std::int32_t race_ = 0;
    bool firstUpdate_ = true;
    double lastUpdateTime_ = 0.0;
    double lastSpreadTime_ = 0.0;
    float damageCarry_ = 0.0f;
    // Not saved.
    std::int32_t healthLevel_ = 0;
};

class VLLogActorEnchantmentFearI : public VLLogActorEnchantmentI
{
public:
    VLLogActorEnchantmentFearI(std::int32_t spellIndex, VLLogActor* pVictim, const MexPoint2d& fearPoint,
                               bool isCopy);
    VL_LOG_ENCHANTMENT_PERSISTENCE(VLLogActorEnchantmentFearI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::FEAR; }
    // Type 41, with the fear point.
    void announce() override;
    // The flight; nothing on a copy or a victim that may not start fleeing.
    void apply() override;
    // The flight order cancelled (when one was given); the fleeing activity ends.
    void remove() override;

    // Where a creature at V flees from P to, for the spell's duration, the creature's speed and
    // its modifier: the point at (duration × speed + |V − P|) × (1 + (100 − m) / 200) from P away
    // through V. V on P is first moved one unit away in the drawn direction.
    static MexPoint2d flightTarget(MexPoint2d victim, const MexPoint2d& fearPoint, double duration, float speed,
                                   std::int32_t modifier);

    const MexPoint2d& fearPoint() const { return fearPoint_; }
    const VLLogCommandId& commandId() const { return commandId_; }
    bool isCopy() const { return isCopy_; }

    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentFearI& fear);
    friend void perRead(PerIstream& in, VLLogActorEnchantmentFearI& fear);

private:
    MexPoint2d fearPoint_;
    VLLogCommandId commandId_;
    // Not saved.
    bool isCopy_ = false;
};
