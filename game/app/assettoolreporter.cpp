/*
 * Draws a job's progress on a render device while the job runs. The reporter turns texts,
 * positions and refresh calls into fields of its display, and the display draws them as one
 * complete frame. Installing, removing and throttling share one program-wide state, so the limits
 * on drawing outlive a single reporter. Removing deletes the reporter, so pointers from the
 * install call must not be used afterwards.
 */
#include "game/app/assettoolreporter.hpp"

#include "base/debugprint.hpp"
#include "devices/time.hpp"
#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/statistics.hpp"
#include "render/viewportstate.hpp"
#include "simulation/timesources.hpp"

#include <cmath>
#include <ostream>
#include <string_view>

namespace
{
// The state of the reporter family, one set for the program.
struct ReporterFamily
{
    // Made by install and deleted by remove, unless another reporter took over; then it stays
    // alive.
    AssetToolProgressReporter* pInstalled = nullptr;
    BaseProgressReporter* pPrevious = nullptr;
    bool installed = false;
    bool disabled = false;
    // Starts far below zero so that the first report draws even at 0 %: the distance is 100, more
    // than 25.
    float lastDrawnPercent = -100.0f;
    double lastRefresh = 0.0;

    PhysTimer& timer()
    {
        // Built on the first refresh, so elapsed time counts from there and not from program
        // start.
        static PhysTimer refreshTimer(&DevTime::instance());
        return refreshTimer;
    }
};

ReporterFamily& family()
{
    static ReporterFamily state;
    return state;
}
} // namespace

AssetToolProgressDisplay::AssetToolProgressDisplay(RenDevice& device, const RenCamera& camera)
    : file_("##Unspecified file##"), device_(device), camera_(camera)
{
}

void AssetToolProgressDisplay::draw()
{
    if (!device_.startFrame())
        return;
    if (RenStatistics* pStatistics = device_.statistics())
        pStatistics->hide();
    RenViewportState viewport;
    viewport.setViewport(0, 0, int(device_.windowWidth()), int(device_.windowHeight()));
    device_.startViewport(viewport, camera_);
    std::ostream& out = device_.out();
    // The stream belongs to the device, so its precision is put back after the text for its other
    // writers.
    const std::streamsize precision = out.precision(2);
    out << text_ << '\n' << file_ << ' ' << percent_ << "% complete\n";
    out.precision(precision);
    device_.endViewport(viewport, camera_);
    device_.endFrame();
}

std::ostream& operator<<(std::ostream& out, const AssetToolProgressDisplay& display)
{
    baseWriteDebugStart(out, "AssetToolProgressDisplay", &display);
    out << "text_ " << display.text_ << std::endl
        << "file_ " << display.file_ << std::endl
        << "percent_ " << display.percent_ << std::endl;
    baseWriteDebugEnd(out, "AssetToolProgressDisplay", &display);
    return out;
}

AssetToolProgressReporter::AssetToolProgressReporter(RenDevice& device, const RenCamera& camera)
    : pDisplay_(std::make_unique<AssetToolProgressDisplay>(device, camera))
{
}

AssetToolProgressReporter::~AssetToolProgressReporter() = default;

AssetToolProgressReporter* AssetToolProgressReporter::install(const char* pTitle, RenDevice& device,
                                                              const RenCamera& camera)
{
    ReporterFamily& state = family();
    // A second call returns the reporter already there and ignores the new title, device and
    // camera.
    if (state.disabled || state.installed)
        return state.pInstalled;
    state.pInstalled = new AssetToolProgressReporter(device, camera);
    // Sent while pPrevious is still null, so the title lands on the display's second line and not
    // with the older reporter.
    state.pInstalled->information(pTitle, 0);
    state.pPrevious = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    clearCurrentProgressReporter();
    setCurrentProgressReporter(state.pInstalled);
    state.installed = true;
    return state.pInstalled;
}

void AssetToolProgressReporter::remove()
{
    ReporterFamily& state = family();
    if (state.disabled || !state.installed)
        return;
    if (!hasCurrentProgressReporter() || &currentProgressReporter() != state.pInstalled)
    {
        // Something else took over meanwhile: leave it be, and never install again.
        state.disabled = true;
        return;
    }
    // The current reporter is cleared before the delete, so it never points at a deleted object.
    clearCurrentProgressReporter();
    delete state.pInstalled;
    state.pInstalled = nullptr;
    if (state.pPrevious)
        setCurrentProgressReporter(state.pPrevious);
    state.pPrevious = nullptr;
    state.installed = false;
}

void AssetToolProgressReporter::information(const char* pText, int level)
{
    if (level == 3)
    {
        if (std::string_view(pText).starts_with("Loading"))
            pDisplay_->text(pText);
        else
            pDisplay_->file(pText);
    }
    else if (BaseProgressReporter* pPrevious = family().pPrevious)
        pPrevious->information(pText, level);
    else
        pDisplay_->file(pText);
    // Draws even when the text went to the previous reporter and the display has not changed.
    pDisplay_->draw();
}

float AssetToolProgressReporter::doReport(float position)
{
    ReporterFamily& state = family();
    pDisplay_->percent(position * 100.0f);
    // Example: after a draw at 10 %, position 0.30 is 20 away and is skipped, while 0.36 is 26
    // away and draws. The absolute value lets a job that starts over at 0 draw again.
    if (pDisplay_->percent() >= 99.99f || std::fabs(pDisplay_->percent() - state.lastDrawnPercent) > 25.0f)
    {
        pDisplay_->draw();
        state.lastDrawnPercent = pDisplay_->percent();
    }
    return 0.1f;
}

void AssetToolProgressReporter::doRefresh()
{
    ReporterFamily& state = family();
    const double now = state.timer().time() - state.timer().startTime();
    // Only refresh draws move lastRefresh; draws from information and doReport do not delay the
    // next one.
    if (now - state.lastRefresh >= 0.2)
    {
        pDisplay_->draw();
        state.lastRefresh = now;
    }
}

std::ostream& operator<<(std::ostream& out, const AssetToolProgressReporter& reporter)
{
    baseWriteDebugStart(out, "AssetToolProgressReporter", &reporter);
    out << *reporter.pDisplay_;
    baseWriteDebugEnd(out, "AssetToolProgressReporter", &reporter);
    return out;
}
