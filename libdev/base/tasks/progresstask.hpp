#pragma once
// One step of a weighted load: its name, the seconds one unit of its work took in earlier
// runs (the multiplier, an exponential moving average) and the statistics of its measurements.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>
#include <string_view>

class BaseProgressTask
{
public:
    BaseProgressTask(std::string_view name, double multiplier);
    explicit BaseProgressTask(PerConstructor);

    const string& name() const { return name_; }
    double multiplier() const { return multiplier_; }
    double adjustmentWeighting() const { return adjustmentWeighting_; }
    void setAdjustmentWeighting(double weighting) { adjustmentWeighting_ = weighting; }
    double adjustmentsMade() const { return adjustmentsMade_; }

    // One run of the step: metric units of work in the given seconds.
    void addMeasurement(double metric, double seconds);

    static const char* perClassName() { return "BaseProgressTask"; }
    friend void perWrite(PerOstream&, const BaseProgressTask&);
    friend void perRead(PerIstream&, BaseProgressTask&);

    friend std::ostream& operator<<(std::ostream&, const BaseProgressTask&);

private:
    // The name lies first: it shares the task's id in the file.
    string name_;
    double adjustmentWeighting_;
    double multiplier_;
    double adjustmentsMade_;
    double sumOfTimes_;
    double sumOfSquaredTimes_;
    double greatestTime_;
    double leastTime_;
    double sumOfMetrics_;
    double sumOfSquaredMetrics_;
    double greatestMetric_;
    double leastMetric_;
    double sumOfMetricTimesTime_;
};
