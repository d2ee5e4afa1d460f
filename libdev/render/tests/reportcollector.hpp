#pragma once
// Keeps the information texts handed to the error reporter while it lives.

#include "base/progressreporter.hpp"

#include <string>

class ReportCollector : public BaseProgressReporter
{
public:
    ReportCollector() { setErrorReporter(this); }
    ~ReportCollector() override { clearErrorReporter(); }
    void information(const char* pText, int) override { texts += pText; }
    std::string texts;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};
