#pragma once
// Drives a progress reporter through the steps of a weighted sequence for one load: each step
// gets a share of the bar in proportion to its predicted time (multiplier x metric), and its
// measured time goes back into its task. Calls beyond the sequence's last step are ignored.

#include <cstddef>
#include <iosfwd>

class BaseProgressReporter;
class BaseProgressTaskSequence;
class BaseProgressTrackerImpl;

class BaseProgressTracker
{
public:
    // Pushes the limits (0, 1) on the reporter; the destructor pops them.
    BaseProgressTracker(BaseProgressTaskSequence& sequence, BaseProgressReporter& reporter);
    ~BaseProgressTracker();

    BaseProgressTracker(const BaseProgressTracker&) = delete;
    BaseProgressTracker& operator=(const BaseProgressTracker&) = delete;

    // The work of a step this run, in the task's own unit; before the first startTask.
    void setTaskTime(std::size_t index, double metric);
    void startTask();
    // Returns the new current index.
    std::size_t finishTask(double seconds);
    std::size_t taskIndex() const;
    // The share of the bar before the step (index up to the task count).
    double fraction(std::size_t index) const;

    // The tracker of the load in progress, for code deep inside it.
    static void setCurrent(BaseProgressTracker* pTracker);
    static bool hasCurrent();
    static void clearCurrent();
    static BaseProgressTracker& current();

    friend std::ostream& operator<<(std::ostream&, const BaseProgressTracker&);

private:
    BaseProgressTrackerImpl* pImpl_;
};
