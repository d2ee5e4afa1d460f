#pragma once
// The device's measurements: frame rate, triangles per second, cycle and frame times and
// per-frame counters, each a named accumulator. Every sample interval (a third of a second) the
// accumulators are averaged per frame and, while shown, written into the statistics text.
// The time-bar overlay, while on, draws the last frame's times as yellow bars along the top of
// the frame (the cycle time, then the frame time), with a mark at the target rate's frame time.

#include "containers/string.hpp"

#include <cstdint>
#include <memory>
#include <ostream>

class RenIStatistics;
class RenIAccumulator;
class RenViewportState;

class RenStatistics
{
public:
    RenStatistics();
    virtual ~RenStatistics();
    RenStatistics(const RenStatistics&) = delete;
    RenStatistics& operator=(const RenStatistics&) = delete;

    double framesPerSecond() const;
    double trianglesPerSecond() const;
    void setSampleInterval(double seconds);
    double sampleInterval() const;
    void show();
    void hide();
    bool isShown() const;
    void setDisplayLevel(int level);
    int displayLevel() const;
    const string& text() const;

    // The frame rate aimed at (30 Hz at first); a rate that is not positive is ignored.
    double targetRate() const;
    void setTargetRates(double rate);
    // span: the seconds the screen's width stands for; 0 (or less) takes two target frame times.
    void setTimeBars(bool on, double span);
    bool timeBarsOn() const;
    double timeBarsSpan() const;
    // Seconds, of the last frame ended: from the start of the frame before to the start of this
    // one (0 for the first frame), and from the start of this frame to its end.
    double lastCycleTime() const;
    double lastFrameTime() const;

    // The frame rate and the triangle rate drawn as large numbers in the viewport of the state
    // (the first viewport of each frame when null). On builds the display, off deletes it.
    void showNumbers(bool on, const RenViewportState* pState);
    bool numbersShown() const;
    // Called by the device at the end of each viewport: draws the numbers when they belong to
    // this viewport and answers how many pixels the text must start below them (0 otherwise).
    int drawNumbers(const RenViewportState& state, bool firstViewport);

    // Counters other parts of the renderer add to.
    void incPolysCount(double n);
    void incDIPs(double n);
    void incRenderPasses();

    void startFrame();
    void endFrame();

    RenIStatistics& internal() { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const RenStatistics& statistics);

private:
    std::unique_ptr<RenIStatistics> pImpl_;
};

// A handle owning one accumulator of a statistics: registered at construction, removed when it goes.
class RenTimeAccumulator
{
public:
    RenTimeAccumulator(RenStatistics& statistics, const char* format, double scale, int level);
    ~RenTimeAccumulator();
    RenTimeAccumulator(const RenTimeAccumulator&) = delete;
    RenTimeAccumulator& operator=(const RenTimeAccumulator&) = delete;

    void add(double amount);
    double value() const;
    int level() const;
    void setReferenceFlag(bool on);

private:
    RenStatistics& statistics_;
    RenIAccumulator* pRecord_;
};
