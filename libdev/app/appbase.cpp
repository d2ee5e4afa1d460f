/*
 * Drives a run from start-up through the main loop to shutdown, leaving the window and the frames
 * to the derived class. Shutdown follows only a start-up that succeeded; a failed one undoes its
 * own work. Options are searched in the stored arguments, so setArguments has to come before
 * findOption.
 */
#include "app/appbase.hpp"

#include "base/progressreporter.hpp"
#include "system/helpers.hpp"
#include "system/registry.hpp"

string AfxAppBase::title() const
{
    static const string text("Way Cool Skarnel Game");
    return text;
}

int AfxAppBase::run()
{
    if (startup())
    {
        mainLoop();
        shutdown();
    }
    return exitCode_;
}

int AfxAppBase::findOption(char letter) const
{
    const char dash[3] = {'-', letter, 0};
    const char slash[3] = {'/', letter, 0};
    // Whole arguments are compared, so "-gx" does not match g, and letter case counts.
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (arguments_[i] == dash)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (arguments_[i] == slash)
            return static_cast<int>(i);
    return -1;
}

void AfxAppBase::setArguments(const ctl_vector<string>& arguments)
{
    arguments_ = arguments;
}

void AfxAppBase::suspend()
{
    if (++suspendCount_ > 0)
        onSuspend();
}

void AfxAppBase::resume()
{
    // After two suspends the first resume only lowers the count to 1; the second reaches 0 and
    // calls onResume.
    if (--suspendCount_ <= 0)
        onResume();
}

bool AfxAppBase::startup()
{
    if (!createWindow())
        return false;
    if (!initialise())
    {
        // The window already exists here; terminate is not called because initialise failed.
        cleanUp();
        return false;
    }
    if (SysRegistry::instance().queryStringValue("Process", "priority", SysRegistry::CURRENT_USER) == "high")
    {
        const bool raised = sysSetProcessPriority(2);
        if (hasCurrentProgressReporter())
        {
            if (raised)
                currentProgressReporter().information("Process priority set to high", 0);
            else
                currentProgressReporter().information("Unable to set process priority", 1);
        }
    }
    afterStartup();
    return true;
}

void AfxAppBase::shutdown()
{
    terminate();
    cleanUp();
}
