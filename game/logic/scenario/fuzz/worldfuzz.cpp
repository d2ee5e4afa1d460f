// Fuzz harness of the races' saved forms. The first byte chooses the record, the rest is the saved
// form as a saved game holds it: 0 a race through its pointer (with its process, controller,
// score and squads), 1 a squad through its pointer. A record read cleanly must save and read again
// to the same bytes; whatever a read made is deleted again (the processes by the simulation
// manager, with their controllers).

#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/squad.hpp"

#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <sstream>
#include <string>

namespace
{
template <class T>
std::string saved(const T* pValue)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pValue;
    }
    return target.str();
}

template <class T>
T* read(const std::string& bytes, bool& ok)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    T* pValue = nullptr;
    in >> pValue;
    ok = !in.failed();
    return pValue;
}

template <class T>
void roundTrip(const std::string& bytes)
{
    bool ok = false;
    T* pValue = read<T>(bytes, ok);
    if (ok && pValue)
    {
        const std::string first = saved(static_cast<const T*>(pValue));
        T* pCopy = read<T>(first, ok);
        if (!ok || saved(static_cast<const T*>(pCopy)) != first)
            __builtin_trap();
        delete pCopy;
    }
    delete pValue;
    SimManager::instance().deleteAll();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        Persistence::instance().registerClass<VLLogProcess>();
        Persistence::instance().registerClass<VLLogController>();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(pData) + 1, size - 1);
    if (pData[0] % 2 == 0)
        roundTrip<VLLogIRace>(bytes);
    else
        roundTrip<VLLogSquad>(bytes);
    return 0;
}
