/*
 * Turns mouse buttons over the ground into orders, camera moves or clicks offered to the current
 * resource. The tracker mapper sets the picked point first; the cursor mode and each action then
 * work from that point. While the pointer is on the ground this object is also the cursor
 * manager's source of the cursor mode.
 */
#include "game/screens/ingame/terraincursortarget.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/objectcursortarget.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/terraintrackermapper.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"

#include "devices/buttonevent.hpp"
#include "devices/keyevent.hpp"
#include "gui/sound.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "world/camera.hpp"

namespace
{
// Mouse buttons arrive as key events too, so buttons and Alt keys alike are told apart by scan
// code.
constexpr std::int32_t leftButton = 256;
constexpr std::int32_t rightButton = 257;
constexpr std::int32_t leftAlt = 56;
constexpr std::int32_t rightAlt = 184;
} // namespace

VLGuiTerrainCursorTarget::VLGuiTerrainCursorTarget(VLGuiIngameCommandGroup& group, VLGuiTerrainTrackerMapper& tracker,
                                                   VLGuiResourceManager& resources, VLGuiCursorManager& cursorManager)
    : GuiCursorTarget(&group), pTracker_(&tracker), pResources_(&resources), pCursorManager_(&cursorManager)
{
    tracker.setTerrainTarget(this);
}

VLGuiTerrainCursorTarget::~VLGuiTerrainCursorTarget()
{
    // The mapper keeps a plain pointer to this target and would hand it out at the next pick if it
    // were not withdrawn here.
    pCursorManager_->clearCursorModeSource(this);
    pTracker_->removeTerrainTarget(this);
}

std::int32_t VLGuiTerrainCursorTarget::cursorMode()
{
    // Kept because a right release is judged by the mode last answered, not by a fresh question to
    // the resource.
    lastCursorMode_ = pResources_->resource().cursorForPoint(point_);
    return lastCursorMode_;
}

void VLGuiTerrainCursorTarget::cursorEntered()
{
    pCursorManager_->setCursorModeSource(this);
}

void VLGuiTerrainCursorTarget::cursorLeft()
{
    pCursorManager_->clearCursorModeSource(this);
}

bool VLGuiTerrainCursorTarget::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // Acting on the release alone gives one order for a press and release together.
    if (event.action() != DevButtonEvent::RELEASE)
        return false;
    if (event.scanCode() == rightButton)
    {
        // Refused before the resource is asked, so no order is given, and the event is answered
        // with false like one that was not taken.
        if (lastCursorMode_ == VLGuiCursorMode::DEFAULT_CURSOR || lastCursorMode_ == VLGuiCursorMode::INVALID_MOVE)
        {
            playGuiSound("warning");
            return false;
        }
        pResources_->resource().orderToPoint(point_);
        return true;
    }
    if (event.scanCode() != leftButton)
        return false;
    if (event.hasModifier(leftAlt) || event.hasModifier(rightAlt))
    {
        moveCameraToPoint();
        return true;
    }
    return vlGuiOfferLeftClick(pResources_->resource());
}

// At the point, the x axis along the line from the camera to it, z as near the world's up as that
// allows.
void VLGuiTerrainCursorTarget::moveCameraToPoint() const
{
    VLLogCameras& cameras = VLLogCameras::instance();
    const MexPoint3d from = cameras.currentCamera().globalTransform().position();
    // From a camera at (0, 0, 10) to the point (10, 0, 0) this is (10, 0, -10), so the camera goes
    // on looking down the same slope once it arrives.
    const MexVec3 along(point_.x() - from.x(), point_.y() - from.y(), point_.z() - from.z());
    MexTransform3d transform;
    transform.setFromAxes(MexTransform3d::X_XZ, along, MexVec3(0, 0, 1), point_);
    cameras.stopFollowing();
    cameras.currentMotionControl().moveTo(transform);
}
