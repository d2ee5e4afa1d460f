// Fuzz harness of saved physical actors: the input read as the pointer to a physical actor that a
// logic actor writes, then, when it was read whole, finished as after loading a saved game. The
// actor is deleted with its entity afterwards, as its logic actor would, also when the read failed
// part way (the reader then hands over what it made).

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
        persistence.fixUp();
    if (pActor)
    {
        // The entity comes with the actor's own part.
        if (pActor->VLPhysActor::isComplete())
            delete &pActor->entity();
        delete pActor;
    }
    persistence.clear();
    return 0;
}
