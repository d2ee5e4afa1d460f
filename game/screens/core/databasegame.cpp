#include "game/screens/core/database.hpp"

#include "game/screens/core/guipersistence.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/services/persistence.hpp"

#include "base/tasks/progresstracker.hpp"
#include "maths/transform3d.hpp"
#include "persistence/impl/itemstack.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timesources.hpp"
#include "system/registry.hpp"
#include "world/camera.hpp"

#include <cstdint>

namespace
{
// One step of the read: a task of the current tracker timed on the real-time clock; nothing
// without a tracker.
class TimedStep
{
public:
    TimedStep() : timer_(&physRealTimeSource())
    {
        if (BaseProgressTracker::hasCurrent())
            BaseProgressTracker::current().startTask();
    }
    ~TimedStep()
    {
        if (BaseProgressTracker::hasCurrent())
            BaseProgressTracker::current().finishTask(timer_.time() - timer_.startTime());
    }
    TimedStep(const TimedStep&) = delete;
    TimedStep& operator=(const TimedStep&) = delete;

private:
    PhysTimer timer_;
};

void limitFrameTime(SimTime& clock)
{
    // Signed: a negative maximum means no limit, as for a new clock.
    const auto maxFrameMs = static_cast<std::int32_t>(
        SysRegistry::instance().queryIntegerValue("SimTime", "Max Frame Time (ms)", SysRegistry::LOCAL_MACHINE));
    clock.maxFrameTime(maxFrameMs * 0.001);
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
    VLLogPersistence& logic = VLLogPersistence::instance();
    {
        const TimedStep step;
        in >> gui;
    }
    if (in.failed())
        return false;
    pBattle = gui.restore(cast, sheet);
    {
        const TimedStep step;
        in >> logic;
    }
    if (in.failed())
    {
        // Inside an item the logic undoes its read at the item's end, where the battle that the
        // read's objects point into must still be: it goes after that.
        gui.forgetIngame();
        if (perimpl::onItemStack())
            Persistence::instance().atItemEnd(
                in, [](PerIstream&, void* pContext) { delete static_cast<VLGuiIngame*>(pContext); }, pBattle);
        else
            delete pBattle;
        pBattle = nullptr;
        return false;
    }
    const TimedStep step;
    limitFrameTime(SimManager::instance().simTime());
    logic.finishLoad();
    VLLogCameras& cameras = VLLogCameras::instance();
    const MexTransform3d& at = logic.savedCameraTransform();
    cameras.addCamera(VLLogCameras::VL_ZENITH, at);
    cameras.currentCamera().globalTransform(at);
    if (auto* pConstraint = dynamic_cast<VLLogVLZenithMotionConstraint*>(cameras.currentMotionConstraint()))
        pConstraint->initialiseFromCamera();
    pBattle->createEdgeScroller();
    pBattle->createOverlay();
    pBattle->restartLevelSounds();
    return true;
}
