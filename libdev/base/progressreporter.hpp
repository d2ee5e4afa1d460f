#pragma once
// BaseProgressReporter: how far a long piece of work has come, within nested ranges, and the
// information texts of the program. Two process-wide slots hold the current progress reporter
// (where loaders report) and the error reporter (crash, call-stack, user-error texts).

#include <iosfwd>

class BaseProgressReporterImpl;

class BaseProgressReporter
{
public:
    BaseProgressReporter();
    virtual ~BaseProgressReporter();
    BaseProgressReporter(const BaseProgressReporter&) = delete;
    BaseProgressReporter& operator=(const BaseProgressReporter&) = delete;

    // Writes "BaseProgressReporter::information " and the text to standard output.
    virtual void information(const char* pText, int level);

    // done of total units are finished; returns how many more should be finished before the next call.
    float report(float done, float total);
    void refresh();

    // Ranges as fractions of the enclosing range; change and pop need a pushed range.
    void pushLimits(float start, float end);
    void changeLimits(float start, float end);
    void popLimits();

    float lowerLimit() const;
    float upperLimit() const;

protected:
    // Shows the position (0 to 1 of the whole work); returns the fraction of the whole that should
    // pass before the next report.
    virtual float doReport(float position) = 0;
    virtual void doRefresh() = 0;

private:
    friend std::ostream& operator<<(std::ostream& out, const BaseProgressReporter& reporter);
    BaseProgressReporterImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const BaseProgressReporter& reporter);
std::ostream& operator<<(std::ostream& out, const BaseProgressReporterImpl& impl);

void setCurrentProgressReporter(BaseProgressReporter* pReporter);
bool hasCurrentProgressReporter();
void clearCurrentProgressReporter();
BaseProgressReporter& currentProgressReporter();

void setErrorReporter(BaseProgressReporter* pReporter);
bool hasErrorReporter();
void clearErrorReporter();
BaseProgressReporter& errorReporter();
