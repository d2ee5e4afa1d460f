/*
 * Opens the main window, pumps its events and decides when a frame may run. Each event goes
 * through windowProcedure, whether it was taken by the main loop, by pumpInputMessages or by a
 * poll inside a frame. Quitting has two stages: quit stops frames, painting and activation at
 * once, and the loop ends when the queue has run empty. One pointer, set when a window has been
 * made, names the application that receives messages pumped from elsewhere.
 */
#include "app/win95app.hpp"

#include "base/appmonitor.hpp"
#include "base/crash.hpp"
#include "base/environment.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "devices/cdplayer.hpp"
#include "devices/eventsource.hpp"
#include "devices/keyboard.hpp"
#include "devices/mouse.hpp"
#include "devices/windowinput.hpp"
#include "recorder/recorder.hpp"
#include "system/helpers.hpp"

namespace win = platform::window;

namespace
{
// Not an owner: createWindow sets it, and the destructor clears it.
AfxWin95App* pMainApplication = nullptr;

// A message pumped inside a frame (a loading screen's poll) reaches the window procedure too, so an
// activation that arrives then is not lost.
void dispatchToMainApplication(const win::Event& event)
{
    if (pMainApplication)
        pMainApplication->windowProcedure(event);
}
} // namespace

AfxWin95App* AfxWin95App::mainApplication()
{
    return pMainApplication;
}

AfxWin95App::AfxWin95App()
{
    AppMonitor::instance().information("Create AfxWin95App", 0);
    if (!BaseEnvironment::instance().boolValue("Afx", "allow alt tab", false))
    {
        if (hasErrorReporter())
            errorReporter().information("Disabling System keys with hook.\n", 0);
        // Only a note of the decision, since no window exists yet; createWindow does the grabbing.
        systemKeysGuarded_ = true;
    }
}

AfxWin95App::~AfxWin95App()
{
    // The shared mouse holds a pointer to cursorHost_, a member of this object, so it must let go
    // before the member is destroyed.
    DevMouse::instance().setCursorHost(nullptr);
    // Another application may have made its window since and taken the pointer over; that one must
    // stay registered.
    if (pMainApplication == this)
        pMainApplication = nullptr;
    if (!BaseEnvironment::instance().boolValue("Afx", "allow alt tab", false) && window_.exists())
        window_.grabSystemKeys(false);
    window_.destroy();
    win::shutdown();
}

void AfxWin95App::quit()
{
    // Leaves finished_ alone, as only the main loop sets it. Events already queued are therefore
    // still handled after this call.
    if (finished())
        return;
    quitting_ = true;
    quitPosted_ = true;
}

void AfxWin95App::runApplication(std::string_view commandLine)
{
    ctl_vector<string> arguments;
    arguments.setPendingReserve(8);
    std::size_t start = 0;
    while (start < commandLine.size())
    {
        // For "  -x\t/g" the start moves to 2 and the end to 4, giving "-x"; the next round skips
        // the tab and takes "/g" from 5 to 7.
        while (start < commandLine.size() && (commandLine[start] == ' ' || commandLine[start] == '\t'))
            ++start;
        std::size_t end = start;
        while (end < commandLine.size() && commandLine[end] != ' ' && commandLine[end] != '\t')
            ++end;
        // Blanks at the end of the line leave end equal to start, and no empty argument is added.
        if (end > start)
            arguments.push_back(string(commandLine.substr(start, end - start)));
        start = end;
    }
    setArguments(arguments);
}

void AfxWin95App::windowRect(int* pX, int* pY, int* pWidth, int* pHeight)
{
    *pX = *pY = defaultPosition;
    *pWidth = *pHeight = 200;
}

bool AfxWin95App::createWindow()
{
    WindowStyle style = POPUP;
    windowStyle(&style);
    int x = defaultPosition, y = defaultPosition, width = 0, height = 0;
    windowRect(&x, &y, &width, &height);
    win::WindowConfig config;
    config.title = std::string(title());
    config.x = x;
    config.y = y;
    config.width = width;
    config.height = height;
    // Full screen needs all three: a POPUP moved to 0, 0 by windowRect is an ordinary window of
    // the given size.
    config.fullScreen = style == POPUP && x == defaultPosition && y == defaultPosition;
    config.systemCursor = cursor() == ARROW_CURSOR;
    config.hidden = hiddenWindow();
    std::string reason;
    if (!window_.create(config, &reason))
    {
        // A window that cannot be made ends the start-up (and the program) with a message.
        win::messageBox("Cannot start " + config.title, "Cannot open the game window: " + reason);
        // Start-up fails here, so run skips the main loop and returns this code.
        exitCode_ = 1;
        return false;
    }
    if (systemKeysGuarded_)
        window_.grabSystemKeys(true);
    DevMouse::instance().setCursorHost(&cursorHost_);
    requestedWidth_ = width;
    requestedHeight_ = height;
    // Set last, so an application whose window could not be made is never registered.
    pMainApplication = this;
    return true;
}

void AfxWin95App::drawText(const string& text)
{
    // The renderer draws all text; without a device the text goes to the title bar.
    window_.setTitle(std::string_view(text));
}

void AfxWin95App::windowProcedure(const win::Event& event)
{
    // Recording is off while the event is handled and comes back on after the switch. A case must
    // therefore leave with break; a return would keep recording off.
    RecRecorder::instance().enableRecording(false);
    const bool closing = finished_ || quitting_;
    switch (event.kind)
    {
    case win::EventKind::focusLost:
        // The release of a held key goes to another window once focus is lost, so without this the
        // key would stay pressed. It is done even while closing.
        DevKeyboard::instance().clear();
        break;
    case win::EventKind::activated:
    case win::EventKind::deactivated:
        if (!closing)
        {
            const bool active = event.kind == win::EventKind::activated;
            onActivate(active);
            onActivateApp(active);
        }
        break;
    case win::EventKind::paint:
        if (!closing)
            paint();
        break;
    case win::EventKind::close:
    case win::EventKind::quit:
        quit();
        break;
    case win::EventKind::cdNotify:
        // Asking for the player creates it: it exists from the first notification on.
        if (DevCDPlayer::instance().exists())
            DevCDPlayer::instance().notify(cdNotificationCode(event.cdCode), event.cdDevice);
        break;
    case win::EventKind::minimised:
        suspend();
        minimised_ = true;
        break;
    case win::EventKind::restored:
        // A restore counts only after a minimise; a repeated one would otherwise call resume again
        // and push the suspend count below zero.
        if (minimised_)
        {
            resume();
            minimised_ = false;
        }
        break;
    default:
        devHandleWindowInput(event);
        break;
    }
    RecRecorder::instance().enableRecording(true);
}

int AfxWin95App::cdNotificationCode(std::uint32_t deviceCode)
{
    switch (deviceCode)
    {
    case win::cdNotifySuccessful:
        return 2;
    case win::cdNotifySuperseded:
        return 3;
    case win::cdNotifyAborted:
        return 0;
    case win::cdNotifyFailure:
        return 1;
    default:
        return 4;
    }
}

namespace
{
bool isInputMessage(win::EventKind kind)
{
    // Mouse buttons are not listed, so a click lets a frame run before further messages are taken.
    switch (kind)
    {
    case win::EventKind::keyDown:
    case win::EventKind::keyUp:
    case win::EventKind::character:
    case win::EventKind::mouseMove:
    case win::EventKind::joystickButton:
        return true;
    default:
        return false;
    }
}
} // namespace

void AfxWin95App::mainLoop()
{
    // Installed only while the loop runs, so that a poll inside loopCycle reaches windowProcedure.
    sysSetMessageHandler(&dispatchToMainApplication);
    // Starts true so that the first pass can run a frame even when an input message is taken
    // first.
    bool frameDue = true;
    while (!finished_)
    {
        win::Event event;
        if (win::pollEvent(&event))
        {
            // After a frame, key down, mouse move and key up leave frameDue false and are taken in
            // three passes; a button press then sets it, and one frame sees all four.
            if (!isInputMessage(event.kind))
                frameDue = true;
            windowProcedure(event);
        }
        else if (quitPosted_)
            finished_ = true; // the quit message comes when nothing else is queued
        else
            frameDue = true;

        // Tested after the event was handled, because that event may have called quit.
        if (frameDue && !finished_ && !quitting_)
        {
            loopCycle();
            frameDue = false;
        }
        // Checked on every pass, also those without a frame, since handling an event can raise a
        // fatal error too.
        if (BaseUserError::instance().fatalErrorCount() > 0)
            crashProgram();
    }
    sysSetMessageHandler(nullptr);
}

void AfxWin95App::pumpInputMessages()
{
    win::Event event;
    // Takes input events only; a close or an activation waits for the main loop. Passing them
    // through windowProcedure keeps the keyboard and mouse state current.
    while (win::pollInputEvent(&event))
        windowProcedure(event);
    // The device events just made are dropped, so keys pressed during the pump are not acted on
    // later.
    DevEventSource::instance().clear();
}
