/*
 * Compares a timer started at construction with a delay on each update, and closes the popup once
 * the delay has passed.
 */
#include "game/screens/core/popuptimeout.hpp"

#include "game/screens/core/messagepopup.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiPopupTimeout::VLGuiPopupTimeout(VLGuiMessagePopup* pPopup, double seconds, int result)
    : VLGuiPopupTimeout(pPopup, seconds, result, physRealTimeSource())
{
}

// The timer gets the clock's address and reads it on later updates, so the clock must outlive the
// timeout.
VLGuiPopupTimeout::VLGuiPopupTimeout(VLGuiMessagePopup* pPopup, double seconds, int result, const DevTime& clock)
    : pPopup_(pPopup), result_(result), seconds_(seconds), timer_(&clock)
{
}

VLGuiPopupTimeout::~VLGuiPopupTimeout() = default;

void VLGuiPopupTimeout::update()
{
    // Keeps a popup that was already answered from being closed again with result_.
    if (pPopup_->isClosed())
        return;
    // With a start at 100 s and a delay of 5, the first update at 105 s or later closes it.
    if (timer_.time() - timer_.startTime() >= seconds_)
        pPopup_->close(result_);
}

std::ostream& operator<<(std::ostream& out, const VLGuiPopupTimeout& timeout)
{
    baseWriteDebugStart(out, "VLGuiPopupTimeout", &timeout);
    out << "result " << timeout.result_ << " after " << timeout.seconds_ << " s, "
        << timeout.timer_.time() - timeout.timer_.startTime() << " s passed" << std::endl;
    baseWriteDebugEnd(out, "VLGuiPopupTimeout", &timeout);
    return out;
}
