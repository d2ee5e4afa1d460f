// Fuzz harness of a saved mobile actor as a saved game holds it (a pointer to the actor, with its
// body, its physical actor and entity, and the process it was saved in), read into the demo
// planet's world. A form read cleanly rejoins the world (its navigation body is built again), is
// saved, goes, and must read and rejoin again from what it saved. Input that is no saved actor is
// read again as a saved wizard with its character (one item), which must round-trip alike.

#include "game/logic/actors/fuzz/mobileworld.hpp"

#include "game/logic/services/persistence.hpp"

#include <memory>
#include <sstream>
#include <string>

namespace
{
VLLogActor* readActor(const std::string& bytes, bool& ok)
{
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    VLLogActor* pActor = nullptr;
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

// The wizard's item; the character is the caller's (it goes after the actor).
VLLogActor* readWizard(const std::string& bytes, bool& ok, std::unique_ptr<VLLogCharacterData>& character)
{
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    mobilefuzz::CastAndWizard item;
    in >> item;
    character.reset(item.pCharacter);
    ok = !in.failed() && item.pActor && item.pCharacter;
    if (ok)
    {
        VLPhysPersistence::instance().fixUp();
        VLLogPersistence::instance().finishLoad();
    }
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    return item.pActor;
}

std::string savedWizard(VLLogCharacterData* pCharacter, const VLLogActor* pActor)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << mobilefuzz::CastAndWizard{pCharacter, const_cast<VLLogActor*>(pActor)};
    }
    return target.str();
}

std::string saved(const VLLogActor* pActor)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pActor;
    }
    return target.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        mobilefuzz::setUpWorld();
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
    const std::string bytes(reinterpret_cast<const char*>(pData), size);
    VLLogActor* pActor = readActor(bytes, ok);
    if (ok)
    {
        const std::string first = saved(pActor);
        mobilefuzz::deleteRead(pActor);
        pActor = readActor(first, ok);
        if (!ok)
            __builtin_trap();
        mobilefuzz::deleteRead(pActor);
        SimManager::instance().deleteAll();
        return 0;
    }
    mobilefuzz::deleteRead(pActor);
    SimManager::instance().deleteAll();

    std::unique_ptr<VLLogCharacterData> character;
    pActor = readWizard(bytes, ok, character);
    if (ok)
    {
        const std::string first = savedWizard(character.get(), pActor);
        mobilefuzz::deleteRead(pActor);
        character.reset();
        pActor = readWizard(first, ok, character);
        if (!ok)
            __builtin_trap();
    }
    mobilefuzz::deleteRead(pActor);
    character.reset();
    SimManager::instance().deleteAll();
    return 0;
}
