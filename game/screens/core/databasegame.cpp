#include "game/screens/core/database.hpp"

#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/impl/timedloadstep.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/services/persistence.hpp"

#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "world/camera.hpp"
#include "world/scene.hpp"

#include <cstdint>

namespace
{
void limitFrameTime(SimTime& clock)
{
    // Signed: a negative maximum means no limit, as for a new clock.
    const auto maxFrameMs = static_cast<std::int32_t>(
        SysRegistry::instance().queryIntegerValue("SimTime", "Max Frame Time (ms)", SysRegistry::LOCAL_MACHINE));
    clock.maxFrameTime(maxFrameMs * 0.001);
}

// The load's last step, once every pointer of the item is set: the logic finishes, a zenith camera
// stands at the saved transform, and the battle gets its edge scroller, overlay and level sounds.
void finishGameRead(VLGuiIngame& battle)
{
    const VLGuiTimedLoadStep step;
    limitFrameTime(SimManager::instance().simTime());
    VLLogPersistence& logic = VLLogPersistence::instance();
    logic.finishLoad();
    VLLogCameras& cameras = VLLogCameras::instance();
    const MexTransform3d& at = logic.savedCameraTransform();
    cameras.addCamera(VLLogCameras::VL_ZENITH, at);
    cameras.currentCamera().globalTransform(at);
    // The battle's scene is not listed while it is inactive, so the new camera did not find it.
    battle.ingameScaffold().viewport().camera(&cameras.currentCamera());
    if (auto* pConstraint = dynamic_cast<VLLogVLZenithMotionConstraint*>(cameras.currentMotionConstraint()))
        pConstraint->initialiseFromCamera();
    battle.createEdgeScroller();
    battle.createOverlay();
    battle.restartLevelSounds();
}

// At the end of the item that held the battle: finished when the whole item was read, else
// deleted, the GUI state forgetting it.
void endGameRead(PerIstream& in, void* pContext)
{
    auto* pBattle = static_cast<VLGuiIngame*>(pContext);
    if (!in.failed())
    {
        finishGameRead(*pBattle);
        return;
    }
    VLGuiPersistence::instance().forgetIngame();
    delete pBattle;
}
} // namespace

bool VLGuiDataBase::writeGame(const VLGuiIngame& battle, PerOstream& out)
{
    VLGuiPersistence& gui = VLGuiPersistence::instance();
    gui.capture(battle);
    out << gui;
    out << VLLogPersistence::instance();
    return true;
}

bool VLGuiDataBase::readGame(VLGuiIngame*& pBattle, VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet,
                             PerIstream& in)
{
    pBattle = nullptr;
    VLGuiPersistence& gui = VLGuiPersistence::instance();
    {
        const VLGuiTimedLoadStep step;
        in >> gui;
    }
    if (in.failed())
        return false;
    VLGuiIngame* pRestored = gui.restore(cast, sheet);
    {
        const VLGuiTimedLoadStep step;
        in >> VLLogPersistence::instance();
    }
    // Inside an item the logic undoes a failed read at the item's end, where the battle that the
    // read's objects point into must still be: the battle is finished or deleted after that.
    Persistence::instance().atItemEnd(in, &endGameRead, pRestored);
    if (in.failed())
        return false;
    pBattle = pRestored;
    return true;
}
