/*
 * Supplies the one application reporter, built on first use, which writes the end time when
 * destroyed and then withdraws itself from the reporter slots.
 */
#include "base/appmonitor.hpp"

#include "base/debugprint.hpp"
#include "base/impl/datetext.hpp"

#include <ostream>

AppMonitor& AppMonitor::instance()
{
    static AppMonitor monitor;
    return monitor;
}

AppMonitor::~AppMonitor()
{
    const string text = "End time: " + baseDateTextForMessage();
    information(text.c_str(), 9);
    // Each slot is cleared only if it still holds this object.
    if (hasCurrentProgressReporter() && &currentProgressReporter() == this)
        clearCurrentProgressReporter();
    if (hasErrorReporter() && &errorReporter() == this)
        clearErrorReporter();
}

float AppMonitor::doReport(float)
{
    return 0.0f;
}

void AppMonitor::doRefresh() {}

std::ostream& operator<<(std::ostream& out, const AppMonitor& monitor)
{
    return out << static_cast<const BaseProgressReporter&>(monitor);
}
