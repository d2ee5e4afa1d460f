/*
 * Gathers per-frame counts and times and turns them into averages and a text. Callers add to the
 * sums during frames; endFrame counts the frame and, once the sample interval has passed, divides
 * each sum by the number of frames, keeps the result as the value and clears the sum. Readers such
 * as framesPerSecond therefore see the last finished sample. startFrame must come before endFrame
 * in each frame, since both share the frame timer. RenTimeAccumulator puts further records into
 * the same list.
 */
#include "render/statistics.hpp"

#include "render/2ddevicelock.hpp"
#include "render/2ddigitdisplay.hpp"
#include "render/material.hpp"
#include "render/viewportstate.hpp"

#include "base/environment.hpp"
#include "base/stringostream.hpp"
#include "devices/time.hpp"
#include "simulation/timesources.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <string>

// One measured quantity. sum_ grows during the current sample, value_ is the per-frame average of
// the last one, and reference_ is the average last taken while the statistics were hidden. scale_
// affects the printed text alone. The format needs one floating-point placeholder, or two when
// referenceFlag_ is set.
class RenIAccumulator
{
public:
    RenIAccumulator(const char* format, double scale, int level) : format_(format), scale_(scale), level_(level) {}

    std::string format_;
    double sum_ = 0.0;
    double value_ = 0.0;
    double reference_ = 0.0;
    double scale_;
    int level_;
    bool referenceFlag_ = false;
};

class RenIStatistics
{
public:
    RenIStatistics()
        : sampleTimer_(&DevTime::instance()), frameTimer_(&DevTime::instance())
    {
        const char* formats[] = {"Frame rate=%.1fHz (%.1f); ", "TPS=%.0f (%.0f); ", "cycle time=%.1fms (%.1f); ",
                                 "frame time=%.1fms (%.1f)\n", "polys=%.0f, ", "TTFs=%.0f, ", "STFs=%.0f, ",
                                 "SWTs=%.0f, ", "TexChngs=%.0f, ", "MatChngs=%.0f, ", "ABlendChngs=%.0f, ",
                                 "CullChngs=%.0f\n", "DIPs=%.0f, ", "Polys/DIP=%.1f, ", "Batched Tris=%.1f, ",
                                 "Batched DIPs=%.1f, ", "Tris/Batch DIP=%.1f, ", "IdxBuffChngs=%.0f, ",
                                 "VtxBuffChngs=%.0f, ", "Post-Sorted Items=%.0f, ", "Render Passes=%.0f\n"};
        // The position in formats is the index by which the rest of the code finds a counter, so a
        // new entry must not shift the old ones.
        for (int i = 0; i < 21; ++i)
        {
            // Times are kept in seconds and printed in milliseconds: 0.02 becomes 20.0.
            const double scale = (i == 2 || i == 3) ? 1000.0 : 1.0;
            const int level = (i == 14 || i == 15) ? 2 : 0;
            own_[i] = add(formats[i], scale, level);
            own_[i]->referenceFlag_ = i < 4;
        }
        displayLevel_ = BaseEnvironment::instance().intValue("Render", "stats display level", 0);
        shown_ = BaseEnvironment::instance().intValue("Render", "stats shown", 0) != 0;
    }

    // A list keeps each record at a fixed address, so the returned pointer stays good while others
    // are added or removed.
    RenIAccumulator* add(const char* format, double scale, int level)
    {
        accumulators_.emplace_back(format, scale, level);
        return &accumulators_.back();
    }

    void remove(RenIAccumulator* pRecord)
    {
        accumulators_.remove_if([pRecord](const RenIAccumulator& a) { return &a == pRecord; });
    }

    double elapsed(const PhysTimer& timer) const { return timer.time() - timer.startTime(); }
    void restart(PhysTimer& timer) { timer.startTime(timer.time()); }

    void endFrame()
    {
        RenIAccumulator& frameRate = *own_[0];
        RenIAccumulator& tps = *own_[1];
        RenIAccumulator& cycleTime = *own_[2];
        RenIAccumulator& frameTime = *own_[3];
        RenIAccumulator& polys = *own_[4];
        RenIAccumulator& ttfs = *own_[5];
        RenIAccumulator& stfs = *own_[6];
        RenIAccumulator& dips = *own_[12];
        RenIAccumulator& polysPerDip = *own_[13];
        RenIAccumulator& batchedTris = *own_[14];
        RenIAccumulator& batchedDips = *own_[15];
        RenIAccumulator& trisPerBatch = *own_[16];

        lastFrameTime_ = elapsed(frameTimer_);
        frameTime.sum_ += lastFrameTime_;
        ++frames_;
        if (elapsed(sampleTimer_) <= interval_)
            return;
        const double t = elapsed(sampleTimer_);
        const double f = double(frames_);
        restart(sampleTimer_);
        cycleTime.sum_ += t;
        const double rate = f / t;
        // Multiplied by f because the loop below divides each sum by f: 20 frames in 0.4 s give a
        // rate of 50, a sum of 1000 and a value of 50 again.
        frameRate.sum_ += f * rate;
        // The counters' values are still those of the sample before, as the loop below has not yet
        // renewed them. Each TTF or STF counts as two triangles.
        tps.sum_ += (polys.value_ + 2.0 * (ttfs.value_ + stfs.value_)) * f * rate;
        const double d = dips.value_ + batchedDips.value_;
        if (d > 0.0)
            polysPerDip.sum_ += (polys.value_ + batchedTris.value_) * f / d;
        if (batchedDips.value_ > 0.0)
            trisPerBatch.sum_ += f * batchedTris.value_ / batchedDips.value_;
        for (RenIAccumulator& a : accumulators_)
        {
            a.value_ = a.sum_ / f;
            a.sum_ = 0.0;
            // The reference stands still while the text is shown, so the number in brackets
            // compares with the time before show().
            if (a.referenceFlag_ && !shown_)
                a.reference_ = a.value_;
        }
        if (shown_)
        {
            std::string text;
            char buffer[256];
            for (const RenIAccumulator& a : accumulators_)
            {
                if (a.level_ > displayLevel_)
                    continue;
                if (a.referenceFlag_)
                    std::snprintf(buffer, sizeof buffer, a.format_.c_str(), a.value_ * a.scale_, a.reference_ * a.scale_);
                else
                    std::snprintf(buffer, sizeof buffer, a.format_.c_str(), a.value_ * a.scale_);
                text += buffer;
            }
            text_ = text.c_str();
        }
        frames_ = 0;
    }

    void startFrame()
    {
        // Read once, so the end of one cycle is exactly the start of the next and no time is lost
        // between them.
        const double now = frameTimer_.time();
        lastCycleTime_ = framesStarted_ ? now - frameTimer_.startTime() : 0.0;
        framesStarted_ = true;
        frameTimer_.startTime(now);
    }

    bool shown_ = false;
    double targetRate_ = 30.0;
    bool timeBars_ = false;
    double timeBarsSpan_ = 0.0;
    bool framesStarted_ = false;
    double lastCycleTime_ = 0.0;
    double lastFrameTime_ = 0.0;
    std::unique_ptr<Ren2dDigitDisplay> pNumbers_;
    const RenViewportState* pNumbersState_ = nullptr;
    int displayLevel_ = 0;
    PhysTimer sampleTimer_;
    PhysTimer frameTimer_;
    std::uint32_t frames_ = 0;
    double interval_ = 0.333;
    string text_;
    std::list<RenIAccumulator> accumulators_;
    RenIAccumulator* own_[21] = {};
};

RenStatistics::RenStatistics() : pImpl_(std::make_unique<RenIStatistics>()) {}
RenStatistics::~RenStatistics() = default;

double RenStatistics::framesPerSecond() const { return pImpl_->own_[0]->value_; }
double RenStatistics::trianglesPerSecond() const { return pImpl_->own_[1]->value_; }
void RenStatistics::setSampleInterval(double seconds) { pImpl_->interval_ = seconds; }
double RenStatistics::sampleInterval() const { return pImpl_->interval_; }
void RenStatistics::show() { pImpl_->shown_ = true; }
// endFrame rewrites the text only while shown, so the last one has to be cleared here.
void RenStatistics::hide()
{
    pImpl_->shown_ = false;
    pImpl_->text_ = "";
}
bool RenStatistics::isShown() const { return pImpl_->shown_; }
void RenStatistics::setDisplayLevel(int level) { pImpl_->displayLevel_ = level; }
int RenStatistics::displayLevel() const { return pImpl_->displayLevel_; }
const string& RenStatistics::text() const { return pImpl_->text_; }
double RenStatistics::targetRate() const { return pImpl_->targetRate_; }
void RenStatistics::setTargetRates(double rate)
{
    // NaN fails the first test and infinity the second. targetRate_ thus stays above 0, which
    // timeBarsSpan needs for its division.
    if (rate > 0.0 && std::isfinite(rate))
        pImpl_->targetRate_ = rate;
}
void RenStatistics::setTimeBars(bool on, double span)
{
    pImpl_->timeBars_ = on;
    pImpl_->timeBarsSpan_ = span;
}
bool RenStatistics::timeBarsOn() const { return pImpl_->timeBars_; }
double RenStatistics::timeBarsSpan() const
{
    // At the initial 30 Hz the default span is 2 / 30, about 0.067 s.
    return pImpl_->timeBarsSpan_ > 0.0 ? pImpl_->timeBarsSpan_ : 2.0 / pImpl_->targetRate_;
}
double RenStatistics::lastCycleTime() const { return pImpl_->lastCycleTime_; }
double RenStatistics::lastFrameTime() const { return pImpl_->lastFrameTime_; }
void RenStatistics::incPolysCount(double n) { pImpl_->own_[4]->sum_ += n; }
void RenStatistics::incDIPs(double n) { pImpl_->own_[12]->sum_ += n; }
void RenStatistics::incRenderPasses() { pImpl_->own_[20]->sum_ += 1.0; }
void RenStatistics::showNumbers(bool on, const RenViewportState* pState)
{
    // Switching on twice keeps the existing display and changes just the viewport it belongs to.
    if (on && !pImpl_->pNumbers_)
        pImpl_->pNumbers_ = std::make_unique<Ren2dDigitDisplay>(RenMaterial(RenColour::yellow()), 0.015, 1);
    else if (!on)
        pImpl_->pNumbers_.reset();
    pImpl_->pNumbersState_ = pState;
}

bool RenStatistics::numbersShown() const { return pImpl_->pNumbers_ != nullptr; }

int RenStatistics::drawNumbers(const RenViewportState& state, bool firstViewport)
{
    Ren2dDigitDisplay* pNumbers = pImpl_->pNumbers_.get();
    // A chosen state must be this very object, compared by address; without one the first viewport
    // is taken.
    if (!pNumbers || (pImpl_->pNumbersState_ ? pImpl_->pNumbersState_ != &state : !firstViewport))
        return 0;
    const double lineHeight = pNumbers->lineHeight();
    {
        Ren2dDeviceLock lock;
        pNumbers->setValue(framesPerSecond());
        pNumbers->render(MexTransform2d(MexPoint2d(0.01f, 0.01f)), 0.01, 1.0, nullptr);
        pNumbers->setValue(trianglesPerSecond());
        pNumbers->render(MexTransform2d(MexPoint2d(0.01f, float(0.01 + lineHeight))), 0.01, 1.0, nullptr);
    }
    // Converts the margin and two lines from view-window units to pixels, rounded up: with a line
    // height of 0.02, a window height of 0.8 and 600 pixels, 600 * 0.05 / 0.8 = 37.5 gives 38.
    return int(std::ceil(state.viewportHeight() * (0.01 + 2.0 * lineHeight) / state.viewWindowHeight()));
}

void RenStatistics::startFrame() { pImpl_->startFrame(); }
void RenStatistics::endFrame() { pImpl_->endFrame(); }

std::ostream& operator<<(std::ostream& out, const RenStatistics& statistics)
{
    return out << "RenStatistics: " << statistics.framesPerSecond() << " Hz, " << statistics.trianglesPerSecond()
               << " TPS" << (statistics.isShown() ? " (shown)" : "");
}

// Keeps a reference to the statistics and a raw pointer to a record inside them, so they must
// outlive this handle.
RenTimeAccumulator::RenTimeAccumulator(RenStatistics& statistics, const char* format, double scale, int level)
    : statistics_(statistics), pRecord_(statistics.internal().add(format, scale, level))
{
}

RenTimeAccumulator::~RenTimeAccumulator()
{
    statistics_.internal().remove(pRecord_);
}

void RenTimeAccumulator::add(double amount) { pRecord_->sum_ += amount; }
double RenTimeAccumulator::value() const { return pRecord_->value_; }
int RenTimeAccumulator::level() const { return pRecord_->level_; }
// Turn this on only for a format with two placeholders, since endFrame then passes both the value
// and the reference.
void RenTimeAccumulator::setReferenceFlag(bool on) { pRecord_->referenceFlag_ = on; }
