#pragma once
// The effector modules of the spells that heal, damage, judge, bury and raise the dead, and the
// burial that the bury spell and the receiver of its message run. Clocks: the burial's motion,
// animation and deletion read world time.

#include "game/logic/spells/ispelleffectormodule.hpp"

#include "game/data/race.hpp"

// An actor that has taken damage, or a selectable one bearing pestilence, that the spell's race
// does not hold as an enemy; heals it by "HealValue", sends its hit points in a network game and
// lifts its pestilence. The indoor rule does not apply.
class VLLogIHealSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    void affectActor(VLLogActor& actor) override;
    const char* className() const override { return "VLLogIHealSpellEffectorModule"; }
};

// "DamageValue" to the actor, from the caster wizard or the spell's race; at a location, to the
// victims around it, with the splash shown where the local race sees one of them.
class VLLogIDamagingSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    void affectActor(VLLogActor& actor) override;
    void affectLocation(const MexPoint3d& point) override;
    const char* className() const override { return "VLLogIDamagingSpellEffectorModule"; }
};

// Creatures of CHAOS lose all their hit points, NEUTRAL ones "DamageProportion" of them; LAW
// creatures are refused, though they still get the sub-spell.
class VLLogIJudgementSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    void affectActor(VLLogActor& actor) override;
    bool showAftermath(const VLLogActor& actor) const override;
    bool castSubSpellAt(const VLLogActor& actor) const override;
    const char* className() const override { return "VLLogIJudgementSpellEffectorModule"; }
};

// A corpse that has not begun to rise, of no wizard, stands up for the caster.
class VLLogIRaiseDeadSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetCorpse(const VLLogCorpse& corpse) const override;
    void affectCorpse(VLLogCorpse& corpse) override;
    const char* className() const override { return "VLLogIRaiseDeadSpellEffectorModule"; }
};

// Actors of body type 0 (the undead) sink into the ground under a tombstone and die, whatever their hit
// points; a network game sends the burial (type 58) so that the others play it too.
class VLLogIBurySpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    void affectActor(VLLogActor& actor) override;
    bool showAftermath(const VLLogActor& actor) const override;
    const char* className() const override { return "VLLogIBurySpellEffectorModule"; }
};

// The burial: the entity held for 0.4 s and lowered by 2.0 by 1.8 s, a "bury_victim_tombstone"
// playing its "stone" animation at the victim, then damage of all its hit points from the race. A
// victim that has died already is left as it is.
void buryVictim(VLLogActor& victim, VLPhysRace race);
