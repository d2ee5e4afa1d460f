/*
 * Formats a character's next upgrade price into a dialog text on request. Nothing here watches the
 * character, so the text shows the price of the last refresh(), and the character must outlive
 * this object.
 */
#include "game/screens/campaign/spendercosttext.hpp"

#include "game/screens/core/dialogtext.hpp"

#include "game/logic/scenario/characterdata.hpp"

#include <string>

VLGuiSpenderCostText::VLGuiSpenderCostText(const VLGuiDialogItemData& costItem, const VLGuiScaffoldRootBase& root,
                                           const VLLogCharacterData& character, VLLogCharacterStatistic statistic)
    : pCharacter_(&character), statistic_(statistic), pText_(std::make_unique<VLGuiDialogText>(costItem, root, ""))
{
}

VLGuiSpenderCostText::~VLGuiSpenderCostText() = default;

void VLGuiSpenderCostText::refresh()
{
    pText_->setText(std::to_string(pCharacter_->nextUpgradeCost(statistic_)));
}

const string& VLGuiSpenderCostText::text() const
{
    return pText_->text();
}
