/*
 * Puts the host name from the connection options into a text entry dialog and copies the edited
 * text back into its own options in accepted. Until then connectionOptions returns the values the
 * popup was built with.
 */
#include "game/screens/frontend/qbmptcpipparameterspopup.hpp"

#include "game/screens/frontend/menucontext.hpp"

namespace
{
constexpr std::uint32_t HOST_LABEL = 10359;
constexpr std::uint32_t USAGE = 10398;
} // namespace

QBMPTCPIPParametersPopup::QBMPTCPIPParametersPopup(const NetNetwork::ConnectionOptions& options)
    : VLGuiTextEntryPopup("Quick_Battle_Multiplayer_TCPIP_Parameters_Popup", HOST_LABEL, options.first.view()),
      options_(options)
{
    addText("Usage_Static_Text", USAGE);
}

QBMPTCPIPParametersPopup::~QBMPTCPIPParametersPopup() = default;

void QBMPTCPIPParametersPopup::accepted()
{
    options_.first = text();
}

std::ostream& operator<<(std::ostream& out, const QBMPTCPIPParametersPopup&)
{
    vlGuiWriteBareDebug(out, "QBMPTCPIPParametersPopup");
    return out;
}
