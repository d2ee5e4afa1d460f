#pragma once
// VLGuiScannerMap: the round map of the battle overlay, from the item "Scanner_Map". The level is
// scaled into a disc ("Map_Radius"; its longer side spans the diameter) turned so that the
// camera's lateral axis lies along the screen's x; on it the fog of war, places of power (only
// under fog), active entry/exit portals (pulsing), one blip per creature (a dot) or wizard (a
// cross) that the local race owns or sees now, in its race, ally or enemy colour, white while
// selected; the local player's own flash while under attack. A ring ("Border_Radius") around
// it, a compass marker that turns with the map and the view indicator where the camera looks.
// Blips are not clipped to the disc.
//
// The in-game command group asks it before any picking: within the ring it takes the pointer
// (the default cursor); over the disc the cursor is the current resource's for the ground point
// under it. A left press there sends the camera to that point, a right release orders the
// current resource to it. A click on the ring outside the disc is taken and does nothing. A
// camera whose view axis does not descend leaves the view indicator where it was.
//
// Drawn as an extra object of the heads-up scene after its entities; updated every frame,
// paused or not. Flashing follows the world time, being under attack the simulation time.

#include "game/screens/ingame/cursormodesource.hpp"

#include "gui/cursortarget.hpp"

#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiCursor;
class LevelInGame;
class MexTransform2d;
class VLGuiDialogItemData;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffold;
class VLGuiScannerMapImpl;

class VLGuiScannerMap : public GuiCursorTarget, public VLGuiCursorModeSource
{
public:
    // Registers with the scaffold's command group as its scanner map.
    VLGuiScannerMap(VLGuiIngameCommandGroup& commandGroup, LevelInGame& level, const VLGuiDialogItemData& item,
                    VLGuiIngameScaffold& scaffold);
    ~VLGuiScannerMap() override;

    string name() const override { return "VLGuiScannerMap"; }
    // True, with the target this map, while the pointer lies within the ring.
    bool findCursorTarget(GuiCursorTarget*& pTarget);
    std::int32_t cursorMode() override;

    bool isCursorOverMap() const;
    // The ground point under the pointer when it was last over the disc; (0, 0, 0) before.
    const MexPoint3d& cursorWorldPoint() const;
    // Dialog coordinates relative to the map centre before the map's turn.
    MexTransform2d worldToMap(float x, float y) const;
    // The map's placement (its centre and turn) and the view indicator's, both in dialog units.
    const MexTransform2d& mapTransform() const;
    const MexTransform2d& viewIndicatorTransform() const;
    // The view indicator's side in dialog units.
    double viewIndicatorSize() const;
    // The blips of the last update: creatures, flashing creatures, wizards, flashing wizards,
    // places of power and portals.
    std::size_t blipCount(std::int32_t kind) const;
    enum BlipKind : std::int32_t
    {
        CREATURES = 0,
        FLASHING_CREATURES = 1,
        WIZARDS = 2,
        FLASHING_WIZARDS = 3,
        PLACES_OF_POWER = 4,
        PORTALS = 5
    };
    // The fog is drawn on the map picture's second stage (true) or as a disc over it.
    bool fogOnMapStages() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiScannerMap& map);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    VLGuiIngameCommandGroup* pCommandGroup_;
    VLGuiIngameScaffold* pScaffold_;
    std::unique_ptr<VLGuiScannerMapImpl> pImpl_;
};
