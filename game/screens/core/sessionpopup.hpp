#pragma once
// VLGuiSessionPopup: what the multiplayer set-up screens do when the session goes. It listens to
// the store's message broker while it lives: the session lost shows string 10015, the host
// migrated string 10491, each in a "Big_Message_Popup" that closes itself after its dialog's
// timeout with result 0 (a second event replaces the popup). Once the popup has closed it is
// deleted, the network is shut down when its connection is initialised, and the owner's closed
// call runs. A departing player goes to the owner's left call, when given.

#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include <cstdint>
#include <functional>
#include <memory>

class DevTime;
class VLGuiMessageBroker;
class VLGuiMessagePopup;

class VLGuiSessionPopup : public VLGuiMultiplayerListener, public VLGuiWidgetListener
{
public:
    using Left = std::function<void(const NetPlayerInfo&, std::uint32_t, bool)>;

    // The broker is not owned and outlives the watcher; the popup's timeout reads the given clock.
    VLGuiSessionPopup(VLGuiMessageBroker& broker, std::function<void()> closed, Left left = {},
                      const DevTime* pClock = nullptr);
    ~VLGuiSessionPopup() override;
    VLGuiSessionPopup(const VLGuiSessionPopup&) = delete;
    VLGuiSessionPopup& operator=(const VLGuiSessionPopup&) = delete;

    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) override;
    void sessionLost() override;
    void hostMigrated() override;
    void gameStarting() override {}
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Null while none is shown.
    VLGuiMessagePopup* popup() const { return pPopup_.get(); }
    // The string id of the popup shown; 0 for none.
    std::uint32_t shownStringId() const { return shownId_; }

private:
    void show(std::uint32_t stringId);

    VLGuiMessageBroker* pBroker_;
    std::function<void()> closed_;
    Left left_;
    const DevTime* pClock_;
    std::unique_ptr<VLGuiMessagePopup> pPopup_;
    std::uint32_t shownId_ = 0;
};
