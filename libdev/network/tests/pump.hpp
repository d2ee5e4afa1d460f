#pragma once
// What the network tests share: the loopback connection, the frame loop (processMessages until a
// condition holds, for a bounded time) and children of the test program.

#include "network/network.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace nettest
{
using namespace std::chrono_literals;

inline std::string env(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Connection options ("127.0.0.1", port or empty) on TCP/IP, as every test sets them.
inline NetNetwork& network(const std::string& port = "")
{
    NetNetwork& net = NetNetwork::instance();
    const std::vector<string> names = net.connections();
    EXPECT_EQ(names.size(), 1u);
    net.setConnectionOptions({string("127.0.0.1"), string(port)});
    net.chooseConnection(0);
    return net;
}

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

// This program again, running the test the filter names, with the given environment; its output.
inline std::future<std::string> startChild(const std::string& filter, const std::vector<std::string>& environment)
{
    return std::async(std::launch::async, [filter, environment] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=" + filter}, environment, &out);
        return out;
    });
}

inline std::string wait(std::future<std::string>& child)
{
    return child.wait_for(60s) == std::future_status::ready ? child.get() : std::string("child hung");
}
} // namespace nettest
