#pragma once
// VLGuiAlignmentSlider: the knob in a triangle that splits the portmanteau's alignment total
// between law, chaos and neutral. The corners, from the dialog item's "BoundaryTopLeft" (x1 y1)
// and "BoundaryBottomRight" (x2 y2), are A = (x1, y2) chaos, B = ((x1 + x2) / 2, y1) neutral and
// C = (x2, y2) law; the knob's barycentric weights in that triangle are the split. The knob (a copy
// of the "KnobModel" prototype at "KnobDepth") starts at the portmanteau's shares.
//
// Enabled, it draws the triangle as a VLGuiAlignmentBoundaryEntity at "BoundaryDepth": command 1
// of the keyboard translator "Portmanteau" on the triangle jumps the knob to the pointer and
// starts a drag; on the knob it starts a drag where the knob stands. While dragged the knob
// follows the pointer's movement, is clamped into the triangle, and each change of the split goes
// to the portmanteau and to the listeners; command 2 ends the drag. Disabled, it is never picked
// and has no triangle.
//
// The five properties are all needed: one missing, or a box of no width or height (whose weights
// would divide by zero), is reported naming the item, and the slider is built disabled.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/tooltipowner.hpp"

#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"
#include "maths/point2d.hpp"

#include <iosfwd>
#include <memory>

class GuiW4dCursorTarget;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiNotifyingWidgetHelper;
class VLGuiToolTip;
class VLLogPortmanteau;
class W4dEntity;

class VLGuiAlignmentSlider : public GuiCursorTarget,
                             public VLGuiNotifyingWidget,
                             public GuiDragHandler,
                             public VLGuiToolTipOwner
{
public:
    // The law, chaos and neutral weights of a point.
    struct Weights
    {
        float law = 0.0f;
        float chaos = 0.0f;
        float neutral = 0.0f;
    };

    // A cursor target of the scaffold's command group; the portmanteau is not owned.
    VLGuiAlignmentSlider(VLGuiDialogScaffold& scaffold, const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                         VLLogPortmanteau& portmanteau, bool enabled);
    // A tooltip still out forgets it; a drag in progress ends. The knob and the triangle stay
    // under the scaffold root and go with it.
    ~VLGuiAlignmentSlider() override;

    string name() const override { return "VLGuiAlignmentSlider"; }

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    // GuiDragHandler: command 2 ends the drag; each frame's pointer moves the knob.
    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent&) override { return false; }
    void cursorMoved(const GuiCursor& cursor) override;

    // From the boundary entity: command 1 on the triangle.
    bool jump();

    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    Weights weights(const MexPoint2d& point) const;
    const MexPoint2d& knobPosition() const { return knob_; }
    // A, B, C: chaos, neutral, law.
    const MexPoint2d& corner(int i) const { return corners_[i]; }
    W4dEntity& knobEntity() const { return *pKnobEntity_; }
    // Null when the slider has no triangle.
    W4dEntity* boundaryEntity() const { return pBoundary_; }
    bool isDragging() const { return dragging_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiAlignmentSlider& slider);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    bool readProperties(const VLGuiDialogItemData& item, float* pBox, float* pBoundaryDepth, string* pKnobModel);
    void startDrag(const MexPoint2d& cursor);
    void placeKnob();
    void setSplit(const Weights& weights);

    VLGuiDialogScaffold* pScaffold_;
    VLLogPortmanteau* pPortmanteau_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pNotifier_;
    W4dEntity* pKnobEntity_ = nullptr;
    W4dEntity* pBoundary_ = nullptr;
    float knobDepth_ = 0.0f;
    MexPoint2d corners_[3];
    MexPoint2d knob_;
    MexPoint2d lastCursor_;
    bool dragging_ = false;
    VLGuiToolTip* pToolTip_ = nullptr;
};
