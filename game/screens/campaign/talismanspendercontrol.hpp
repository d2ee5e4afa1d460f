#pragma once
// VLGuiTalismanSpenderControl: a spender control that shows its value as a grid of talisman
// slots, "No_Of_Rows" rows of "No_Of_Columns" from the position of the "TalismanItemTag" item,
// "Column_Width" apart to the right and "Row_Height" apart downwards. Each slot has a background
// ("TalismanBackgroundItemTag") and a talisman ("TalismanItemTag") that carries a spell mark
// ("TalismanSpellItemTag"), each with its own item's model, depth and scale. A value v of maximum
// m shows the first m backgrounds and the first v talismans, row by row; a grid shows at most its
// own slots. Every background shows the highlight.
//
// VLGuiTalismanCostSpenderControl adds the price of the next talisman.

#include "game/screens/campaign/spendercontrol.hpp"

#include <memory>
#include <vector>

class VLGuiDialogArt;
class VLGuiSpenderCostText;
class VLLogCharacterData;

struct VLGuiTalismanSpenderItems
{
    VLGuiTalismanSpenderItems();
    ~VLGuiTalismanSpenderItems();
    VLGuiTalismanSpenderItems(const VLGuiTalismanSpenderItems&) = delete;
    VLGuiTalismanSpenderItems& operator=(const VLGuiTalismanSpenderItems&) = delete;

    // Row by row; each talisman holds its spell mark.
    std::vector<std::unique_ptr<VLGuiDialogArt>> talismans;
    std::vector<std::unique_ptr<VLGuiDialogArt>> backgrounds;
};

class VLGuiTalismanSpenderControl : public VLGuiSpenderControl
{
public:
    static string missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item);

    VLGuiTalismanSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                VLGuiDialogScaffold& scaffold);
    ~VLGuiTalismanSpenderControl() override;

    string name() const override { return "VLGuiTalismanSpenderControl"; }

    const std::vector<std::unique_ptr<VLGuiDialogArt>>& talismans() const { return grid_.talismans; }
    const std::vector<std::unique_ptr<VLGuiDialogArt>>& backgrounds() const { return grid_.backgrounds; }
    int visibleTalismans() const;
    int visibleBackgrounds() const;

protected:
    void drawValue(int maximum, int value) override;
    void showHighlight(bool on) override;

private:
    VLGuiTalismanSpenderItems grid_;
};

class VLGuiTalismanCostSpenderControl : public VLGuiTalismanSpenderControl
{
public:
    static string missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item);

    VLGuiTalismanCostSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                    VLGuiDialogScaffold& scaffold, const VLLogCharacterData& character);
    ~VLGuiTalismanCostSpenderControl() override;

    string name() const override { return "VLGuiTalismanCostSpenderControl"; }

    void valueChanged(int minimum, int maximum, int value) override;
    const string& costText() const;

private:
    std::unique_ptr<VLGuiSpenderCostText> pCost_;
};
