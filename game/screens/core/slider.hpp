#pragma once
// VLGuiSlider: a thumb that moves along a straight trough between two points of the dialog, for a
// value from 0 (the item's "Min_Position") to 1 ("Max_Position"). The trough is its model stretched
// to the line's length along it, the thumb its model turned along the line, each at the item's
// depth plus its relative depth ("Trough_Model", "Trough_Relative_Depth", "Thumb_Model",
// "Thumb_Relative_Depth"); both are pieces of the slider that the pointer picks.
//
// Keys (translator "VLGuiSlider", commands 4 to 11: up, down, left, right, page up, page down,
// first, last) move the thumb the way the arrow points on the screen: Up on a slider whose maximum
// lies below its minimum lowers the value. A command that does not fit the line's direction (Page
// Up on a horizontal slider) is not taken, nor is any key while the slider is disabled. Pressing
// the thumb (command 1) drags it: the slider is its command group's drag handler, the group stops
// tracking the hovered target, and the value follows the pointer's projection on the line until
// the release (command 3). A press or double click on the trough snaps the thumb to the pointer,
// or pages towards it, as "Trough_Hit_Action" says ("snap", "page", any case; anything else does
// nothing). Every change made by the player tells the listeners; values stay within 0 and 1.
//
// Sounds: "Non_Dragged_Move_Sound" for a taken key, a trough click and a nudge; "Begin_Drag_Sound"
// and "End_Drag_Sound"; the item's gain-focus sound. The trough plays On_Disable, On_Focus or
// On_Idle, the thumb the same or On_Drag while dragged.
//
// A line of length 0 (both points alike) projects every point on its start: the value 0.

#include "game/screens/core/compoundwidget.hpp"
#include "game/screens/core/notifyingwidget.hpp"

#include "gui/draghandler.hpp"

#include <iosfwd>
#include <memory>

class GuiCompoundKeyHandler;
class MexLine2d;
class MexPoint2d;
class VLGuiDialogArt;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiSliderImpl;

class VLGuiSlider : public VLGuiCompoundWidget, public VLGuiNotifyingWidget, private GuiDragHandler
{
public:
    enum TroughHitAction : int
    {
        SNAP = 0,
        PAGE = 1,
        NONE = 2
    };

    // On the scaffold's navigator.
    VLGuiSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);
    // A part of the compound handler.
    VLGuiSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold, GuiCompoundKeyHandler* pParent);
    // A drag still going ends silently; then the models and the implementation go.
    ~VLGuiSlider() override;

    string name() const override { return "VLGuiSlider"; }

    double value() const;
    // Stored as given (callers pass 0 to 1); the thumb moves there.
    void setValue(double value, bool notify);

    double nudgeStep() const;
    void setNudgeStep(double step);
    double pageStep() const;
    void setPageStep(double step);
    int troughHitAction() const;
    void setTroughHitAction(int action);
    const MexLine2d& line() const;
    bool isDragging() const;
    VLGuiDialogArt& thumb() const;
    VLGuiDialogArt& trough() const;

    // The value plus or minus the step, held within 0 and 1.
    void nudgeUp(bool notify);
    void nudgeDown(bool notify);
    void pageUp(bool notify);
    void pageDown(bool notify);

    // The moved-without-dragging sound, when set.
    void playMoveSound() const;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    bool processPartKeyEvent(VLGuiCompoundPartTarget* pTarget, const DevKeyEvent& event) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSlider& slider);

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    void compoundDisabledStateChanged(bool disabled) override;
    void compoundGainedFocus() override;
    void compoundLostFocus() override;

private:
    // The drag: the group hands it every event first while the thumb is held.
    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent& event) override;
    void cursorMoved(const GuiCursor& cursor) override;

    void buildParts(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);
    void placeThumb();
    void updateState();
    void endDrag();
    // The line's parameter of the dialog point under the pointer.
    double pointerParameter(float x, float y) const;

    std::unique_ptr<VLGuiSliderImpl> pImpl_;
};

// The parameter of the point's projection on the line: 0 at its start, 1 at its end; 0 on a line
// of length 0.
double vlGuiProjectionParameter(const MexLine2d& line, const MexPoint2d& point);
