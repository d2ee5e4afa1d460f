#pragma once
// VLGuiPopupTimeout: closes a message popup after a delay. Once a frame, while the popup is open,
// it closes the popup with its result as soon as the clock has advanced by the delay since the
// timeout was made (a delay reached exactly counts). A delay of 0 closes the popup in the next
// frame. The popup owns its timeout; closing is the last thing the timeout does in a frame.

#include "gui/updateresponder.hpp"

#include "simulation/timesources.hpp"

#include <iosfwd>

class DevTime;
class VLGuiMessagePopup;

class VLGuiPopupTimeout : public GuiUpdateResponder
{
public:
    // On the recorded real-time clock, or on the given one.
    VLGuiPopupTimeout(VLGuiMessagePopup* pPopup, double seconds, int result);
    VLGuiPopupTimeout(VLGuiMessagePopup* pPopup, double seconds, int result, const DevTime& clock);
    ~VLGuiPopupTimeout() override;

    string name() const override { return "VLGuiPopupTimeout"; }
    void update() override;

    double seconds() const { return seconds_; }
    int result() const { return result_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPopupTimeout& timeout);

private:
    VLGuiMessagePopup* pPopup_;
    int result_;
    double seconds_;
    PhysTimer timer_;
};
