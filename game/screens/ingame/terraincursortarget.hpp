#pragma once
// VLGuiTerrainCursorTarget: the cursor target of the ground, answered by the terrain tracker
// mapper with the picked ground point whenever no actor or object is hit. A right release orders
// the current resource to the point, or plays "warning" where nothing can go (cursor mode 0 or
// 13); Alt with a left release moves the camera to the point, facing away from where it was; a
// plain left release is offered to the resource.

#include "game/screens/ingame/cursormodesource.hpp"

#include "gui/cursortarget.hpp"
#include "maths/point3d.hpp"

#include <cstdint>

class VLGuiCursorManager;
class VLGuiIngameCommandGroup;
class VLGuiResourceManager;
class VLGuiTerrainTrackerMapper;

class VLGuiTerrainCursorTarget : public GuiCursorTarget, public VLGuiCursorModeSource
{
public:
    // Registers with the tracker mapper.
    VLGuiTerrainCursorTarget(VLGuiIngameCommandGroup& group, VLGuiTerrainTrackerMapper& tracker,
                             VLGuiResourceManager& resources, VLGuiCursorManager& cursorManager);
    ~VLGuiTerrainCursorTarget() override;

    string name() const override { return "VLGuiTerrainCursorTarget"; }

    void setPoint(const MexPoint3d& point) { point_ = point; }
    const MexPoint3d& point() const { return point_; }
    // Also noted as the last mode answered.
    std::int32_t cursorMode() override;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    void moveCameraToPoint() const;

    MexPoint3d point_;
    VLGuiTerrainTrackerMapper* pTracker_;
    VLGuiResourceManager* pResources_;
    VLGuiCursorManager* pCursorManager_;
    std::int32_t lastCursorMode_ = 0;
};
