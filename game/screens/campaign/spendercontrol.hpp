#pragma once
// VLGuiSpenderControl: what the two views of a spender value share. A control is one compound key
// handler on the scaffold's navigator, built from its own dialog item, whose properties name the
// other items it uses: a label ("LabelItemTag", whose item's "LabelString" is an IDS_ name), the
// decrement and increment buttons ("DecButtonItemTag", "IncButtonItemTag", parts of the control),
// the text of value and maximum ("ValueTextItemTag"), and two sounds ("Button_Press_Sound" after
// every step command, "GainFocusSound" when the control takes the focus).
//
// The buttons step the model down and up; while the control has the focus the keyboard
// translator "SpenderControl" gives command 1 for a step down and 2 for a step up. Either way the
// press sound plays, whether the step happened or not. Each frame the buttons are disabled
// exactly when their step is not allowed. The highlight is on while the control has the focus and
// is not disabled. Pointer events over the parts give the control the focus and nothing more.
//
// missingProperty checks an item before a control is built from it: a control whose item lacks a
// property, or names an item that the dialog lacks, cannot be built.

#include "game/screens/campaign/spenderlistener.hpp"
#include "game/screens/core/compoundwidget.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "gui/updateresponder.hpp"

#include "containers/string.hpp"

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

class GuiTranslator;
class VLGuiAnimatedPushButton;
class VLGuiCompoundPartTarget;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class W4dEntity;

// The parts both kinds of control read from their items.
struct VLGuiSpenderItems
{
    VLGuiSpenderItems();
    ~VLGuiSpenderItems();
    VLGuiSpenderItems(const VLGuiSpenderItems&) = delete;
    VLGuiSpenderItems& operator=(const VLGuiSpenderItems&) = delete;

    std::unique_ptr<VLGuiDialogText> pLabel;
    std::unique_ptr<VLGuiAnimatedPushButton> pIncrement;
    std::unique_ptr<VLGuiAnimatedPushButton> pDecrement;
    std::unique_ptr<VLGuiDialogText> pValueText;
    string pressSound;
    string gainFocusSound;
};

class VLGuiSpenderControl : public VLGuiSpenderListener,
                            public VLGuiCompoundWidget,
                            public VLGuiWidgetListener,
                            public GuiUpdateResponder
{
public:
    // The properties and tagged items of every control: the first one missing, with a warning that
    // names the dialog and the item; empty when there is none.
    static string missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                  std::initializer_list<std::string_view> kindProperties);

    ~VLGuiSpenderControl() override;

    string name() const override { return "VLGuiSpenderControl"; }

    void valueChanged(int minimum, int maximum, int value) override;
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    void update() override;
    bool processPartKeyEvent(VLGuiCompoundPartTarget* pTarget, const DevKeyEvent& event) override;

    VLGuiAnimatedPushButton& incrementButton() const;
    VLGuiAnimatedPushButton& decrementButton() const;
    const string& valueText() const;
    const string& labelText() const;
    bool isHighlighted() const { return highlighted_; }

    // The kind's name with " start", then with " end".
    friend std::ostream& operator<<(std::ostream& out, const VLGuiSpenderControl& control);

protected:
    VLGuiSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);

    // The item named by the tag property of the control's item.
    const VLGuiDialogItemData& taggedItem(std::string_view property) const;
    // A pickable part of the control; the control deletes the target first.
    void addPart(W4dEntity* pEntity);
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }
    const VLGuiDialogItemData& item() const { return *pItem_; }

    // The kind's picture of the value: the bar or the grid.
    virtual void drawValue(int maximum, int value) = 0;
    virtual void showHighlight(bool on) = 0;
    // Deletes the part targets; each kind calls it first in its destructor, while its parts live.
    void removeParts();

    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    void compoundDisabledStateChanged(bool disabled) override;
    void compoundGainedFocus() override;
    void compoundLostFocus() override;

private:
    void updateHighlight();
    void pressed(bool up);

    const VLGuiDialogData* pDialog_;
    const VLGuiDialogItemData* pItem_;
    VLGuiDialogScaffold* pScaffold_;
    VLGuiSpenderItems items_;
    std::vector<std::unique_ptr<VLGuiCompoundPartTarget>> parts_;
    const GuiTranslator* pTranslator_ = nullptr;
    bool highlighted_ = false;
};
