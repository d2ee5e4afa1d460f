#pragma once
// One step of a saved game's load: a task of the current progress tracker, timed on the real-time
// clock from construction to destruction; nothing without a tracker.

#include "base/tasks/progresstracker.hpp"
#include "simulation/timesources.hpp"

class VLGuiTimedLoadStep
{
public:
    VLGuiTimedLoadStep() : timer_(&physRealTimeSource())
    {
        if (BaseProgressTracker::hasCurrent())
            BaseProgressTracker::current().startTask();
    }
    ~VLGuiTimedLoadStep()
    {
        if (BaseProgressTracker::hasCurrent())
            BaseProgressTracker::current().finishTask(timer_.time() - timer_.startTime());
    }
    VLGuiTimedLoadStep(const VLGuiTimedLoadStep&) = delete;
    VLGuiTimedLoadStep& operator=(const VLGuiTimedLoadStep&) = delete;

private:
    PhysTimer timer_;
};
