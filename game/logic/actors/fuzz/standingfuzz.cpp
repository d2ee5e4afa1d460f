// Fuzz harness of a saved immobile actor, corpse or trap as a saved game holds it (a pointer to the
// simulation actor, with its body, physical actor, entity and process), read into the demo
// planet's world with the props' models. A form read cleanly rejoins the world, is saved, goes,
// and must read again from what it saved.

#include "game/logic/actors/fuzz/mobileworld.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/services/persistence.hpp"

#include <sstream>
#include <string>

namespace
{
SimActor* readActor(const std::string& bytes, bool& ok)
{
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    SimActor* pActor = nullptr;
    in >> pActor;
    ok = !in.failed() && pActor;
    if (ok)
    {
        VLPhysPersistence::instance().fixUp();
        VLLogPersistence::instance().finishLoad();
    }
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    return pActor;
}

std::string saved(const SimActor* pActor)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pActor;
    }
    return target.str();
}

// A read actor comes with the processes it was saved in, its own and those of what it links to
// (its corpse's, say): the actor goes, then its process, then the others read (a read that failed
// has freed its own already).
void deleteRead(SimActor* pActor)
{
    if (pActor)
    {
        SimProcess* pProcess = pActor->hasProcess() ? &pActor->process() : nullptr;
        delete pActor;
        delete pProcess;
    }
    mobilefuzz::deleteProcessesRead();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        mobilefuzz::setUpStandingWorld();
        return true;
    }();
    (void)ready;
    SimProcess::ReadLog processesRead;
    mobilefuzz::processesRead() = &processesRead;
    struct Forget
    {
        ~Forget() { mobilefuzz::processesRead() = nullptr; }
    } forget;
    bool ok = false;
    SimActor* pActor = readActor(std::string(reinterpret_cast<const char*>(pData), size), ok);
    if (ok)
    {
        const std::string first = saved(pActor);
        deleteRead(pActor);
        pActor = readActor(first, ok);
        if (!ok)
            __builtin_trap();
    }
    deleteRead(pActor);
    SimManager::instance().deleteAll();
    return 0;
}
