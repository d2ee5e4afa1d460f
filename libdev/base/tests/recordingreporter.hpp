#pragma once
// A progress reporter that keeps each information text as "<level> <text>".

#include "base/progressreporter.hpp"

#include <string>
#include <vector>

class RecordingReporter : public BaseProgressReporter
{
public:
    std::vector<std::string> texts;
    void information(const char* pText, int level) override { texts.push_back(std::to_string(level) + " " + pText); }

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};
