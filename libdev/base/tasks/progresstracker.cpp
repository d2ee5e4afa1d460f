/*
 * Turns predicted step times into stretches of a progress bar and feeds the measured times back
 * into the tasks. The caller sets the metrics, then calls startTask and finishTask in turn for
 * each step. The shares are worked out while the first step is current, and later steps take their
 * limits from them. Sequence and reporter are borrowed; the reporter must outlive the tracker,
 * whose destructor still calls it.
 */
#include "base/tasks/progresstracker.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "containers/vector.hpp"

#include <cmath>
#include <ostream>

class BaseProgressTrackerImpl
{
public:
    BaseProgressTaskSequence* pSequence_;
    BaseProgressReporter* pReporter_;
    std::size_t index_;
    bool started_;
    ctl_vector<double> metrics_;
    ctl_vector<double> fractions_;
};

namespace
{
// Shared by all threads and not owned. The destructor leaves it alone, so it has to be cleared
// before the tracker goes.
BaseProgressTracker* pCurrentTracker = nullptr;
} // namespace

BaseProgressTracker::BaseProgressTracker(BaseProgressTaskSequence& sequence, BaseProgressReporter& reporter)
    : pImpl_(new BaseProgressTrackerImpl{&sequence, &reporter, 0, false, {}, {}})
{
    const std::size_t n = sequence.taskCount();
    pImpl_->metrics_.assign(n, 1.0);
    // Step i runs from entry i to entry i + 1, hence one entry more than there are tasks.
    pImpl_->fractions_.assign(n + 1, 0.0);
    reporter.pushLimits(0.0f, 1.0f);
}

BaseProgressTracker::~BaseProgressTracker()
{
    pImpl_->pReporter_->popLimits();
    delete pImpl_;
}

void BaseProgressTracker::setTaskTime(std::size_t index, double metric)
{
    if (index < pImpl_->metrics_.size())
        pImpl_->metrics_[index] = metric;
}

void BaseProgressTracker::startTask()
{
    BaseProgressTrackerImpl& impl = *pImpl_;
    const std::size_t n = impl.metrics_.size();
    if (impl.index_ >= n)
        return;
    // Products of 6 and 6 give running sums 0, 6, 12, scaled to 0, 0.5, 1. Later measurements
    // change the multipliers but no longer these shares.
    if (impl.index_ == 0)
    {
        impl.fractions_[0] = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const BaseProgressTask* pTask = impl.pSequence_->task(i);
            const double multiplier = pTask ? pTask->multiplier() : 0.0;
            impl.fractions_[i + 1] = impl.fractions_[i] + multiplier * impl.metrics_[i];
        }
        const double scale = 1.0 / impl.fractions_[n];
        for (double& fraction : impl.fractions_)
        {
            // When all predictions are zero the scale is infinite and 0 times infinity is NaN. NaN
            // fails ">= 0" and so becomes 0; a test for "< 0" would let it through.
            fraction *= scale;
            if (fraction > 1)
                fraction = 1;
            else if (!(fraction >= 0))
                fraction = 0;
        }
    }
    impl.pReporter_->changeLimits(static_cast<float>(impl.fractions_[impl.index_]),
                                  static_cast<float>(impl.fractions_[impl.index_ + 1]));
    impl.pReporter_->report(0.0f, 1.0f);
    impl.started_ = true;
}

std::size_t BaseProgressTracker::finishTask(double seconds)
{
    BaseProgressTrackerImpl& impl = *pImpl_;
    if (impl.index_ >= impl.metrics_.size())
        return impl.index_;
    impl.pReporter_->report(1.0f, 1.0f);
    // The seconds are recorded with the metric of this same step, so this comes before the index
    // moves on.
    if (BaseProgressTask* pTask = impl.pSequence_->task(impl.index_))
        pTask->addMeasurement(impl.metrics_[impl.index_], seconds);
    ++impl.index_;
    impl.started_ = false;
    return impl.index_;
}

std::size_t BaseProgressTracker::taskIndex() const
{
    return pImpl_->index_;
}

double BaseProgressTracker::fraction(std::size_t index) const
{
    return index < pImpl_->fractions_.size() ? pImpl_->fractions_[index] : 0.0;
}

void BaseProgressTracker::setCurrent(BaseProgressTracker* pTracker)
{
    pCurrentTracker = pTracker;
}

bool BaseProgressTracker::hasCurrent()
{
    return pCurrentTracker != nullptr;
}

void BaseProgressTracker::clearCurrent()
{
    pCurrentTracker = nullptr;
}

BaseProgressTracker& BaseProgressTracker::current()
{
    // Needs a tracker set by setCurrent; ask hasCurrent first where there may be none.
    return *pCurrentTracker;
}

std::ostream& operator<<(std::ostream& o, const BaseProgressTracker& tracker)
{
    baseWriteDebugStart(o, "BaseProgressTracker", &tracker);
    o << "pImpl_ ";
    baseWriteAddress(o, tracker.pImpl_);
    o << '\n';
    baseWriteDebugEnd(o, "BaseProgressTracker", &tracker);
    return o;
}
