// Fuzz harness of the screens' scenario actions: the input read as a battle reads its rules file,
// the screens' keywords and classes installed as the game's start-up and data base install them,
// over the nine races with three named and no battle; the rules checked, saved and loaded back
// (which must succeed), checked again, and cleared.

#include "game/screens/ingame/scriptedguiactions.hpp"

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
    scenario.addLogicalRace(VLLogRaceType::AI, 1, "hero");
    scenario.addLogicalRace(VLLogRaceType::AI, 2, "raiders");
    scenario.addLogicalRace(VLLogRaceType::AI, 3, "wild");
}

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
    static std::ostream discard(nullptr);
    BaseUserError::instance().setStream(&discard);
    SysMetaFile::setUseMetaFile(false);
    VLLogPersistence::instance();
    static const bool installed = [] {
        installScriptedGuiActions();
        registerGuiScriptedActionClasses();
        return true;
    }();
    (void)installed;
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
