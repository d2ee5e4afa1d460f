// Fuzz harness of saved physical actors: the input read as the pointer to a physical actor that a
// logic actor writes, then, when it was read whole, finished as after loading a saved game. What
// a damaged read made stays where it lies (the replay does not count it as a leak).

#include "game/data/actor.hpp"
#include "game/data/fuzz/actorworld.hpp"
#include "game/data/physpersistence.hpp"
#include "persistence/persistence.hpp"
#include "world/entity.hpp"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    gdFuzzActorWorld();
    VLPhysPersistence& persistence = VLPhysPersistence::instance();
    persistence.clear();
    std::istringstream source(std::string(reinterpret_cast<const char*>(pData), size), std::ios::binary);
    PerIstream in(source);
    VLPhysActor* pActor = nullptr;
    in >> pActor;
    if (!in.failed() && pActor && pActor->isComplete())
    {
        persistence.fixUp();
        delete &pActor->entity();
        delete pActor;
    }
    persistence.clear();
    return 0;
}
