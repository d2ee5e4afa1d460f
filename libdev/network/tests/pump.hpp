#pragma once
// The network tests' frame loop: processMessages until a condition holds, for a bounded time.

#include "network/network.hpp"

#include <chrono>
#include <functional>
#include <thread>

namespace nettest
{
// Runs processMessages until pred holds, for at most limit; whether it held.
inline bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        NetNetwork::instance().processMessages();
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
} // namespace nettest
