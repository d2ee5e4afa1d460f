#pragma once
// VLGuiLoadingProgressIndicatorImpl: the loading progress indicator's state and settings.

#include "simulation/timesources.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class BaseProgressReporter;
class VLGuiProgressDisplay;

class VLGuiLoadingProgressIndicatorImpl
{
public:
    // Takes the display; reads the "ProgressIndicators" settings.
    VLGuiLoadingProgressIndicatorImpl(VLGuiProgressDisplay* pDisplay, const DevTime& realTime);
    ~VLGuiLoadingProgressIndicatorImpl();
    VLGuiLoadingProgressIndicatorImpl(const VLGuiLoadingProgressIndicatorImpl&) = delete;
    VLGuiLoadingProgressIndicatorImpl& operator=(const VLGuiLoadingProgressIndicatorImpl&) = delete;

    std::unique_ptr<VLGuiProgressDisplay> display;
    BaseProgressReporter* pPreviousReporter = nullptr;
    string status = "-";
    string latestInformation = "-";
    // Follows real time by at most the maximum frame time per redraw.
    PhysClampedTimeSource animationClock;
    PhysTimer animationTimer;
    PhysTimer frameTimer;
    double minimumFrameTime = 0.04;
    float reportIncrement = 0.0005f;
    bool showText = false;
    float progress = 0.0f;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiLoadingProgressIndicatorImpl& impl);
};
