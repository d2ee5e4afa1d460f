/*
 * Turns SDL's windowing and input into events with Windows meanings, such as scan codes, code page
 * characters, wheel deltas and a cursor display count. One shared LayerState, set up by initialise
 * and cleared by shutdown, holds what windows and polling have in common. A poll first hands out
 * events left in the pending queue, then takes SDL events and converts them until one means
 * something; a conversion may add follow-ups to pending. Positions in the full-screen window are
 * converted between window and frame coordinates on the way in and out.
 */
#include "platform/window/window.hpp"

#include "platform/window/frameview.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <ctime>
#include <deque>
#include <vector>

namespace platform::window
{
namespace
{

// The pointer as the event pump last saw it, packed for lock-free reading by other threads.
std::atomic<std::uint64_t>& lastPointer()
{
    // Both coordinates share one atomic value, so a reader cannot see the x of one motion with the
    // y of another.
    static std::atomic<std::uint64_t> packed{0};
    return packed;
}

// The casts to 32 bits keep a negative y from spreading its sign into the upper half: x = 5, y =
// -1 packs as 0x00000005FFFFFFFF.
std::uint64_t packPointer(int x, int y)
{
    return std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y);
}

// State shared by the polling functions and the windows. Apart from the packed pointer above it
// has no locking.
struct LayerState
{
    bool initialised = false;
    // What the screen saver was set to before initialise turned it off, so shutdown restores the
    // user's setting instead of forcing it on.
    bool screenSaverWasEnabled = true;
    // Counts as ShowCursor does on Windows: the cursor shows while this is 0 or more.
    int cursorCount = 0;
    // Owned here and shared by the windows: made by the first window that hides the system cursor,
    // freed by shutdown.
    SDL_Cursor* pBlankCursor = nullptr;
    // Besides characters this holds the close made by Alt+F4, the second event of a focus change
    // and the activation of an offscreen window. It is served before SDL's queue, so follow-ups
    // stay next to the event that caused them.
    std::deque<Event> pending;            // characters made from key presses
    std::array<bool, 512> keyDown{};      // by SDL scancode, for the previous-state flag
    std::vector<SDL_JoystickID> joysticks; // in the order they were opened: joystick 1 to 4
    // A full-screen window shows a frame of the size it was asked for stretched over the desktop;
    // pointer positions are given in that frame.
    SDL_Window* pFrameWindow = nullptr;
    // Used only while pFrameWindow is set, so a leftover size from a destroyed window does no
    // harm.
    int frameWidth = 0;
    int frameHeight = 0;
};

LayerState& state()
{
    static LayerState layerState;
    return layerState;
}

constexpr int kJoystickCount = 4;
constexpr int kButtonsPerJoystick = 16;
// Codes are given in blocks of 16 per joystick: 259 to 274 for the first, up to 322 for the last
// button of the fourth.
constexpr std::uint32_t kFirstJoystickCode = 259;

// The event type of CD notifications, registered on first use.
std::uint32_t cdNotifyEventType()
{
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

// Time of an SDL event on the monotonic clock.
double eventTime(std::uint32_t timestampMs)
{
    // SDL stamps events in milliseconds on its own clock, so the age is measured there and taken
    // off the monotonic time: a stamp of 1000 read at 1250 lies 0.25 s back. A stamp ahead of the
    // clock counts as age 0, because the unsigned difference would be huge.
    const std::uint32_t nowMs = SDL_GetTicks();
    const double ageSeconds = nowMs >= timestampMs ? (nowMs - timestampMs) / 1000.0 : 0.0;
    return monotonicSeconds() - ageSeconds;
}

// A window position as a position in the full-screen window's frame (a bar's point at the frame's
// nearer edge), and back.
void toFrame(SDL_Window* pWindow, int* pX, int* pY)
{
    // Other windows, and a null window when the pointer is over none, keep their coordinates. In a
    // window of 1920 x 1080 with a frame of 640 x 480 the view is 1440 wide and starts at x = 240,
    // so x = 960 becomes 720 * 640 / 1440 = 320, and x = 100 in the left bar comes out negative
    // and is clamped to 0.
    const LayerState& layer = state();
    int w = 0, h = 0;
    if (!layer.pFrameWindow || pWindow != layer.pFrameWindow || layer.frameWidth <= 0 || layer.frameHeight <= 0)
        return;
    SDL_GetWindowSize(layer.pFrameWindow, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    const FrameView view = frameView(w, h, layer.frameWidth, layer.frameHeight);
    // A tiny window can round a side of the view to nothing: at 1 x 100 the height is 1 * 480 /
    // 640 = 0, which would be a divisor below.
    if (view.width <= 0 || view.height <= 0)
        return;
    *pX = std::clamp(static_cast<int>(std::int64_t(*pX - view.x) * layer.frameWidth / view.width), 0, layer.frameWidth - 1);
    *pY = std::clamp(static_cast<int>(std::int64_t(*pY - view.y) * layer.frameHeight / view.height), 0,
                     layer.frameHeight - 1);
}

// The inverse without clamping. With the numbers above, frame x = 320 gives 240 + 320 * 1440 / 640
// = 960. It takes no window, so the caller checks that the position belongs to the frame window.
void fromFrame(int* pX, int* pY)
{
    const LayerState& layer = state();
    int w = 0, h = 0;
    if (!layer.pFrameWindow || layer.frameWidth <= 0 || layer.frameHeight <= 0)
        return;
    SDL_GetWindowSize(layer.pFrameWindow, &w, &h);
    const FrameView view = frameView(w, h, layer.frameWidth, layer.frameHeight);
    *pX = view.x + static_cast<int>(std::int64_t(*pX) * view.width / layer.frameWidth);
    *pY = view.y + static_cast<int>(std::int64_t(*pY) * view.height / layer.frameHeight);
}

// For events that carry no position of their own. SDL gives the pointer relative to the window
// with mouse focus, so that is the window whose frame decides.
void mouseStateInFrame(int* pX, int* pY)
{
    SDL_GetMouseState(pX, pY);
    toFrame(SDL_GetMouseFocus(), pX, pY);
}

void setModifiers(Event* pEvent, std::uint16_t mod)
{
    pEvent->shift = (mod & KMOD_SHIFT) != 0;
    pEvent->ctrl = (mod & KMOD_CTRL) != 0;
    pEvent->alt = (mod & KMOD_ALT) != 0;
}

// The control character Windows types for a key, or 0.
std::uint8_t controlCharacterOf(SDL_Scancode scancode, std::uint16_t mod)
{
    // These keys type the same character whatever modifiers are held, so they are settled before
    // Ctrl is looked at.
    switch (scancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    default:
        break;
    }
    // Ctrl with a letter gives its place in the alphabet, so Ctrl+C is 1 + 2 = 3. Alt rules this
    // out because Ctrl+Alt acts as AltGr on Windows and types ordinary characters.
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<std::uint8_t>(1 + scancode - SDL_SCANCODE_A);
    return 0;
}

// Decodes UTF-8 text into code points; malformed bytes are skipped.
std::vector<std::uint32_t> codePointsOf(const char* pText)
{
    std::vector<std::uint32_t> result;
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    while (*p)
    {
        // The lead byte gives the top bits and the number of bytes to follow. For C3 A9 that is 3
        // and one more byte, and 3 << 6 | 0x29 = 0xE9.
        std::uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80)
            cp = *p;
        else if ((*p & 0xE0) == 0xC0)
            cp = *p & 0x1F, extra = 1;
        else if ((*p & 0xF0) == 0xE0)
            cp = *p & 0x0F, extra = 2;
        else if ((*p & 0xF8) == 0xF0)
            cp = *p & 0x07, extra = 3;
        else
        {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p)
        {
            // The terminating zero fails this test too, so text cut off in the middle of a
            // character is not read past its end. The pointer stays on the offending byte, which
            // is then tried as a new lead byte.
            if ((*p & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = cp << 6 | (*p & 0x3F);
        }
        if (ok)
            result.push_back(cp);
    }
    return result;
}

// The index is the position in the order of opening, which fixes the joystick's codes; -1 means
// the joystick was not opened here.
int joystickIndexOf(SDL_JoystickID id)
{
    const auto& joysticks = state().joysticks;
    for (std::size_t i = 0; i < joysticks.size(); ++i)
        if (joysticks[i] == id)
            return static_cast<int>(i);
    return -1;
}

// Converts one SDL event; false when it means nothing to the shell.
bool convert(const SDL_Event& sdl, Event* pEvent)
{
    LayerState& layer = state();
    Event event;
    switch (sdl.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode scancode = sdl.key.keysym.scancode;
        std::uint8_t code = 0;
        bool extended = false;
        if (!scanCodeOf(scancode, &code, &extended))
            return false;
        const bool down = sdl.type == SDL_KEYDOWN;
        event.kind = down ? EventKind::keyDown : EventKind::keyUp;
        event.time = eventTime(sdl.key.timestamp);
        setModifiers(&event, sdl.key.keysym.mod);
        event.scanCode = code;
        event.extended = extended;
        mouseStateInFrame(&event.x, &event.y);
        const auto index = static_cast<std::size_t>(scancode);
        // The state is read before it is overwritten below. The repeat flag counts as well,
        // because the table may have been cleared by a loss of focus while the key stayed held.
        event.previousDown = down ? (sdl.key.repeat != 0 || (index < layer.keyDown.size() && layer.keyDown[index]))
                                  : true;
        if (index < layer.keyDown.size())
            layer.keyDown[index] = down;
        // Repeats are left out, so holding the keys asks once. The close is queued and so comes
        // out after the key press itself.
        if (down && scancode == SDL_SCANCODE_F4 && (sdl.key.keysym.mod & KMOD_ALT) && sdl.key.repeat == 0)
        {
            // As the system's window handling does, Alt+F4 asks to close the window (the system
            // keys are grabbed while the game has the focus, so the window manager never sees it).
            Event close;
            close.kind = EventKind::close;
            close.time = event.time;
            layer.pending.push_back(close);
        }
        if (down)
        {
            // Queued behind the key press, as Windows delivers the character after its key
            // message.
            if (std::uint8_t c = controlCharacterOf(scancode, sdl.key.keysym.mod))
            {
                Event character;
                character.kind = EventKind::character;
                character.time = event.time;
                character.shift = event.shift;
                character.ctrl = event.ctrl;
                character.alt = event.alt;
                character.character = c;
                layer.pending.push_back(character);
            }
        }
        break;
    }
    case SDL_TEXTINPUT: {
        const double time = eventTime(sdl.text.timestamp);
        bool shift, ctrl, alt;
        modifierState(&shift, &ctrl, &alt);
        // One text event can hold several characters, but one call returns one event: the first
        // goes out directly and the rest wait in pending, in order.
        bool first = true;
        for (std::uint32_t cp : codePointsOf(sdl.text.text))
        {
            std::uint8_t byte = 0;
            // A character that the code page lacks is dropped and the others still go through.
            if (!windows1252Of(cp, &byte))
                continue;
            Event character;
            character.kind = EventKind::character;
            character.time = time;
            character.shift = shift;
            character.ctrl = ctrl;
            character.alt = alt;
            character.character = byte;
            mouseStateInFrame(&character.x, &character.y);
            if (first)
            {
                event = character;
                first = false;
            }
            else
                layer.pending.push_back(character);
        }
        // No character had a byte in the code page, so there is nothing to report.
        if (first)
            return false;
        break;
    }
    case SDL_MOUSEMOTION:
        event.kind = EventKind::mouseMove;
        event.time = eventTime(sdl.motion.timestamp);
        setModifiers(&event, static_cast<std::uint16_t>(SDL_GetModState()));
        event.x = sdl.motion.x;
        event.y = sdl.motion.y;
        toFrame(SDL_GetWindowFromID(sdl.motion.windowID), &event.x, &event.y);
        // Stored after the conversion, so other threads read frame coordinates. Relaxed order is
        // enough, as no other data depends on this value.
        lastPointer().store(packPointer(event.x, event.y), std::memory_order_relaxed);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = 0;
        if (sdl.button.button == SDL_BUTTON_LEFT)
            button = 1;
        else if (sdl.button.button == SDL_BUTTON_RIGHT)
            button = 2;
        else if (sdl.button.button == SDL_BUTTON_MIDDLE)
            button = 3;
        else
            return false;
        if (sdl.type == SDL_MOUSEBUTTONUP)
            event.kind = EventKind::buttonUp;
        else
            event.kind = sdl.button.clicks == 2 ? EventKind::buttonDoubleClick : EventKind::buttonDown;
        event.time = eventTime(sdl.button.timestamp);
        setModifiers(&event, static_cast<std::uint16_t>(SDL_GetModState()));
        event.button = button;
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        toFrame(SDL_GetWindowFromID(sdl.button.windowID), &event.x, &event.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = sdl.wheel.y;
        // With a flipped direction SDL reports the opposite sign, so it is turned back to the
        // usual meaning.
        if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely horizontal scroll has no vertical notches and is dropped.
        if (notches == 0)
            return false;
        event.kind = EventKind::wheel;
        event.time = eventTime(sdl.wheel.timestamp);
        setModifiers(&event, static_cast<std::uint16_t>(SDL_GetModState()));
        // Windows counts 120 for one notch, so two notches down give -240.
        event.wheelDelta = notches * 120;
        mouseStateInFrame(&event.x, &event.y);
        break;
    }
    // An added device is named by its device index, but later events use the instance id, so the
    // id is what gets stored.
    case SDL_JOYDEVICEADDED: {
        if (layer.joysticks.size() < kJoystickCount)
            if (SDL_Joystick* pJoystick = SDL_JoystickOpen(sdl.jdevice.which))
                layer.joysticks.push_back(SDL_JoystickInstanceID(pJoystick));
        return false;
    }
    case SDL_JOYDEVICEREMOVED: {
        // The slot stays taken so the other joysticks keep their codes.
        if (SDL_Joystick* pJoystick = SDL_JoystickFromInstanceID(sdl.jdevice.which))
            SDL_JoystickClose(pJoystick);
        return false;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const int joystick = joystickIndexOf(sdl.jbutton.which);
        // A seventeenth button would run into the codes of the next joystick.
        if (joystick < 0 || sdl.jbutton.button >= kButtonsPerJoystick)
            return false;
        event.kind = EventKind::joystickButton;
        event.time = eventTime(sdl.jbutton.timestamp);
        setModifiers(&event, static_cast<std::uint16_t>(SDL_GetModState()));
        // For example, button 3 of the second joystick is 259 + 1 * 16 + 3 = 278.
        event.keyCode = kFirstJoystickCode + joystick * kButtonsPerJoystick + sdl.jbutton.button;
        event.pressed = sdl.type == SDL_JOYBUTTONDOWN;
        SDL_GetGlobalMouseState(&event.x, &event.y);
        break;
    }
    case SDL_WINDOWEVENT:
        event.time = eventTime(sdl.window.timestamp);
        switch (sdl.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.kind = EventKind::activated;
            {
                Event focus = event;
                focus.kind = EventKind::focusGained;
                // Put at the front so that focusGained directly follows the activation returned
                // now.
                layer.pending.push_front(focus);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Windows says focus lost before the application is deactivated.
            event.kind = EventKind::focusLost;
            // Releases may go to another window from here on, and a key still marked as held would
            // report a wrong previous state at its next press.
            layer.keyDown.fill(false);
            {
                Event deactivated = event;
                deactivated.kind = EventKind::deactivated;
                layer.pending.push_front(deactivated);
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.kind = EventKind::minimised;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            event.kind = EventKind::restored;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            event.kind = EventKind::paint;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = EventKind::close;
            break;
        default:
            return false;
        }
        break;
    case SDL_QUIT:
        event.kind = EventKind::quit;
        event.time = eventTime(sdl.quit.timestamp);
        break;
    default:
        // The CD event's type is known only at run time, so it cannot be a case label.
        if (sdl.type != cdNotifyEventType())
            return false;
        event.kind = EventKind::cdNotify;
        event.time = eventTime(sdl.user.timestamp);
        event.cdCode = static_cast<std::uint32_t>(sdl.user.code);
        // The device number travels in the pointer field as a plain value; there is no memory
        // behind it to free.
        event.cdDevice = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(sdl.user.data1));
        break;
    }
    *pEvent = event;
    return true;
}

// Joystick buttons are not counted as input here, so they come out through pollEvent alone.
bool isInputKind(EventKind kind)
{
    switch (kind)
    {
    case EventKind::keyDown:
    case EventKind::keyUp:
    case EventKind::character:
    case EventKind::mouseMove:
    case EventKind::buttonDown:
    case EventKind::buttonUp:
    case EventKind::buttonDoubleClick:
    case EventKind::wheel:
        return true;
    default:
        return false;
    }
}

// Takes the oldest event that fits. With inputOnly, others are passed over and keep their place,
// such as an Alt+F4 close waiting for pollEvent.
bool takePending(Event* pEvent, bool inputOnly)
{
    auto& pending = state().pending;
    for (auto it = pending.begin(); it != pending.end(); ++it)
    {
        if (inputOnly && !isInputKind(it->kind))
            continue;
        *pEvent = *it;
        pending.erase(it);
        return true;
    }
    return false;
}

} // namespace

// Independent of initialise and of changes to the wall clock. Event times are expressed on this
// same clock, so the two can be compared.
double monotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A repeated call succeeds without doing anything, which lets Window::create call it each time. On
// failure the layer stays uninitialised and a later call tries again.
bool initialise(std::string* pReason)
{
    LayerState& layer = state();
    if (layer.initialised)
        return true;
    // Without this, SDL would add a quit event of its own when the last window is asked to close.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        if (pReason)
            *pReason = SDL_GetError();
        return false;
    }
    // A machine without joystick support still plays.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    // Has to be read before the next line turns the screen saver off.
    layer.screenSaverWasEnabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    layer.cursorCount = 0;
    layer.initialised = true;
    return true;
}

// Windows should be destroyed before this, as quitting the video subsystem takes SDL's windows
// with it. The cursor and joysticks are released while their subsystems still run.
void shutdown()
{
    LayerState& layer = state();
    if (!layer.initialised)
        return;
    if (layer.screenSaverWasEnabled)
        SDL_EnableScreenSaver();
    if (layer.pBlankCursor)
    {
        SDL_FreeCursor(layer.pBlankCursor);
        layer.pBlankCursor = nullptr;
    }
    // A joystick that was unplugged keeps its id in the list but no longer has a handle, so it is
    // skipped.
    for (SDL_JoystickID id : layer.joysticks)
        if (SDL_Joystick* pJoystick = SDL_JoystickFromInstanceID(id))
            SDL_JoystickClose(pJoystick);
    layer.joysticks.clear();
    layer.pending.clear();
    layer.keyDown.fill(false);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    layer.initialised = false;
}

bool isInitialised()
{
    return state().initialised;
}

Window::~Window()
{
    destroy();
}

bool Window::create(const WindowConfig& config, std::string* pReason)
{
    // An object can be reused: a window it already holds is closed first.
    destroy();
    if (!initialise(pReason))
        return false;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // -1 stands for no preference and leaves the place to the system.
    int x = config.x == -1 ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : config.x;
    int y = config.y == -1 ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : config.y;
    int width = config.width;
    int height = config.height;
    if (config.fullScreen)
    {
        // A full-screen window is made with the desktop's bounds, without a frame: on X11 only a
        // window manager makes it full screen, and without one it would keep its windowed size
        // while its drawable claims the desktop's.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        SDL_Rect bounds;
        // If the bounds cannot be had, the configured position and size stay in use.
        if (SDL_GetDisplayBounds(0, &bounds) == 0)
        {
            x = bounds.x;
            y = bounds.y;
            width = bounds.w;
            height = bounds.h;
        }
    }
    pWindow_ = SDL_CreateWindow(config.title.c_str(), x, y, width, height, flags);
    if (!pWindow_)
    {
        if (pReason)
            *pReason = SDL_GetError();
        return false;
    }
    if (config.fullScreen)
    {
        // The window now has the desktop's size, so the size asked for is kept as the frame. There
        // is one such record; a newer full-screen window replaces the older.
        state().pFrameWindow = pWindow_;
        state().frameWidth = config.width;
        state().frameHeight = config.height;
    }
    // Showing a window activates it. Without a window system (the offscreen driver) nobody else will.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!config.hidden && driver && SDL_strcmp(driver, "offscreen") == 0)
    {
        // The same pair in the same order as a real gain of focus gives in convert.
        Event activated;
        activated.kind = EventKind::activated;
        activated.time = monotonicSeconds();
        state().pending.push_back(activated);
        activated.kind = EventKind::focusGained;
        state().pending.push_back(activated);
    }
    if (!config.systemCursor)
    {
        LayerState& layer = state();
        if (!layer.pBlankCursor)
        {
            const Uint8 blank[1] = {0};
            // SDL needs a width that is a multiple of 8. With both data and mask bits clear, the
            // eight pixels are transparent.
            layer.pBlankCursor = SDL_CreateCursor(blank, blank, 8, 1, 0, 0);
        }
        if (layer.pBlankCursor)
            SDL_SetCursor(layer.pBlankCursor);
    }
    return true;
}

void Window::destroy()
{
    if (pWindow_)
    {
        // Cleared before the window goes, so no conversion uses a dead window or mistakes a new
        // one at the same address for it.
        if (state().pFrameWindow == pWindow_)
            state().pFrameWindow = nullptr;
        SDL_DestroyWindow(pWindow_);
        pWindow_ = nullptr;
    }
}

void Window::setTitle(std::string_view title)
{
    // The copy supplies the terminating zero, which a string_view need not have.
    if (pWindow_)
        SDL_SetWindowTitle(pWindow_, std::string(title).c_str());
}

std::string Window::title() const
{
    return pWindow_ ? std::string(SDL_GetWindowTitle(pWindow_)) : std::string();
}

// Gives window units, the ones mouse events use, and not the drawable's pixels, which can be more
// on a high-density display. Without a window both are 0.
void Window::clientSize(int* pWidth, int* pHeight) const
{
    *pWidth = *pHeight = 0;
    if (pWindow_)
        SDL_GetWindowSize(pWindow_, pWidth, pHeight);
}

void Window::position(int* pX, int* pY) const
{
    *pX = *pY = 0;
    if (pWindow_)
        SDL_GetWindowPosition(pWindow_, pX, pY);
}

bool Window::isFullScreen() const
{
    // The desktop full-screen flag contains this bit, so windows made by create with fullScreen
    // are recognised.
    return pWindow_ && (SDL_GetWindowFlags(pWindow_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Changes the frame that pointer positions refer to, without touching the window. Sizes of 0 or
// less are ignored because the conversions divide by them.
void Window::setFrameSize(int width, int height)
{
    LayerState& layer = state();
    if (!pWindow_ || layer.pFrameWindow != pWindow_ || width <= 0 || height <= 0)
        return;
    layer.frameWidth = width;
    layer.frameHeight = height;
}

void Window::grabSystemKeys(bool grab)
{
    if (pWindow_)
        SDL_SetWindowKeyboardGrab(pWindow_, grab ? SDL_TRUE : SDL_FALSE);
}

std::uint32_t Window::id() const
{
    // SDL does not use 0 as a window id, so it can stand for no window.
    return pWindow_ ? SDL_GetWindowID(pWindow_) : 0;
}

bool pollEvent(Event* pEvent)
{
    if (!state().initialised)
        return false;
    // Follow-ups belong to an event already handed out and so come before anything newer.
    if (takePending(pEvent, false))
        return true;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl))
        if (convert(sdl, pEvent))
            return true;
    return takePending(pEvent, false);
}

bool pollInputEvent(Event* pEvent)
{
    if (!state().initialised)
        return false;
    if (takePending(pEvent, true))
        return true;
    // SDL_PeepEvents does not collect new input from the system by itself, unlike SDL_PollEvent.
    SDL_PumpEvents();
    SDL_Event sdl;
    // SDL numbers its keyboard, text and mouse events within this range. Window events, quit and
    // CD notifications lie outside it and stay queued for pollEvent.
    while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) == 1)
    {
        Event event;
        if (!convert(sdl, &event))
            continue;
        if (isInputKind(event.kind))
        {
            *pEvent = event;
            return true;
        }
    }
    return takePending(pEvent, true);
}

void flushInputEvents()
{
    if (!state().initialised)
        return;
    // Collects what the system has already delivered, so that it is discarded too instead of
    // turning up at the next poll.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    // Characters waiting here are dropped, while a pending close or focus event survives.
    std::erase_if(state().pending, [](const Event& e) { return isInputKind(e.kind); });
}

void postCdNotification(std::uint32_t code, std::uint32_t deviceId)
{
    const std::uint32_t type = cdNotifyEventType();
    // SDL returns this value when it has no event numbers left to register.
    if (!state().initialised || type == static_cast<std::uint32_t>(-1))
        return;
    SDL_Event sdl{};
    sdl.type = type;
    sdl.user.code = static_cast<Sint32>(code);
    sdl.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(deviceId));
    SDL_PushEvent(&sdl);
}

void modifierState(bool* pShift, bool* pCtrl, bool* pAlt)
{
    const SDL_Keymod mod = SDL_GetModState();
    *pShift = (mod & KMOD_SHIFT) != 0;
    *pCtrl = (mod & KMOD_CTRL) != 0;
    *pAlt = (mod & KMOD_ALT) != 0;
}

// Hiding twice takes two calls to show again: from 0 the count goes to -1, -2, -1 and 0, and only
// the last step brings the cursor back. The new count is returned.
int showCursor(bool show)
{
    LayerState& layer = state();
    layer.cursorCount += show ? 1 : -1;
    // Before initialise only the count changes, and initialise then resets it to 0.
    if (layer.initialised)
        SDL_ShowCursor(layer.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return layer.cursorCount;
}

int cursorDisplayCount()
{
    return state().cursorCount;
}

// Takes frame coordinates for the full-screen window and plain window coordinates for others,
// matching the positions that events report.
void warpCursor(const Window& window, int x, int y)
{
    if (!window.sdlWindow())
        return;
    if (window.sdlWindow() == state().pFrameWindow)
        fromFrame(&x, &y);
    SDL_WarpMouseInWindow(window.sdlWindow(), x, y);
}

void cursorScreenPosition(int* pX, int* pY)
{
    *pX = *pY = 0;
    if (state().initialised)
        SDL_GetGlobalMouseState(pX, pY);
}

// Gives the position from the last motion event that was converted, or 0, 0 before the first. The
// casts through signed 32 bits bring negative coordinates back.
void lastPointerPosition(int* pX, int* pY)
{
    const std::uint64_t packed = lastPointer().load(std::memory_order_relaxed);
    *pX = int(std::int32_t(std::uint32_t(packed >> 32)));
    *pY = int(std::int32_t(std::uint32_t(packed)));
}

void cursorClientPosition(const Window& window, int* pX, int* pY)
{
    *pX = *pY = 0;
    if (!state().initialised)
        return;
    // SDL's window-relative position refers to the focused window only. Otherwise it is worked out
    // from the screen: pointer 500, 300 and window at 200, 100 give 300, 200.
    if (SDL_GetMouseFocus() == window.sdlWindow())
        SDL_GetMouseState(pX, pY);
    else
    {
        int screenX, screenY, windowX, windowY;
        SDL_GetGlobalMouseState(&screenX, &screenY);
        window.position(&windowX, &windowY);
        *pX = screenX - windowX;
        *pY = screenY - windowY;
    }
    toFrame(window.sdlWindow(), pX, pY);
}

void screenSize(int* pWidth, int* pHeight)
{
    *pWidth = *pHeight = 0;
    SDL_DisplayMode mode;
    if (state().initialised && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        *pWidth = mode.w;
        *pHeight = mode.h;
    }
}

double caretBlinkTime()
{
    return 0.53;
}

void messageBox(std::string_view caption, std::string_view text)
{
    const std::string captionText(caption);
    const std::string bodyText(text);
    // The offscreen and dummy drivers have nobody to show a box to.
    const char* driver = state().initialised ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool realDisplay = driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
    // If the box cannot be shown, the message falls through to stderr and is not lost.
    if (realDisplay &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, captionText.c_str(), bodyText.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", captionText.c_str(), bodyText.c_str());
}

bool windows1252Of(std::uint32_t codePoint, std::uint8_t* pByte)
{
    // These code points equal their byte. 0x80 to 0x9F is left out because the code page has other
    // characters there.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    {
        *pByte = static_cast<std::uint8_t>(codePoint);
        return true;
    }
    static const std::uint16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // The index is the offset from 0x80, and 0 marks a byte without a character: 0x2122 stands at
    // index 25 and gives 0x99.
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == codePoint)
        {
            *pByte = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    return false;
}

} // namespace platform::window
