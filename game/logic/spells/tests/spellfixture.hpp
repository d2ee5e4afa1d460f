#pragma once
// The spells' world: the mobile actors' world on the demo level, with the demo's effect models in
// the repository and the test's own spells added to its copy of "data/spells.dat":
// - "area_blast": damaging, at a location, delays 1.5 and 0.5, an area from 0 to 10 over 2.0 s,
//   an "enemies_only" avoidance area of radius 5 for 3 s;
// - "quick_blast": damaging, at a location, no delays, an area from 0 to 10 over 2.0 s;
// - "slab_blast": the same with "AreaEffectHeight" 2.0;
// - "still_blast": the same with an expansion interval of 0;
// - "spark": damaging 7 at a location within "DetonationRadius" 2.0, with delivery and impact
//   effects, delays 1.5 and 0.5;
// - "zap": damaging 4 at an actor, "AttemptAffectToSucceedAffectDelay" 1.0, "SubSpell" "nudge";
// - "nudge": damaging 1 at an actor;
// - "judgement": at an actor, "DamageProportion" 0.5, "SubSpell" "nudge";
// - "bury": at an actor, with the tombstone as its aftermath;
// - "echo", damaging 1 at an actor, its own sub-spell; "ping" and "pong", each the other's;
// - "mend": healing 25 at an actor, without effects.
// No spell of the test has a saving throw of its own; "firebolt"'s is taken off.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include <memory>
#include <string>

class VLLogSpell;

namespace spelltest
{
class SpellWorldTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override;

    // A casterless spell of the name for the race.
    static std::unique_ptr<VLLogSpell> spell(const std::string& name, VLPhysRace race = RACE_1);
    // The navigation space's step at world time t, its due events first.
    static void stepAt(double t);
    // The test's copy of "data/spells.dat" read again as the data reload reads it: the ingredients
    // first, so that they take the new spells (an ingredient keeps the first spell it is given).
    static void reloadSpells();
};
} // namespace spelltest
