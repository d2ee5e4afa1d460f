#pragma once
// VLGuiLoadingProgressIndicator: the progress reporter of a long load that runs without returning
// to the frame loop. Made, it becomes the current progress reporter in place of the one that was
// (forwarding every information text and report to it); destroyed, it puts that one back and
// deletes its display.
//
// Reports raise the progress (clamped to 0..1; it never goes back) and redraw the screen at most
// once per minimum frame time of real time: the display gets the progress and one frame is
// rendered, with the world's time set meanwhile to the indicator's animation clock, which follows
// real time by at most the maximum frame time per redraw, so that a loading screen's animations
// move smoothly however long a step blocks; the world time is put back after. Unless made without
// polling, every report then lets the network process its messages, hands one window message on
// and yields. A report returns the report increment: how much progress may pass before the next.
//
// Settings, registry section "ProgressIndicators" (current user), integers: "Min Frame Time (ms)"
// 40, "Max Frame Time (ms)" 200, "Report Increment (m%)" 50 (thousandths of a percent), "ShowText"
// off (on above 0: the status and the latest information are written on the screen). A missing or
// 0 value takes the default, a negative one counts as 0. Main thread only.

#include "base/progressreporter.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class DevTime;
class VLGuiLoadingProgressIndicatorImpl;
class VLGuiProgressDisplay;

class VLGuiLoadingProgressIndicator : public BaseProgressReporter
{
public:
    // Takes the display. The clocks read the recorded real-time clock.
    VLGuiLoadingProgressIndicator(VLGuiProgressDisplay* pDisplay, bool noPolling);
    // The clocks read the given real-time clock (tests).
    VLGuiLoadingProgressIndicator(VLGuiProgressDisplay* pDisplay, bool noPolling, const DevTime& realTime);
    ~VLGuiLoadingProgressIndicator() override;

    void information(const char* pText, int level) override;

    // The status line (the global preload's step texts).
    void setStatus(std::string_view text);
    const string& status() const;
    const string& latestInformation() const;
    // The progress reported so far, 0 to 1.
    float progress() const;
    bool noPolling() const { return noPolling_; }
    double minimumFrameTime() const;
    double maximumFrameTime() const;
    float reportIncrement() const;
    bool showsText() const;

    // With show text on, the status and the latest information on the device's text stream.
    void showStatus() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiLoadingProgressIndicator& indicator);

protected:
    float doReport(float fraction) override;
    void doRefresh() override;

private:
    void install();

    bool noPolling_;
    std::unique_ptr<VLGuiLoadingProgressIndicatorImpl> pImpl_;
};
