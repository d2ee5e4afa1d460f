#include "game/screens/frontend/qbmpescapemenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "network/network.hpp"

#include <ostream>

VLGuiQBMPEscapeMenuContext::VLGuiQBMPEscapeMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, std::unique_ptr<VLGuiIngame> pIngame)
    : pStore_(std::move(pStore)), pIngame_(std::move(pIngame))
{
}

VLGuiQBMPEscapeMenuContext::~VLGuiQBMPEscapeMenuContext() = default;

void VLGuiQBMPEscapeMenuContext::update()
{
    pIngame_->update();
    NetNetwork::instance().processMessages();
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPEscapeMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
