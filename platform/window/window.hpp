#pragma once
// The main window, its event pump and the system's input, in place of the Windows window layer.
//
// Promises, in the words of the application shell:
// - One main window: windowed with a client area of the given size, or full screen over the desktop
//   (never a mode switch; the renderer scales its frame into it). It is an OpenGL-capable SDL window
//   that the renderer layer makes its context on (sdlWindow()).
// - The event pump hands out what a Windows window procedure would get: key down and up with the PC
//   scan code of set 1, its extended-key flag, the previous-state flag and a repeat count; typed
//   characters in the game's 8-bit text (Windows-1252), with backspace, tab, enter, escape and Ctrl+letter
//   as control characters; mouse moves, button presses, releases and double clicks in client coordinates;
//   the wheel in Windows units (120 a notch); focus, activation, minimise and restore, close and paint.
//   A window that is shown is activated, also without a window system (offscreen). Alt+F4 comes as
//   its key events followed by a close.
// - Joystick buttons arrive as key codes 259 to 322 (buttons 1 to 16 of joysticks 1 to 4); they come only
//   from joysticks, never from another process.
// - Every event carries its time in seconds of the monotonic clock (the device clock's source) and the
//   state of Shift, Ctrl and Alt when it happened.
// - The system cursor keeps a display count like Windows' (visible while the count is 0 or more).
// - The screen saver is off while the window layer runs and restored as it was at shutdown.
// - A message box shows an error to the player; without a display it goes to stderr.
// - The CD device's notifications (a stretch played to its end, superseded, aborted, failed) arrive
//   as events of the main window like any other message, with the device's own codes.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform::window
{

struct WindowConfig
{
    std::string title;
    int x = -1; // -1: the system's default position
    int y = -1;
    int width = 640; // client area
    int height = 480;
    bool fullScreen = false;
    bool hidden = false; // tools and tests that need no visible window
    bool systemCursor = true; // show the system arrow over the window
};

enum class EventKind
{
    none,
    keyDown,
    keyUp,
    character,
    mouseMove,
    buttonDown,
    buttonUp,
    buttonDoubleClick,
    wheel,
    joystickButton,
    focusGained,
    focusLost,
    activated,   // the application became the active one
    deactivated, // the application lost activation
    minimised,
    restored,
    paint,
    close, // the player asked to close the window
    quit,  // the process was asked to end (signal, session end)
    cdNotify
};

// Codes of a CD notification, as the CD device sends them.
enum CdNotifyCode : std::uint32_t
{
    cdNotifySuccessful = 1,
    cdNotifySuperseded = 2,
    cdNotifyAborted = 4,
    cdNotifyFailure = 8
};

struct Event
{
    EventKind kind = EventKind::none;
    double time = 0.0; // seconds of the monotonic clock
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    // keyDown, keyUp
    std::uint8_t scanCode = 0; // set 1, without the extended prefix
    bool extended = false;     // the key carries the extended (0xE0) prefix
    bool previousDown = false; // the key was down before this event
    std::uint16_t repeatCount = 1;

    // character
    std::uint8_t character = 0; // Windows-1252

    // mouse events; for keys and characters the pointer at the time (client coordinates)
    int x = 0;
    int y = 0;
    int button = 0;     // 1 left, 2 right, 3 middle
    int wheelDelta = 0; // multiples of 120, positive away from the player

    // joystickButton
    std::uint32_t keyCode = 0; // 259 to 322
    bool pressed = false;

    // cdNotify
    std::uint32_t cdCode = 0;
    std::uint32_t cdDevice = 0;
};

// Starts the window layer (video, events, joysticks). Returns false with a reason when there is no display.
bool initialise(std::string* pReason = nullptr);
void shutdown();
bool isInitialised();

class Window
{
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool create(const WindowConfig& config, std::string* pReason = nullptr);
    void destroy();
    bool exists() const { return pWindow_ != nullptr; }

    void setTitle(std::string_view title);
    std::string title() const;
    void clientSize(int* pWidth, int* pHeight) const;
    void position(int* pX, int* pY) const; // of the client area on the screen
    bool isFullScreen() const;
    // The size of the frame a full-screen window shows (the size it was made with until then);
    // pointer positions are given in it. Nothing for a window of another kind.
    void setFrameSize(int width, int height);

    // Keeps the system keys (Alt+Tab, Alt+Esc, Ctrl+Esc, the system menu keys) inside the game while focused.
    void grabSystemKeys(bool grab);

    SDL_Window* sdlWindow() const { return pWindow_; }
    std::uint32_t id() const;

private:
    SDL_Window* pWindow_ = nullptr;
};

// Takes the next event of any kind; false when none is waiting.
bool pollEvent(Event* pEvent);
// Takes the next keyboard or mouse event only, leaving every other event queued.
bool pollInputEvent(Event* pEvent);
// Drops every queued keyboard and mouse event.
void flushInputEvents();
// Queues a notification of the CD device for the main window (dropped while the layer is not running).
void postCdNotification(std::uint32_t code, std::uint32_t deviceId);

// Shift, Ctrl and Alt as they are now.
void modifierState(bool* pShift, bool* pCtrl, bool* pAlt);

// Cursor display count: showCursor(true) raises it, showCursor(false) lowers it; returns the new count.
int showCursor(bool show);
int cursorDisplayCount();
// Moves the pointer to a client position of the window.
void warpCursor(const Window& window, int x, int y);
// The pointer's position on the screen (and in the window's client area).
void cursorScreenPosition(int* pX, int* pY);
void cursorClientPosition(const Window& window, int* pX, int* pY);
// The pointer's client position in the last mouse move the event pump took (0, 0 before any);
// the one function of this layer that any thread may call.
void lastPointerPosition(int* pX, int* pY);
// Size of the desktop the window is on.
void screenSize(int* pWidth, int* pHeight);
// Seconds between caret blinks.
double caretBlinkTime();

// Shows an error to the player and waits for it to be dismissed; stderr without a display.
void messageBox(std::string_view caption, std::string_view text);

// The set-1 scan code and extended flag of an SDL scancode; false for keys that have none.
bool scanCodeOf(int sdlScancode, std::uint8_t* pScanCode, bool* pExtended);
// Windows-1252 byte of a Unicode code point; false when the code page has none.
bool windows1252Of(std::uint32_t codePoint, std::uint8_t* pByte);

// Seconds of the monotonic clock, the time base of every event.
double monotonicSeconds();

} // namespace platform::window
