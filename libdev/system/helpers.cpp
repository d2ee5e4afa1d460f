#include "system/helpers.hpp"

#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace
{
SysMessageHandler& messageHandler()
{
    static SysMessageHandler handler = nullptr;
    return handler;
}
} // namespace

void sysSleep(double milliseconds)
{
    if (milliseconds >= 1.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(milliseconds)));
}

void sysSetMessageHandler(SysMessageHandler handler)
{
    messageHandler() = handler;
}

void sysPumpMessage()
{
    if (!platform::window::isInitialised())
        return;
    platform::window::Event event;
    if (platform::window::pollEvent(&event) && messageHandler())
        messageHandler()(event);
}

double sysCaretBlinkTime()
{
    static const double seconds = platform::window::caretBlinkTime();
    return seconds;
}

bool sysSetProcessPriority(int kind)
{
    // The nice values of the idle, high and normal priority classes.
    const int niceValue = kind == 0 ? 19 : (kind == 2 ? -10 : 0);
    return ::setpriority(PRIO_PROCESS, 0, niceValue) == 0;
}
