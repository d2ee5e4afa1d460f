#pragma once
// VLGuiSpenderCostText: the price text of a cost spender control, at the item named by the
// control's "CostTextItemTag": the price of the next upgrade of its statistic at the current
// level, shown even when no step can be bought.

#include "game/logic/actors/characterdataimpl.hpp"

#include "containers/string.hpp"

#include <memory>

class VLGuiDialogItemData;
class VLGuiDialogText;
class VLGuiScaffoldRootBase;
class VLLogCharacterData;

class VLGuiSpenderCostText
{
public:
    // Empty until the first refresh.
    VLGuiSpenderCostText(const VLGuiDialogItemData& costItem, const VLGuiScaffoldRootBase& root,
                         const VLLogCharacterData& character, VLLogCharacterStatistic statistic);
    ~VLGuiSpenderCostText();
    VLGuiSpenderCostText(const VLGuiSpenderCostText&) = delete;
    VLGuiSpenderCostText& operator=(const VLGuiSpenderCostText&) = delete;

    void refresh();
    const string& text() const;
    VLGuiDialogText& dialogText() const { return *pText_; }

private:
    const VLLogCharacterData* pCharacter_;
    VLLogCharacterStatistic statistic_;
    std::unique_ptr<VLGuiDialogText> pText_;
};
