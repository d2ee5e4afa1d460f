/*
 * Fills a list box from the data base's campaign definitions and turns the selected row back into
 * one of them on OK. The index alone links the two: fillList adds one row per definition in order,
 * so row i stands for definition i, and sorting or filtering the rows would break widgetNotified.
 * The choice is stored before finish is called, ready to be read together with the exit code.
 */
#include "game/screens/campaign/campaignselectmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "gui/resourcestring.hpp"
#include "system/pathname.hpp"

#include <algorithm>
#include <string>

namespace
{
constexpr std::uint32_t LIST_CAPTION = 10203;
constexpr std::uint32_t NONE_SELECTED = 10204;
} // namespace

VLGuiCampaignSelectMenu::VLGuiCampaignSelectMenu() : VLGuiMenuScreen("Campaign_Select_Menu")
{
    pCancelButton_ = addButton("Cancel_Button");
    pOkButton_ = addButton("OK_Button");
    addText("List_Box_Static_Text", GuiResourceString(LIST_CAPTION).text().view());
    pList_ = std::make_unique<VLGuiListBox>(dialog().itemData("List_Box"), dialog(), scaffold());
    fillList();
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    listenTo(pCancelButton_);
    listenTo(pOkButton_);
}

VLGuiCampaignSelectMenu::~VLGuiCampaignSelectMenu()
{
    // The list leaves the scaffold's command group before the base deletes the scaffold.
    pList_.reset();
}

void VLGuiCampaignSelectMenu::fillList()
{
    // Emptying the list first keeps a repeated call from doubling the rows.
    while (pList_->size() > 0)
        pList_->removeItem(pList_->size() - 1);
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    for (std::size_t i = 0; i < dataBase.campaignDefinitionCount(); ++i)
    {
        // Shown with the separator of the platform's paths.
        std::string path = dataBase.campaignDefinition(i).c_str();
        std::replace(path.begin(), path.end(), '\\', '/');
        pList_->addItem(pList_->size(), path);
    }
}

void VLGuiCampaignSelectMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // After the first finish, further notifications change neither the exit code nor the choice.
    if (isFinished())
        return;
    if (pWidget == pCancelButton_)
        finish(CANCEL);
    else if (pWidget == pOkButton_)
    {
        const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
        if (pList_->size() > 0 && pList_->hasSelection() && pList_->selectedIndex() < dataBase.campaignDefinitionCount())
        {
            // Points at the data base's own path, with its separators unchanged, not at the text
            // shown in the row.
            pChosen_ = &dataBase.campaignDefinition(pList_->selectedIndex());
            finish(START);
        }
        else
            tellPlayer(NONE_SELECTED);
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSelectMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignSelectMenu");
    return out;
}
