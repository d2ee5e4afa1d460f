#pragma once
// VLGuiStatBarSpenderControl: a spender control that shows its value as a bar. The control's own
// item is the bar: its model, whose origin is its left edge, at the item's position, depth and
// scale, inside a clip window of "Max_Width" by "Height" whose centre lies half the full width to
// the right. A value v of maximum m shows the bar's left part of width v x "Max_Width" / m; a
// value of 0, and a maximum of 0, hide it. The background art ("BackgroundItemTag") shows the
// highlight (On_Focus, else On_Idle).
//
// VLGuiStatBarCostSpenderControl adds the price of the statistic's next step.

#include "game/screens/campaign/spendercontrol.hpp"

#include "game/logic/actors/characterdataimpl.hpp"

#include "maths/transform3d.hpp"

#include <memory>

class VLGuiClipWindow;
class VLGuiDialogArt;
class VLGuiSpenderCostText;
class VLLogCharacterData;

struct VLGuiStatBarSpenderItems
{
    VLGuiStatBarSpenderItems();
    ~VLGuiStatBarSpenderItems();
    VLGuiStatBarSpenderItems(const VLGuiStatBarSpenderItems&) = delete;
    VLGuiStatBarSpenderItems& operator=(const VLGuiStatBarSpenderItems&) = delete;

    std::unique_ptr<VLGuiDialogArt> pBackground;
    // Holds the bar model in its content.
    std::unique_ptr<VLGuiClipWindow> pClipWindow;
    VLGuiDialogArt* pBar = nullptr;
    float fullWidth = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    MexTransform3d barContentTransform;
};

class VLGuiStatBarSpenderControl : public VLGuiSpenderControl
{
public:
    // The properties of the kind, beyond those of every control.
    static string missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item);

    VLGuiStatBarSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                               VLGuiDialogScaffold& scaffold);
    ~VLGuiStatBarSpenderControl() override;

    string name() const override { return "VLGuiStatBarSpenderControl"; }

    const VLGuiClipWindow& clipWindow() const;
    VLGuiDialogArt& bar() const;
    VLGuiDialogArt& background() const;
    float fullWidth() const;

protected:
    void drawValue(int maximum, int value) override;
    void showHighlight(bool on) override;

private:
    VLGuiStatBarSpenderItems bar_;
};

class VLGuiStatBarCostSpenderControl : public VLGuiStatBarSpenderControl
{
public:
    static string missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item);

    VLGuiStatBarCostSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                   VLGuiDialogScaffold& scaffold, const VLLogCharacterData& character,
                                   VLLogCharacterStatistic statistic);
    ~VLGuiStatBarCostSpenderControl() override;

    string name() const override { return "VLGuiStatBarCostSpenderControl"; }

    void valueChanged(int minimum, int maximum, int value) override;
    const string& costText() const;

private:
    std::unique_ptr<VLGuiSpenderCostText> pCost_;
};
