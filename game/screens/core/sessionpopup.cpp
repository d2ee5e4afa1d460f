/*
 * Turns the broker's session events into a popup, and the closing of that popup into a network
 * shutdown and the owner's call. Both events go through show, which makes this object the popup's
 * listener, and widgetNotified ends the cycle. The popup and its string id are set and cleared
 * together.
 */
#include "game/screens/core/sessionpopup.hpp"

#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagepopup.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"

namespace
{
constexpr std::uint32_t sessionLostText = 10015;
constexpr std::uint32_t hostMigratedText = 10491;
} // namespace

VLGuiSessionPopup::VLGuiSessionPopup(VLGuiMessageBroker& broker, std::function<void()> closed, Left left,
                                     const DevTime* pClock)
    : pBroker_(&broker), closed_(std::move(closed)), left_(std::move(left)), pClock_(pClock)
{
    pBroker_->addListener(this);
}

VLGuiSessionPopup::~VLGuiSessionPopup()
{
    pBroker_->removeListener(this);
    pPopup_.reset();
}

void VLGuiSessionPopup::playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag)
{
    if (left_)
        left_(player, reason, flag);
}

void VLGuiSessionPopup::sessionLost()
{
    show(sessionLostText);
}

void VLGuiSessionPopup::hostMigrated()
{
    show(hostMigratedText);
}

void VLGuiSessionPopup::show(std::uint32_t stringId)
{
    // Resetting first destroys the old popup before the new one is built; the assignment alone
    // would build the new one while the old still existed.
    pPopup_.reset();
    pPopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup", GuiResourceString(stringId).text().view(),
                                                  this, pClock_);
    pPopup_->closeAfterTimeout(VLGuiMessagePopup::OK);
    shownId_ = stringId;
}

void VLGuiSessionPopup::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (!pPopup_ || pWidget != pPopup_.get() || !pPopup_->isClosed())
        return;
    pPopup_.reset();
    shownId_ = 0;
    NetNetwork& network = NetNetwork::instance();
    if (network.isConnectionInitialised())
        network.shutdown();
    // Runs last, so the owner finds no popup and the shown id back at 0.
    if (closed_)
        closed_();
}
