#pragma once
// AppMonitor: the application's own reporter; writes each information text to standard output
// and the end time when the program closes.

#include "base/progressreporter.hpp"

class AppMonitor : public BaseProgressReporter
{
public:
    static AppMonitor& instance();
    ~AppMonitor() override;

protected:
    float doReport(float position) override;
    void doRefresh() override;

private:
    AppMonitor() = default;
};

std::ostream& operator<<(std::ostream& out, const AppMonitor& monitor);
