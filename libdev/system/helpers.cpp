/*
 * Wraps a few system services in plain functions: the thread sleep, the window layer, SysRegistry
 * and setpriority. The functions are independent of one another, except that sysSetMessageHandler
 * stores the handler which sysPumpMessage calls.
 */
#include "system/helpers.hpp"

#include "system/registry.hpp"

#include <cerrno>
#include <cstdint>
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
    // Anything below one millisecond returns at once, negative values included; 2.9 asks for 2
    // milliseconds.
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

bool sysKeyboardRepeat(int* pDelayIndex, int* pSpeed)
{
    SysRegistry& registry = SysRegistry::instance();
    SysRegistry::KeyHandle handle = 0;
    if (registry.createKey("keyboard", &handle, SysRegistry::CURRENT_USER) != SysRegistry::SUCCESS)
        return false;
    // A number is 4 bytes, little-endian; anything else is not the setting.
    auto query = [&](std::string_view name, std::uint32_t* pValue) {
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        std::uint32_t size = sizeof bytes;
        // size goes in as the room in bytes and is compared again afterwards, so a value of
        // another length is refused.
        if (registry.queryValue(handle, name, SysRegistry::INTEGER, bytes, &size) != SysRegistry::SUCCESS ||
            size != sizeof bytes)
            return false;
        *pValue = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                  static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        return true;
    };
    std::uint32_t delay = 0;
    std::uint32_t speed = 0;
    // A failed first query skips the second; the key is closed in either case before the result is
    // judged.
    const bool read = query("repeat delay", &delay) && query("repeat speed", &speed);
    registry.closeKey(handle);
    // Both values are unsigned, so only the upper bounds need a test. The outputs are written
    // after all checks have passed, so a failure leaves them as they were.
    if (!read || delay > 3 || speed > 31)
        return false;
    *pDelayIndex = static_cast<int>(delay);
    *pSpeed = static_cast<int>(speed);
    return true;
}

bool sysSetProcessPriority(int kind)
{
    // The nice values of the idle, high and normal priority classes.
    const int niceValue = kind == 0 ? 19 : (kind == 2 ? -10 : 0);
    // The 0 stands for the calling process. Nice values run against priority: 19 yields the most,
    // and -10 is favoured over 0.
    return ::setpriority(PRIO_PROCESS, 0, niceValue) == 0;
}
