#pragma once
// VLGuiNudgeSlider: a slider with a nudge button at each end of its trough, both made from the
// slider's item: "Nudge_Model" at the item's depth plus "Nudge_Relative_Depth", the decreasing
// button at the minimum point turned along the line, the increasing one at the maximum point
// turned half a turn further, so that the same model points outwards at both ends. A button
// nudges the slider on its press and again while held, at the pace of held buttons, telling the
// slider's listeners and playing its moved-without-dragging sound. Keys go to the slider.

#include "gui/compoundkeyhandler.hpp"

#include "game/screens/core/widgetlistener.hpp"

#include <iosfwd>

class VLGuiAnimatedPushButton;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiSlider;

class VLGuiNudgeSlider : public GuiCompoundKeyHandler, public VLGuiWidgetListener
{
public:
    // On the scaffold's navigator.
    VLGuiNudgeSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);
    // A part of the compound handler (a list box's scroll slider).
    VLGuiNudgeSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold, GuiCompoundKeyHandler* pParent);
    // Stops listening to the buttons, then deletes the slider and the buttons.
    ~VLGuiNudgeSlider() override;

    VLGuiSlider& slider() const { return *pSlider_; }
    VLGuiAnimatedPushButton& increasingButton() const { return *pIncrease_; }
    VLGuiAnimatedPushButton& decreasingButton() const { return *pDecrease_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiNudgeSlider& slider);

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;

private:
    void build(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);

    // Child key handlers of this one.
    VLGuiSlider* pSlider_ = nullptr;
    VLGuiAnimatedPushButton* pIncrease_ = nullptr;
    VLGuiAnimatedPushButton* pDecrease_ = nullptr;
};
