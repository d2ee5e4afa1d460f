#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "network/network.hpp"

#include <ostream>

VLGuiQBMPInGameContext::VLGuiQBMPInGameContext(std::unique_ptr<VLGuiIngame> pIngame,
                                               std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
    : pStore_(std::move(pStore)), pIngame_(std::move(pIngame))
{
    if (!pIngame_->isScaffoldActive())
        pIngame_->activateScaffold();
}

VLGuiQBMPInGameContext::~VLGuiQBMPInGameContext()
{
    // The broker must not point at a battle that is gone.
    if (pStore_ && pStore_->messageBroker().ingame() == pIngame_.get())
        pStore_->messageBroker().setGameRunning(false, nullptr);
    pIngame_.reset();
}

void VLGuiQBMPInGameContext::update()
{
    NetNetwork::instance().processMessages();
    pIngame_->update();
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPInGameContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
