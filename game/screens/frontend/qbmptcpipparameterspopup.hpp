#pragma once
// QBMPTCPIPParametersPopup: asks for the address of the host whose games are to be listed, on the
// dialog "Quick_Battle_Multiplayer_TCPIP_Parameters_Popup": the label of string 10359, the edit box
// holding the host name, and the line of string 10398 on what to type. Accepted, the host name
// becomes the edit box's text; the port is never shown and stays as it was given.

#include "game/screens/frontend/textentrypopup.hpp"

#include "network/network.hpp"

#include <iosfwd>

class QBMPTCPIPParametersPopup : public VLGuiTextEntryPopup
{
public:
    explicit QBMPTCPIPParametersPopup(const NetNetwork::ConnectionOptions& options);
    ~QBMPTCPIPParametersPopup() override;

    // The host name and the port.
    const NetNetwork::ConnectionOptions& connectionOptions() const { return options_; }

    friend std::ostream& operator<<(std::ostream& out, const QBMPTCPIPParametersPopup& popup);

protected:
    void accepted() override;

private:
    NetNetwork::ConnectionOptions options_;
};
