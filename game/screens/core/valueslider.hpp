#pragma once
// VLGuiValueSlider: a nudge slider for a whole number from a minimum to a maximum, with a caption
// that reads, for example, "Volume : 7 dB": the label, and while the value is shown " : ", the
// number and, when there is one, a space and the unit. A disabled slider's caption is grey (the
// font colour "grey0.2", registered when the game has none of that name).
//
// The slider's item names its caption item in "AttachedTextItemTag"; the caption item gives the
// label and unit as string names ("LabelString", "UnitString"). "Nudge_Step" (whole number,
// default 1) is the nudge in units, "Percent_Page_By" (default 10) the page as a share of the
// range, at least one unit. The thumb rests only on whole values; the listeners hear of each change
// the player makes.
//
// A range of 0 (the maximum equal to the minimum) has the position 0 and the minimum as value.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiNotifyingWidgetHelper;
class VLGuiNudgeSlider;

class VLGuiValueSlider : public VLGuiNotifyingWidget, public VLGuiWidgetListener
{
public:
    // The nudge slider on the scaffold's navigator; the value slider is deleted before the
    // scaffold's command group.
    VLGuiValueSlider(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold,
                     int minimum, int maximum);
    // Stops listening, then deletes the nudge slider, the caption and the listeners.
    ~VLGuiValueSlider() override;
    VLGuiValueSlider(const VLGuiValueSlider&) = delete;
    VLGuiValueSlider& operator=(const VLGuiValueSlider&) = delete;

    // The whole number nearest to the slider's position in the range.
    int value() const;
    // Without telling the listeners; values outside the range go to its ends.
    void setValue(int value);

    bool isDisabled() const;
    void setDisabled(bool disabled);
    bool showsValue() const;
    void setShowValue(bool show);

    VLGuiNudgeSlider& nudgeSlider() const { return *pSlider_; }
    // Null without a caption item.
    VLGuiDialogText* caption() const { return pCaption_.get(); }

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    // The inner slider's change.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiValueSlider& slider);

private:
    double positionOf(int value) const;
    void updateCaption();

    VLGuiNudgeSlider* pSlider_;
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pListeners_;
    std::unique_ptr<VLGuiDialogText> pCaption_;
    string label_;
    string unit_;
    int minimum_;
    int maximum_;
    bool showValue_ = true;
};
