// actorseeds <folder>: writes the stored forms of a few physical actors of the saved actor
// harness's world into the folder, as seeds of its corpus: a goblin upgraded twice of race 2, one
// upgraded round its class cycle back to a goblin, a topless tower, and a three-link goblin
// stored under the name of the one-link goblin king.

#include "game/data/fuzz/actorworld.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "terrain/levelingame.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace
{
W4dEntity* entityOf(const char* name, float x, float y)
{
    CtlCountedPtr<W4dEntity> model;
    W4dEntityRepository::instance().prototypeEntity(&model, string(name));
    LevelInGame& level = *VLPhysPersistence::instance().level();
    const MexPoint3d place(x, y, 0);
    return new W4dEntity(*model, level.domainAt(place), MexTransform3d(place));
}

bool save(const std::filesystem::path& path, const VLPhysActor* pActor)
{
    std::ofstream file(path, std::ios::binary);
    {
        PerOstream out(file);
        out << pActor;
    }
    return static_cast<bool>(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: actorseeds <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    gdFuzzActorWorld();
    VLPhysMobileActor goblin(entityOf("goblin", 7, 3), RACE_2);
    goblin.upgrade();
    goblin.upgrade();
    VLPhysMobileActor cycled(entityOf("goblin", 5, 5), NO_RACE);
    for (int i = 0; i < 3; ++i)
        cycled.upgrade();
    VLPhysImmobileActor tower(entityOf("tower", 2, 2), NO_RACE);
    tower.setToplessMode(1);
    W4dEntity* pImpostor = entityOf("goblin", 4, 6);
    pImpostor->name("goblin_king");
    VLPhysMobileActor impostor(pImpostor, RACE_1);
    const bool ok = save(folder / "goblin_upgraded_twice", &goblin) &&
                    save(folder / "goblin_round_the_cycle", &cycled) && save(folder / "tower_topless", &tower) &&
                    save(folder / "more_records_than_links", &impostor);
    return ok ? 0 : 1;
}
