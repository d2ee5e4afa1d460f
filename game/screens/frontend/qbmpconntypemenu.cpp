/*
 * Lets the player enter a name and pick a network connection, and commits both together. The
 * constructor fills the controls from the store and the network layer; OK and the edit box both
 * lead to choose, which validates, asks the network and only then writes to the store. A failed
 * check leaves the menu open with a popup, so the player can correct the entry and try again.
 */
#include "game/screens/frontend/qbmpconntypemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"

namespace
{
// Numbers of resource strings: the first three label the dialog, the last three are the messages
// choose shows.
constexpr std::uint32_t TITLE = 10358;
constexpr std::uint32_t CONNECTION_LABEL = 10000;
constexpr std::uint32_t NAME_LABEL = 10001;
constexpr std::uint32_t NO_CONNECTION = 10002;
constexpr std::uint32_t CONNECTION_REFUSED = 10003;
constexpr std::uint32_t NO_NAME = 10604;
} // namespace

VLGuiQBMPConnTypeMenu::VLGuiQBMPConnTypeMenu(VLGuiMultiplayerDataStore& store)
    : VLGuiMenuScreen("Quick_Battle_Multiplayer_Connection_Type_Menu"), store_(store)
{
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    addText("Menu_Title_Static_Text", GuiResourceString(TITLE).text().view());
    pCancelButton_ = addButton("Cancel_Button");
    pOkButton_ = addButton("Ok_Button");
    addText("Connection_Type_Static_Text", GuiResourceString(CONNECTION_LABEL).text().view());
    addText("Edit_Box_Static_Text", GuiResourceString(NAME_LABEL).text().view());

    pEditBox_ = std::make_unique<VLGuiEditBox>(dialog(), dialog().itemData("Edit_Box"), scaffold());
    pEditBox_->addListener(this);
    pEditBox_->setText(store_.playerName().view());

    pListBox_ = std::make_unique<VLGuiListBox>(dialog().itemData("List_Box"), dialog(), scaffold());
    const std::vector<string> connections = NetNetwork::instance().connections();
    // Items are added in the network's order, so a list index is also the connection number that
    // choose passes back.
    for (std::size_t i = 0; i < connections.size(); ++i)
        pListBox_->addItem(i, connections[i].view());
    // The stored number may not fit today's list: with two connections, 1 is selected as it is,
    // while 2 or -1 falls back to item 0. An empty list gets no selection.
    const std::int32_t stored = store_.connectionType();
    if (stored >= 0 && std::size_t(stored) < pListBox_->size())
        pListBox_->select(std::size_t(stored));
    else if (pListBox_->size() > 0)
        pListBox_->select(0);

    listenTo(pCancelButton_);
    listenTo(pOkButton_);
}

VLGuiQBMPConnTypeMenu::~VLGuiQBMPConnTypeMenu()
{
    // Must come before the reset below, which deletes the edit box.
    pEditBox_->removeListener(this);
    // The controls leave the scaffold's command group before the base deletes the scaffold.
    pEditBox_.reset();
    pListBox_.reset();
}

void VLGuiQBMPConnTypeMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pCancelButton_)
        finish(BACK);
    else if (pWidget == pOkButton_ || pWidget == pEditBox_.get())
        choose();
}

// Checks run from name to selection to network, and the first failure ends the attempt with its
// own message.
void VLGuiQBMPConnTypeMenu::choose()
{
    if (isFinished())
        return;
    if (pEditBox_->text().empty())
    {
        tellPlayer(NO_NAME);
        return;
    }
    // Guards selectedIndex below, which needs a selection to report.
    if (pListBox_->size() == 0 || !pListBox_->hasSelection())
    {
        tellPlayer(NO_CONNECTION);
        return;
    }
    const std::size_t index = pListBox_->selectedIndex();
    if (NetNetwork::instance().chooseConnection(std::uint32_t(index)) != NetError::OK)
    {
        tellPlayer(CONNECTION_REFUSED);
        return;
    }
    // Reached only after the network has accepted the connection, so a refused choice leaves the
    // stored name and connection as they were.
    store_.setConnectionType(std::int32_t(index));
    store_.setPlayerName(pEditBox_->text());
    finish(CHOSEN);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPConnTypeMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPConnTypeMenu");
    return out;
}
