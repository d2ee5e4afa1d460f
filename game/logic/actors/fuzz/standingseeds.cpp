// Writes the seeds of the saved immobile actor's and corpse's harness into the folder given: a
// shrine, a locked and used shrine, a tower, a goblin's corpse lying and the dead goblin that
// still holds it, each saved from the demo planet's world.
// Run: standingseeds game/logic/actors/fuzz/standingcorpus

#include "game/logic/actors/fuzz/mobileworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/metavariable.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
VLLogImmobileActor* immobile(const char* className, float x, float y)
{
    VLLogImmobileActor* pActor = nullptr;
    VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(1), className,
                                         MexTransform3d(MexPoint3d(x, y, 0.0f)), 40, VLLogActor::ARTIFACT, &pActor);
    if (!pActor)
        std::abort();
    return pActor;
}

void write(const std::filesystem::path& folder, const char* name, const SimActor* pActor)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pActor;
    }
    std::ofstream(folder / name, std::ios::binary) << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    mobilefuzz::setUpStandingWorld();
    write(folder, "shrine", immobile("shrine", 4.0f, 4.0f));
    VLLogImmobileActor* pUsed = immobile("shrine", 6.0f, 4.0f);
    pUsed->variable()->value(1);
    pUsed->setLocked(true);
    pUsed->setObstaclesActive(false);
    write(folder, "shrine_locked", pUsed);
    write(folder, "tower", immobile("tower", 10.0f, 10.0f));
    VLLogMobileActor* pGoblin = nullptr;
    VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(1), "goblin",
                                       MexTransform3d(MexPoint3d(15.0f, 5.0f, 0.0f)), 20, VLLogActor::CREATURE,
                                       &pGoblin);
    if (!pGoblin)
        std::abort();
    pGoblin->leaveCorpse();
    write(folder, "goblin_corpse", &pGoblin->corpse());
    write(folder, "goblin_dead_with_corpse", pGoblin);
    return 0;
}
