/*
 * Implements the test doubles and the fixture behind the input tests. Handlers, targets, the drag
 * handler, the group and the manager append a line to one global log for each hook, so a test can
 * compare the exact route of an event. Helpers put key events on the device queue and move the
 * mouse, and the next frame dispatches them. Tests steer the route through the consumes flags and
 * the optional callbacks.
 */
#include "inputfixture.hpp"

#include "gui/keyhandlernavigator.hpp"

#include "devices/buttonevent.hpp"
#include "devices/eventqueue.hpp"
#include "devices/mouse.hpp"

namespace guitest
{
std::vector<std::string> gLog;

// Sounds are observed through the error text of a sound manager that was not initialised. For
// "Attempting to play 'oops' but ... hasn't" the first two quotes enclose oops; the apostrophe in
// "hasn't" comes later and is not looked at. Text without two quotes is ignored.
void SoundLog::information(const char* pText, int)
{
    // "Attempting to play '<name>' but the sound manager hasn't been initialised.\n"
    const std::string text(pText);
    const std::string::size_type open = text.find('\'');
    const std::string::size_type close = text.find('\'', open + 1);
    if (open != std::string::npos && close != std::string::npos)
        sounds.push_back(text.substr(open + 1, close - open - 1));
}

Handler::Handler(GuiCommandGroup* pGroup, std::string tag, bool consumes)
    : GuiKeyHandler(pGroup), tag(std::move(tag)), consumes(consumes)
{
}

Handler::Handler(GuiCompoundKeyHandler* pParent, std::string tag, bool consumes)
    : GuiKeyHandler(pParent), tag(std::move(tag)), consumes(consumes)
{
}

Handler::Handler(GuiKeyHandlerNavigator* pNavigator, std::string tag, bool consumes)
    : GuiKeyHandler(pNavigator), tag(std::move(tag)), consumes(consumes)
{
}

Handler::~Handler()
{
    gLog.push_back("delete " + tag);
}

bool Handler::doProcessKeyEvent(const DevKeyEvent& event)
{
    gLog.push_back("key " + tag + " " + std::to_string(event.scanCode()));
    // Read before the action runs, since the action may delete this handler and its members. The
    // callback is copied for the same reason: the function must outlive its owner while it is
    // running.
    const bool result = consumes;
    if (const std::function<void()> action = onKey)
        action(); // may delete this handler
    return result;
}

void Handler::doExecute()
{
    gLog.push_back("execute " + tag);
}

void Handler::disabledStateChanged(bool disabled)
{
    gLog.push_back("disabled " + tag + (disabled ? " on" : " off"));
}

void Handler::commandGroupActivated()
{
    gLog.push_back("group activated " + tag);
}

void Handler::commandGroupDeactivated()
{
    gLog.push_back("group deactivated " + tag);
}

void Handler::gainedFocus()
{
    gLog.push_back("gained " + tag);
}

void Handler::lostFocus()
{
    gLog.push_back("lost " + tag);
}

bool Drag::processKeyEvent(const DevKeyEvent& event)
{
    gLog.push_back("drag key " + std::to_string(event.scanCode()));
    // Consumes every key, so nothing behind the drag handler sees it.
    return true;
}

bool Drag::processCharEvent(const DevCharEvent&)
{
    gLog.push_back("drag char");
    return true;
}

void Drag::cursorMoved(const GuiCursor& cursor)
{
    // The cast drops the fraction, so the log reads "10" and not "10.000000".
    gLog.push_back("drag at " + std::to_string(static_cast<int>(cursor.position().x)));
}

Target::Target(GuiCommandGroup* pGroup, std::string tag, bool consumes)
    : GuiCursorTarget(pGroup), tag(std::move(tag)), consumes(consumes)
{
}

Target::Target(GuiCompoundKeyHandler* pParent, std::string tag, bool consumes)
    : GuiCursorTarget(pParent), tag(std::move(tag)), consumes(consumes)
{
}

Target::~Target()
{
    gLog.push_back("delete " + tag);
}

CtlCountedPtr<GuiToolTip> Target::toolTip()
{
    gLog.push_back("tooltip? " + tag);
    // Makes a new tooltip at each request; the counted pointer owns it.
    return CtlCountedPtr<GuiToolTip>(new ToolTip(tag));
}

bool Target::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    gLog.push_back("cursor key " + tag + " " + std::to_string(event.scanCode()));
    const bool result = consumes;
    if (const std::function<void()> action = onKey)
        action();
    return result;
}

void Target::cursorTargetDisabledStateChanged(bool disabled)
{
    gLog.push_back("target disabled " + tag + (disabled ? " on" : " off"));
}

FixtureGroup::~FixtureGroup() = default;

bool FixtureGroup::unhandledKeyEvent(const DevKeyEvent& event, bool& playSound)
{
    gLog.push_back("group unhandled " + std::to_string(event.scanCode()));
    // Without a callback the key counts as unhandled, which passes it on to the manager's hook.
    return onUnhandledKey ? onUnhandledKey(event, playSound) : false;
}

// The first rectangle wins where both contain the cursor. Outside both, pTarget is left untouched,
// so the result is right only if the caller passes it in as null. A rectangle whose target pointer
// is null also reports no target.
bool FixtureGroup::findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor)
{
    if (first.contains(cursor.position()))
        pTarget = pFirst;
    else if (second.contains(cursor.position()))
        pTarget = pSecond;
    return pTarget != nullptr;
}

bool InputManager::unhandledKeyEvent(const DevKeyEvent& event, bool& playSound)
{
    gLog.push_back("manager unhandled " + std::to_string(event.scanCode()));
    return onUnhandledKey ? onUnhandledKey(event, playSound) : false;
}

// Queues a press only; no release follows.
void queueKey(int scanCode)
{
    DevEventQueue::instance().push(DevButtonEvent(scanCode, DevButtonEvent::PRESS, false, false, false, false, 0.0, 0, 0, 1));
}

void queueChar(char character)
{
    // The cast to an unsigned byte keeps characters above 127 from turning negative.
    DevEventQueue::instance().push(DevButtonEvent(30, DevButtonEvent::PRESS, false, false, false, false, 0.0, 0, 0, 1,
                                                  static_cast<std::uint8_t>(character)));
}

void movePointer(int x, int y)
{
    DevMouse::instance().setPositionFromWindow(x, y);
}

// The log, the event queue and the mouse are global, so each test first clears what an earlier one
// left. The pointer is parked away from the positions the tests move it to.
void InputTest::SetUp()
{
    gLog.clear();
    DevEventQueue::instance().clear();
    movePointer(500, 500);
    pManager = new InputManager(clock);
    GuiManager::instance().setInputEventManager(pManager);
    pManager->setCursor(&cursor);
    setErrorReporter(&soundLog);
}

void InputTest::TearDown()
{
    clearErrorReporter();
    // Unhooked before the deletion, so the GUI manager does not keep a pointer to a deleted input
    // manager.
    GuiManager::instance().setInputEventManager(nullptr);
    delete pManager;
}

// Empties the global log as it returns it, so each comparison sees only what was logged since the
// previous call.
std::vector<std::string> InputTest::takeLog()
{
    std::vector<std::string> log;
    log.swap(gLog);
    return log;
}
} // namespace guitest
