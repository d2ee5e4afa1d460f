/*
 * Takes the place of the current progress reporter during a blocking load and turns its reports
 * into occasional redraws. A report goes on to the earlier reporter, raises the stored progress
 * and calls doRefresh, which renders a frame once enough real time has passed and then, with
 * polling on, serves the network and the window. The frame timer and the animation clock both run
 * from one real-time source, and a flag shared by all indicators keeps a redraw from starting
 * another.
 */
#include "game/screens/core/loadingprogressindicator.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/impl/loadingprogressindicatorimpl.hpp"
#include "game/screens/frontend/progressdisplay.hpp"

#include "base/debugprint.hpp"
#include "network/network.hpp"
#include "render/device.hpp"
#include "system/helpers.hpp"
#include "system/registry.hpp"
#include "utility/textutilities.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace
{
// A registry setting: missing or 0 gives the default, a negative value 0.
std::int32_t setting(const char* name, std::int32_t defaultValue)
{
    const auto value = static_cast<std::int32_t>(
        SysRegistry::instance().queryIntegerValue("ProgressIndicators", name, SysRegistry::CURRENT_USER));
    // To get a true 0 the stored value must be negative: -1 passes this test and is then raised to
    // 0, while a stored 0 gives the default.
    if (value == 0)
        return defaultValue;
    return std::max(value, 0);
}

// A redraw reports and refreshes again through the loaders it draws; those calls draw nothing.
bool refreshing = false;
} // namespace

VLGuiLoadingProgressIndicatorImpl::VLGuiLoadingProgressIndicatorImpl(VLGuiProgressDisplay* pDisplay,
                                                                     const DevTime& realTime)
    : display(pDisplay), animationClock(&realTime), animationTimer(&animationClock), frameTimer(&realTime)
{
    // Milliseconds to seconds: the default 40 becomes 0.04, at most about 25 redraws a second.
    minimumFrameTime = setting("Min Frame Time (ms)", 40) * 0.001;
    // Thousandths of a percent to a fraction: the default 50 becomes 0.0005, which makes about
    // 2000 reports over a whole load.
    reportIncrement = float(setting("Report Increment (m%)", 50) * 0.00001);
    // Read without setting(), since off is the default here and 0 can simply mean off.
    const auto showTextValue = static_cast<std::int32_t>(
        SysRegistry::instance().queryIntegerValue("ProgressIndicators", "ShowText", SysRegistry::CURRENT_USER));
    showText = showTextValue > 0;
    // The default 200 becomes 0.2 seconds, the furthest one update may move the animations after a
    // long block.
    animationClock.maxStep(setting("Max Frame Time (ms)", 200) * 0.001);
}

VLGuiLoadingProgressIndicatorImpl::~VLGuiLoadingProgressIndicatorImpl() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiLoadingProgressIndicatorImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiLoadingProgressIndicatorImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiLoadingProgressIndicatorImpl", &impl);
    return out;
}

VLGuiLoadingProgressIndicator::VLGuiLoadingProgressIndicator(VLGuiProgressDisplay* pDisplay, bool noPolling)
    : VLGuiLoadingProgressIndicator(pDisplay, noPolling, physRealTimeSource())
{
}

VLGuiLoadingProgressIndicator::VLGuiLoadingProgressIndicator(VLGuiProgressDisplay* pDisplay, bool noPolling,
                                                             const DevTime& realTime)
    : noPolling_(noPolling), pImpl_(std::make_unique<VLGuiLoadingProgressIndicatorImpl>(pDisplay, realTime))
{
    utlReportInformation("Creating loading bar progress reporter");
    utlReportInformation(noPolling ? "Loading progress indicator set to DO_NOT_POLL.\n"
                                   : "Loading progress indicator set to POLL.\n");
    install();
}

void VLGuiLoadingProgressIndicator::install()
{
    // The earlier reporter is only borrowed: it must outlive this indicator, which forwards to it
    // and puts it back at the end.
    if (hasCurrentProgressReporter())
    {
        pImpl_->pPreviousReporter = &currentProgressReporter();
        clearCurrentProgressReporter();
    }
    setCurrentProgressReporter(this);
}

VLGuiLoadingProgressIndicator::~VLGuiLoadingProgressIndicator()
{
    // This empties the slot whoever holds it, so nested indicators have to be destroyed in the
    // reverse order of their making.
    clearCurrentProgressReporter();
    if (pImpl_->pPreviousReporter)
        setCurrentProgressReporter(pImpl_->pPreviousReporter);
    utlReportInformation("Old reporter reinstalled");
}

void VLGuiLoadingProgressIndicator::information(const char* pText, int level)
{
    if (pImpl_->pPreviousReporter)
        pImpl_->pPreviousReporter->information(pText, level);
    // A null text is stored as an empty one, though the earlier reporter has been handed the null
    // itself.
    pImpl_->latestInformation = pText ? pText : "";
}

void VLGuiLoadingProgressIndicator::setStatus(std::string_view text)
{
    pImpl_->status = string(text);
}

const string& VLGuiLoadingProgressIndicator::status() const
{
    return pImpl_->status;
}

const string& VLGuiLoadingProgressIndicator::latestInformation() const
{
    return pImpl_->latestInformation;
}

float VLGuiLoadingProgressIndicator::progress() const
{
    return pImpl_->progress;
}

double VLGuiLoadingProgressIndicator::minimumFrameTime() const
{
    return pImpl_->minimumFrameTime;
}

double VLGuiLoadingProgressIndicator::maximumFrameTime() const
{
    return pImpl_->animationClock.maxStep();
}

float VLGuiLoadingProgressIndicator::reportIncrement() const
{
    return pImpl_->reportIncrement;
}

bool VLGuiLoadingProgressIndicator::showsText() const
{
    return pImpl_->showText;
}

float VLGuiLoadingProgressIndicator::doReport(float fraction)
{
    VLGuiLoadingProgressIndicatorImpl& impl = *pImpl_;
    // The earlier reporter gets the fraction as it came, neither clamped nor held to the highest
    // so far.
    if (impl.pPreviousReporter)
        impl.pPreviousReporter->report(fraction, 1.0f);
    // NaN counts as no progress.
    const float clamped = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    // A report of 0.3 after 0.4 leaves 0.4, and one of 1.7 counts as 1.
    impl.progress = std::max(impl.progress, clamped);
    doRefresh();
    return impl.reportIncrement;
}

void VLGuiLoadingProgressIndicator::doRefresh()
{
    VLGuiLoadingProgressIndicatorImpl& impl = *pImpl_;
    // The wait must be exceeded, not just reached. A nested call made while a frame is being drawn
    // skips this block but still goes on to the polling below.
    if (!refreshing && impl.frameTimer.time() - impl.frameTimer.startTime() > impl.minimumFrameTime)
    {
        refreshing = true;
        // Restarted before the drawing, so the time spent on the frame counts toward the next
        // wait.
        impl.frameTimer.startTime(impl.frameTimer.time());
        W4dManager& world = W4dManager::instance();
        // Kept so that the loading code finds the world's time unchanged after the redraw.
        const double worldTime = world.time();
        // The animation clock moves to its next reading, and the world's time is that reading: at
        // most the maximum step past the last redraw's.
        const double animationTime = impl.animationTimer.time() - impl.animationTimer.startTime();
        impl.animationClock.update();
        world.setTime(animationTime);
        if (W4dSoundManager::exists())
            W4dSoundManager::instance().update();
        // The display is used unchecked, so the constructor must be given one.
        impl.display->setProgress(impl.progress);
        showStatus();
        VLGuiManager::instance().renderFrame();
        world.setTime(worldTime);
        refreshing = false;
    }
    // This stands outside the redraw test, so messages are served on each refresh, even when no
    // frame is due. Without it a long load would leave the network and the window unanswered.
    if (!noPolling_)
    {
        NetNetwork::instance().processMessages();
        sysPumpMessage();
        sysSleep(0);
    }
}

void VLGuiLoadingProgressIndicator::showStatus() const
{
    // Without a device there is no screen to write on.
    if (!pImpl_->showText || !RenDevice::current())
        return;
    std::ostream& out = RenDevice::currentOut();
    out << "status: " << pImpl_->status << std::endl;
    out << "latest info: " << pImpl_->latestInformation << std::endl;
}

std::ostream& operator<<(std::ostream& out, const VLGuiLoadingProgressIndicator& indicator)
{
    baseWriteDebugStart(out, "VLGuiLoadingProgressIndicator", &indicator);
    out << "noPolling " << indicator.noPolling_ << " progress " << indicator.pImpl_->progress << " status "
        << indicator.pImpl_->status << std::endl;
    out << *indicator.pImpl_;
    baseWriteDebugEnd(out, "VLGuiLoadingProgressIndicator", &indicator);
    return out;
}
