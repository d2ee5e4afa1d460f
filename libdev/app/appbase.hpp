#pragma once
// AfxAppBase: the application skeleton: the argument vector, the run sequence (start up, main loop,
// shut down) and the suspend count.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>

class AfxAppBase
{
public:
    AfxAppBase() = default;
    virtual ~AfxAppBase() = default;
    AfxAppBase(const AfxAppBase&) = delete;
    AfxAppBase& operator=(const AfxAppBase&) = delete;

    virtual void quit() = 0;
    virtual bool finished() const = 0;
    virtual string title() const;
    virtual void pumpInputMessages() {}
    virtual void drawText(const string& text) = 0;

    // startup; when it succeeds, the main loop and shutdown. Returns the exit code.
    int run();
    // The code run returns: other than 0 when the program cannot go on (its data are damaged).
    void setExitCode(std::int32_t code) { exitCode_ = code; }

    // Index of the first argument "-" + letter, else of the first "/" + letter; -1 when neither.
    int findOption(char letter) const;
    void setArguments(const ctl_vector<string>& arguments);
    const ctl_vector<string>& arguments() const { return arguments_; }

    void suspend();
    void resume();
    std::int32_t suspendCount() const { return suspendCount_; }

protected:
    virtual bool createWindow() = 0;
    virtual void cleanUp() = 0;
    virtual void loopCycle() = 0;
    virtual bool initialise() = 0;
    virtual void terminate() = 0;
    virtual void paint() = 0;
    virtual bool startup();
    virtual void mainLoop() = 0;
    virtual void shutdown();
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual void afterStartup() {}

    std::int32_t exitCode_ = 0;
    ctl_vector<string> arguments_;
    std::int32_t suspendCount_ = 0;
};
