#include "app/appbase.hpp"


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
    if (--suspendCount_ <= 0)
        onResume();
}

bool AfxAppBase::startup()
{
    if (!createWindow())
        return false;
    if (!initialise())
    {
        cleanUp();
        return false;
    }
    afterStartup();
    return true;
}

void AfxAppBase::shutdown()
{
    terminate();
    cleanUp();
}
