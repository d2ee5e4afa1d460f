#pragma once
// Small helpers of the base services' tests: a reporter that keeps what it is told, and a text
// cut into lines.

#include "base/progressreporter.hpp"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace basetest
{
class MessageReporter : public BaseProgressReporter
{
public:
    std::vector<std::pair<std::string, int>> messages;
    void information(const char* pText, int level) override { messages.emplace_back(pText, level); }

protected:
    float doReport(float) override { return 0; }
    void doRefresh() override {}
};

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}
} // namespace basetest
