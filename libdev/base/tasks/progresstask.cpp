/*
 * Learns how long one unit of a task's work takes and prints the record. addMeasurement() blends a
 * run into the multiplier and adds it to running sums, from which the printing operator derives
 * means, deviations and the correlation without single runs being kept. perWrite and perRead carry
 * the same state to and from a file.
 */
#include "base/tasks/progresstask.hpp"

#include "base/tasks/lineprefixstream.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

// The extremes start at the opposite infinities, so that the first measurement becomes both the
// least and the greatest.
BaseProgressTask::BaseProgressTask(std::string_view name, double multiplier)
    : name_(name), adjustmentWeighting_(0.25), multiplier_(multiplier), adjustmentsMade_(0), sumOfTimes_(0),
      sumOfSquaredTimes_(0), greatestTime_(-std::numeric_limits<double>::infinity()),
      leastTime_(std::numeric_limits<double>::infinity()), sumOfMetrics_(0), sumOfSquaredMetrics_(0),
      greatestMetric_(-std::numeric_limits<double>::infinity()), leastMetric_(std::numeric_limits<double>::infinity()),
      sumOfMetricTimesTime_(0)
{
}

BaseProgressTask::BaseProgressTask(PerConstructor) : BaseProgressTask(std::string_view(), 0.0)
{
}

void BaseProgressTask::addMeasurement(double metric, double seconds)
{
    const double w = adjustmentWeighting_;
    // A run without work has no time per unit and leaves the multiplier alone, though the sums
    // below still count it. With weighting 0.25 and multiplier 2, 40 seconds for 10 units give
    // 0.75 * 2 + 0.25 * 4 = 2.5.
    if (metric != 0)
        multiplier_ = (1 - w) * multiplier_ + w * seconds / metric;
    adjustmentsMade_ += 1;
    sumOfTimes_ += seconds;
    sumOfSquaredTimes_ += seconds * seconds;
    if (seconds > greatestTime_)
        greatestTime_ = seconds;
    if (seconds < leastTime_)
        leastTime_ = seconds;
    sumOfMetrics_ += metric;
    sumOfSquaredMetrics_ += metric * metric;
    if (metric > greatestMetric_)
        greatestMetric_ = metric;
    if (metric < leastMetric_)
        leastMetric_ = metric;
    sumOfMetricTimesTime_ += metric * seconds;
}

// The order of the fields is the file format: perRead must take them in the same order.
void perWrite(PerOstream& out, const BaseProgressTask& task)
{
    out << task.name_ << task.adjustmentWeighting_ << task.multiplier_ << task.adjustmentsMade_ << task.sumOfTimes_
        << task.sumOfSquaredTimes_ << task.greatestTime_ << task.leastTime_ << task.sumOfMetrics_
        << task.sumOfSquaredMetrics_ << task.greatestMetric_ << task.leastMetric_ << task.sumOfMetricTimesTime_;
}

void perRead(PerIstream& in, BaseProgressTask& task)
{
    in >> task.name_ >> task.adjustmentWeighting_ >> task.multiplier_ >> task.adjustmentsMade_ >> task.sumOfTimes_ >>
        task.sumOfSquaredTimes_ >> task.greatestTime_ >> task.leastTime_ >> task.sumOfMetrics_ >>
        task.sumOfSquaredMetrics_ >> task.greatestMetric_ >> task.leastMetric_ >> task.sumOfMetricTimesTime_;
}

namespace
{
double deviation(double sumOfSquares, double mean, double count)
{
    // Rounding can push the difference just below zero, where sqrt gives NaN. Times 2 and 4 give
    // 20 / 2 - 3 * 3 = 1, so a deviation of 1.
    return std::sqrt(std::max(0.0, sumOfSquares / count - mean * mean));
}
} // namespace

std::ostream& operator<<(std::ostream& o, const BaseProgressTask& task)
{
    o << task.name_ << '\n';
    BaseLinePrefixStream lines(o, "  ");
    lines << "multiplier:\t\t" << task.multiplier_ << '\n';
    lines << "adjustment weighting:\t" << task.adjustmentWeighting_ << '\n';
    lines << "total adjustments made:\t" << task.adjustmentsMade_ << '\n';
    const double n = task.adjustmentsMade_;
    if (n > 0)
    {
        const double meanTime = task.sumOfTimes_ / n;
        const double meanMetric = task.sumOfMetrics_ / n;
        const double sdTime = deviation(task.sumOfSquaredTimes_, meanTime, n);
        const double sdMetric = deviation(task.sumOfSquaredMetrics_, meanMetric, n);
        // Plus-minus in UTF-8, so that the printed text reads as text.
        lines << "times:\t\t\t" << meanTime << "\xc2\xb1" << sdTime << ", min " << task.leastTime_ << ", max "
              << task.greatestTime_ << '\n';
        lines << "metrics:\t\t\t" << meanMetric << "\xc2\xb1" << sdMetric << ", min " << task.leastMetric_ << ", max "
              << task.greatestMetric_ << '\n';
        // The correlation is the covariance over the product of the deviations; a deviation of
        // zero, as after a single run, leaves nothing to divide by.
        if (sdTime > 0 && sdMetric > 0)
            lines << "correlation:\t\t"
                  << (task.sumOfMetricTimesTime_ / n - meanTime * meanMetric) / (sdMetric * sdTime) << '\n';
    }
    lines.flush();
    return o;
}
