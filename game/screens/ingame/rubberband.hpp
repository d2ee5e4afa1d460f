#pragma once
// VLGuiRubberBand: a rectangle dragged over the battle view to select several creatures at once.
// The in-game command group begins it on a left press (Shift held adds to the selection); it is
// then the group's drag handler. Once the pointer has moved more than 10 screen units from where
// the band started, it is dragging: the rectangle is drawn in green over the heads-up scene, hover
// tracking is off, the selection is cleared unless adding, and every living actor inside that is
// not already selected is marked TEMPORARY_SELECTED. The left release ("GlobalCommands" 3, or 5
// with Shift) selects the actors inside: a lone one that the player does not command is
// examined, otherwise foreign actors are left out. A release before the drag begins ends the band
// without touching the selection and is not consumed, so the click reaches what is under the
// pointer. Escape (22) cancels the band and is not consumed.
//
// The start point is where the ray from the battle camera through the pointer meets the terrain
// (500,000 units along it when it meets none); each frame it is projected to the screen again, so
// the band's corner stays on the ground as the camera moves. The band observes every actor inside
// it; an actor that goes away leaves the list untouched. Main thread only.

#include "gui/draghandler.hpp"
#include "gui/updateresponder.hpp"

#include "containers/pvector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "world/observer.hpp"
#include "world/scene.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiTranslator;
class LevelInGame;
class Ren2dLineSet;
class VLGuiActorResource;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffold;
class VLLogActor;

class VLGuiRubberBand : public GuiDragHandler, public GuiUpdateResponder, public W4dExtraObject, public W4dObserver
{
public:
    enum State : std::int32_t
    {
        IDLE = 0,
        PRESSED = 1,
        DRAGGING = 2
    };

    // Registers with the scaffold's command group; without a level the start point is always the
    // ray's far end.
    VLGuiRubberBand(VLGuiIngameScaffold& scaffold, LevelInGame* pLevel);
    // Cancels an active band and unregisters.
    ~VLGuiRubberBand() override;
    VLGuiRubberBand(const VLGuiRubberBand&) = delete;
    VLGuiRubberBand& operator=(const VLGuiRubberBand&) = delete;

    // At the pointer; a band still active is cancelled first.
    void begin(bool adding);
    State state() const { return state_; }
    // Unmarks the actors inside and ends the band; nothing is selected.
    void cancel();

    const MexPoint3d& startPoint() const { return startPoint_; }
    // The actors inside at the last frame of the drag.
    const ctl_pvector<VLLogActor>& insideActors() const { return inside_; }

    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent&) override { return false; }
    void cursorMoved(const GuiCursor&) override {}
    string name() const override { return "VLGuiRubberBand"; }
    void update() override;
    void render() override;
    // An actor going away (event 0) leaves the list; other events change nothing.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRubberBand& band);

private:
    VLGuiIngameCommandGroup& group() const;
    VLGuiActorResource& resource() const;
    W4dScene& headsUpScene() const;
    MexPoint2d pointer() const;
    // The start point through the battle camera, in window pixels.
    MexPoint2d startOnScreen() const;
    MexPoint3d pointUnderPointer() const;
    ctl_pvector<VLLogActor> collectInside() const;
    // Every actor of the list leaves the temporary selection and is no longer observed.
    void releaseInside();
    void finishDrag();
    void end();

    VLGuiIngameScaffold* pScaffold_;
    LevelInGame* pLevel_;
    State state_ = IDLE;
    MexPoint3d startPoint_;
    ctl_pvector<VLLogActor> inside_;
    bool adding_ = false;
    // Made at the first drawing, when the device is there.
    std::unique_ptr<Ren2dLineSet> pLines_;
    // "GlobalCommands", looked up at the first key.
    const GuiTranslator* pTranslator_ = nullptr;
    bool translatorLookedUp_ = false;
};
