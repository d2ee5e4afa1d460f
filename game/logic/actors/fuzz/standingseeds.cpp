// Writes the seeds of the saved immobile actor's and corpse's harness into the folder given: a
// shrine, a locked and used shrine, a tower, a tower under the gorgon stare and a lure, a goblin's
// corpse lying and the dead goblin that still holds it, and two traps (one with a goblin inside,
// one spent), each saved from the demo planet's world.
// Run: standingseeds game/logic/actors/fuzz/standingcorpus

#include "game/logic/actors/fuzz/mobileworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/trap.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/metavariable.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Makes an actor of race process 1 standing at (x, y) with height 0. The maker reports through the
// out pointer, so a null there ends the program; callers use the result unchecked.
VLLogImmobileActor* immobile(const char* className, float x, float y)
{
    VLLogImmobileActor* pActor = nullptr;
    VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(1), className,
                                         MexTransform3d(MexPoint3d(x, y, 0.0f)), 40, VLLogActor::ARTIFACT, &pActor);
    if (!pActor)
        std::abort();
    return pActor;
}

// The inner block destroys the archive before the bytes are taken from the stream, so the file
// gets what a finished archive left there.
void write(const std::filesystem::path& folder, const char* name, const SimActor* pActor)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        // Goes out as a pointer to SimActor rather than as its own type, which is the form the
        // harness reads back.
        out << pActor;
    }
    std::ofstream(folder / name, std::ios::binary) << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // Made absolute before the world is set up, so a relative argument keeps naming the same
    // folder whatever the set-up does to the working directory.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    // Comes before the first actor: the calls below need the scenario's race processes and the
    // spell store.
    mobilefuzz::setUpStandingWorld();
    write(folder, "shrine", immobile("shrine", 4.0f, 4.0f));
    VLLogImmobileActor* pUsed = immobile("shrine", 6.0f, 4.0f);
    // These three settings are what sets this seed apart from the plain shrine.
    pUsed->variable()->value(1);
    pUsed->setLocked(true);
    pUsed->setObstaclesActive(false);
    write(folder, "shrine_locked", pUsed);
    write(folder, "tower", immobile("tower", 10.0f, 10.0f));
    // A tower under the gorgon stare and a lure.
    VLLogImmobileActor* pStoned = immobile("tower", 14.0f, 10.0f);
    // The enchantments take a spell's index, so the lambda looks it up by name.
    const auto spell = [](const char* name) { return VLPhysSpellDataStore::instance().spellData(name)->index(); };
    pStoned->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spell("gorgon_stare"), pStoned), true);
    pStoned->addEnchantment(new VLLogActorEnchantmentLureI(spell("lure"), pStoned, 2), true);
    write(folder, "tower_enchanted", pStoned);
    VLLogMobileActor* pGoblin = nullptr;
    VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(1), "goblin",
                                       MexTransform3d(MexPoint3d(15.0f, 5.0f, 0.0f)), 20, VLLogActor::CREATURE,
                                       &pGoblin);
    if (!pGoblin)
        std::abort();
    // Has to run before the two writes below. The same corpse is then saved from both ends: as the
    // root of one seed, and through the goblin that holds it in the other.
    pGoblin->leaveCorpse();
    write(folder, "goblin_corpse", &pGoblin->corpse());
    write(folder, "goblin_dead_with_corpse", pGoblin);

    // Race 2 and the point (6, 4) match the trap below: the goblin stands at the centre of its
    // circle of radius 3, and the race trigger names race 2.
    VLLogMobileActor* pWader = nullptr;
    VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(2), "goblin",
                                       MexTransform3d(MexPoint3d(6.0f, 4.0f, 0.0f)), 20, VLLogActor::CREATURE,
                                       &pWader);
    if (!pWader)
        std::abort();
    auto* pPond = new VLLogTrap(MexCircle2d(MexPoint2d(6.0f, 4.0f), 3.0f), new VLLogTrapEffector("frost_circle"),
                                VLLogTrap::FIRE_ON_EACH_TRIGGER, VLLogTrap::TARGET_ALL_ACTORS);
    // Three kinds of trigger go into one trap: one by race, one by the goblin's client data and
    // one without an argument.
    pPond->addTrigger(new VLLogTrapTriggerRace(2));
    pPond->addTrigger(new VLLogTrapTriggerActor(pWader->clientData()));
    pPond->addTrigger(new VLLogTrapTriggerAny);
    pPond->setName("pond_trap");
    pPond->setRechargeTime(5.0);
    // Told by hand, as no simulation update runs here to notice the goblin inside the circle.
    pPond->actorEntered(pWader);
    write(folder, "trap_pond", pPond);
    auto* pSpent = new VLLogTrap(MexCircle2d(MexPoint2d(4.0f, 14.0f), 2.0f), new VLLogTrapEffector("heal"),
                                 VLLogTrap::FIRE_ONCE, VLLogTrap::TARGET_LOCATION);
    pSpent->addTrigger(new VLLogTrapTriggerAny);
    // Both switches are turned off before the save; isActive with an argument sets rather than
    // asks.
    pSpent->setTrapActive(false);
    pSpent->isActive(false);
    write(folder, "trap_spent", pSpent);
    return 0;
}
