/*
 * Drives control tests along two paths: queueKeyEvent puts an event straight into the device
 * queue, while the push methods post SDL events to the window of a running application. runPhases
 * supplies that application, runs one phase at a time and collects the log entries each one
 * caused. The push methods reach the window through pApp_, which is set only during runPhases, so
 * they belong inside a phase.
 */
#include "controlsfixture.hpp"

#include "gui/translatormanager.hpp"

#include "devices/buttonevent.hpp"
#include "devices/eventqueue.hpp"
#include "devices/tests/windowevents.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <filesystem>

namespace guitest
{
namespace
{
// Runs the phases, one whenever SDL's queue is empty after a frame.
class PhasedApp : public HiddenWindowApp
{
public:
    explicit PhasedApp(std::function<bool()> nextPhase) : nextPhase_(std::move(nextPhase)) {}

protected:
    void loopCycle() override
    {
        GuiManager::instance().update();
        // Starting the next phase with events still waiting would mix their log entries with its
        // own.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return;
        if (!nextPhase_())
            quit();
    }

private:
    std::function<bool()> nextPhase_;
};
} // namespace

void Radio::radioDeselected()
{
    // Null when nothing is selected; during a change of selection the group already names the new
    // button.
    const auto* pSelected = dynamic_cast<const Radio*>(radioGroup().selected());
    gLog.push_back("deselected " + tag + (pSelected ? " while " + pSelected->tag + " is selected" : ""));
}

bool Navigator::unhandledNavigatorKeyEvent(const DevKeyEvent& event)
{
    gLog.push_back("navigator unhandled " + std::to_string(event.scanCode()));
    return false;
}

void queueKeyEvent(int scanCode, bool down)
{
    DevEventQueue::instance().push(DevButtonEvent(scanCode, down ? DevButtonEvent::PRESS : DevButtonEvent::RELEASE,
                                                  !down, false, false, false, 0.0, 0, 0, 1));
}

void ControlsTest::SetUp()
{
    InputTest::SetUp();
    SysMetaFile::setUseMetaFile(false);
    if (!std::filesystem::exists("vl2.tra"))
        std::filesystem::copy_file(testsupport::demoDir() / "vl2.tra", "vl2.tra");
    setTranslatorFileName("vl2.tra");
}

std::vector<Strings> ControlsTest::runPhases(const std::vector<Phase>& phases)
{
    std::vector<Strings> logs;
    std::size_t next = 0;
    PhasedApp app([&] {
        // Called once more than there are phases. With two, the first call runs phase 0, the
        // second stores its log and runs phase 1, and the third stores that log and ends the
        // application.
        if (next > 0)
            logs.push_back(takeLog());
        else
            takeLog(); // what happened before the first phase
        if (next == phases.size())
            return false;
        phases[next++]();
        return true;
    });
    pApp_ = &app;
    const int result = app.run();
    pApp_ = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(logs.size(), phases.size());
    // Keeps indexing by phase valid for the caller even when the size check above has failed.
    logs.resize(phases.size());
    return logs;
}

void ControlsTest::pushKey(SDL_Scancode scancode, bool down)
{
    devtest::pushKey(pApp_->window(), scancode, down);
}

void ControlsTest::pushMotion(int x, int y)
{
    devtest::pushMotion(pApp_->window(), x, y);
    // Remembered because a button event carries a position too, and pushButton sends the last one.
    pointerX_ = x;
    pointerY_ = y;
}

void ControlsTest::pushButton(bool down)
{
    devtest::pushButton(pApp_->window(), down, pointerX_, pointerY_);
}

void ControlsTest::pushText(const char* pUtf8)
{
    devtest::pushText(pApp_->window(), pUtf8);
}
} // namespace guitest
