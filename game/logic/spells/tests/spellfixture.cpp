/*
 * Builds the world that the spell tests share and supplies their helpers. SetUp lays down the
 * mobile actors' world first, then appends the spell text below to the data file, loads the effect
 * models and registers the spell events. The append has to come before the spell store reads the
 * file, and SetUp checks this by looking for one of the added names. After that a test takes
 * spells from spell(), moves time and navigation on with stepAt(), and rereads edited data with
 * reloadSpells().
 */
#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellevents.hpp"

#include "game/data/ingredientdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/manager.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <fstream>

namespace spelltest
{
namespace
{
// The text starts with a line break, so its first entry begins on a fresh line whatever ends the
// file it is added to. A "SubSpell" may name an entry further down, as "zap" does with "nudge", or
// the entry itself, as "echo" does. Tests rely on these numbers, so a changed value here changes
// their expected results.
const char* const testSpells = R"(
spell
{
Name area_blast
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 5
DeliveryToImpactDelay 1.5
ImpactToLogicalDetonationDelay 0.5
AreaEffectInitialRadius 0
AreaEffectFinalRadius 10
AreaEffectExpansionInterval 2.0
AvoidanceArea radius 5 duration 3 danger 2 enemies_only
}

spell
{
Name quick_blast
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 5
AreaEffectInitialRadius 0
AreaEffectFinalRadius 10
AreaEffectExpansionInterval 2.0
}

spell
{
Name slab_blast
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 5
AreaEffectInitialRadius 0
AreaEffectFinalRadius 10
AreaEffectExpansionInterval 2.0
AreaEffectHeight 2.0
}

spell
{
Name still_blast
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 5
AreaEffectInitialRadius 0
AreaEffectFinalRadius 10
AreaEffectExpansionInterval 0
}

spell
{
Name spark
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 7
DetonationRadius 2.0
DeliveryToImpactDelay 1.5
ImpactToLogicalDetonationDelay 0.5
DeliveryEffect fire_burst
DeliveryAnimation burst
ImpactEffect fire_burst
ImpactAnimation burst
}

spell
{
Name zap
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt actor
DamageValue 4
AttemptAffectToSucceedAffectDelay 1.0
SubSpell nudge
}

spell
{
Name nudge
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt actor
DamageValue 1
}

spell
{
Name judgement
SpellClass judgement
Alignment law
Aggressive? yes
Cost 10
TargetedAt actor
DamageProportion 0.5
SubSpell nudge
}

spell
{
Name bury
SpellClass bury
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt actor
}

spell
{
Name echo
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt actor
DamageValue 1
SubSpell echo
}

spell
{
Name ping
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt actor
DamageValue 1
SubSpell pong
}

spell
{
Name pong
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt actor
DamageValue 1
SubSpell ping
}

spell
{
Name mend
SpellClass heal
Alignment law
Aggressive? no
Cost 10
TargetedAt actor
HealValue 25
}
)";
} // namespace

void SpellWorldTest::SetUp()
{
    MobileWorldTest::SetUp();
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before anything below reads it.
    std::ofstream("data/spells.dat", std::ios::app) << testSpells;
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                         true);
    vlLogRegisterSpellEvents(Persistence::instance());
    // A fatal check: without the added spells every later lookup in a test would fail in a less
    // obvious way.
    ASSERT_TRUE(VLPhysSpellDataStore::instance().contains("mend"));
    VLPhysSavingThrowTable::instance().set("firebolt", 0);
}

std::unique_ptr<VLLogSpell> SpellWorldTest::spell(const std::string& name, VLPhysRace race)
{
    // The factory hands over a plain pointer. Taking ownership at once frees the spell even when a
    // test leaves early through a failed ASSERT.
    return std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless(name, race));
}

void SpellWorldTest::reloadSpells()
{
    VLPhysIngredientDataStoreImpl::instance().reload();
    VLPhysSpellDataStoreImpl::instance().reload();
}

void SpellWorldTest::stepAt(double t)
{
    at(t);
    VLLogScenario::instance().navigation().update();
}
} // namespace spelltest
