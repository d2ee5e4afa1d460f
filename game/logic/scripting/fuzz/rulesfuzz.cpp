// Fuzz harness of the actions-and-conditions file: the input read as a battle reads its rules
// file (over the nine races, three of them named, with the logic's classes registered), the rules
// checked at a few times, saved and loaded back (which must succeed), checked again, and cleared.

#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/services/persistence.hpp"

#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstdint>
#include <ostream>
#include <sstream>

namespace
{
void makeWorld()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.createRaces();
    scenario.addLogicalRace(VLLogRaceType::AI, 1, "law");
    scenario.addLogicalRace(VLLogRaceType::AI, 2, "chaos");
    scenario.addLogicalRace(VLLogRaceType::AI, 3, "wild");
}

// The world goes first, with the processes and what the rules made in them; then the rules.
void clearWorld()
{
    VLLogScenarioImpl::instance().teardown();
    SimManager::instance().deleteAll();
}

void checkAt(double t)
{
    SimManager& manager = SimManager::instance();
    manager.simTime().pause();
    manager.simTime().time(t);
    manager.pConditionsManager()->update();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    // The warnings of bad lines are counted, not written to the user-error log.
    static std::ostream discard(nullptr);
    BaseUserError::instance().setStream(&discard);
    SysMetaFile::setUseMetaFile(false);
    VLLogPersistence::instance();
    makeWorld();

    SimManager& manager = SimManager::instance();
    manager.simTime().pause();
    manager.simTime().time(0.0);
    actionsAndConditionsRead(SysPathName(fuzzsupport::writeInput("rules.act", pData, size)), nullptr);
    for (const double t : {0.0, 2.0, 30.0})
        checkAt(t);

    std::stringstream saved;
    {
        PerOstream out(saved);
        out << *manager.pConditionsManager();
    }
    const std::size_t actions = manager.pConditionsManager()->actionCount();
    clearWorld();
    makeWorld();
    {
        PerIstream in(saved);
        in >> *manager.pConditionsManager();
        if (in.failed() || manager.pConditionsManager()->actionCount() != actions)
            __builtin_trap();
    }
    for (const double t : {32.0, 100.0, 1e9})
        checkAt(t);
    clearWorld();
    return 0;
}
