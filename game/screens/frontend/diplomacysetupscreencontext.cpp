#include "game/screens/frontend/diplomacysetupscreencontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "network/network.hpp"

#include <ostream>

VLGuiDiplomacySetupScreenContext::VLGuiDiplomacySetupScreenContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, std::unique_ptr<VLGuiIngame> pIngame)
    : pStore_(std::move(pStore)), pIngame_(std::move(pIngame))
{
}

VLGuiDiplomacySetupScreenContext::~VLGuiDiplomacySetupScreenContext() = default;

void VLGuiDiplomacySetupScreenContext::update()
{
    pIngame_->update();
    NetNetwork::instance().processMessages();
}

std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupScreenContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
