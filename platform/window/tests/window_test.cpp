/*
 * Checks the window layer from the outside: synthetic SDL events go into SDL's queue, and the
 * tests compare what the layer's polling functions hand back in kind, order and content. The two
 * table lookups, for scan codes and for the Windows-1252 code page, are tested without a window.
 * The other tests share one hidden window that lives for the whole suite, and each starts by
 * emptying the queue, so exact event counts can be asserted. Two tests make a further window of
 * their own.
 */
#include "platform/window/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace win = platform::window;

namespace
{
// Fixture around one window for the whole suite. Setting up video once is cheaper than once per
// test, but it means that queue contents, cursor count and title carry over from one test to the
// next unless they are reset.
class WindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        ASSERT_TRUE(win::initialise(&reason)) << reason;
        win::WindowConfig config;
        config.title = "Velmora 2";
        // A hidden window queues no activation of its own in create, so the shared window adds no
        // such events.
        config.hidden = true;
        ASSERT_TRUE(window_.create(config, &reason)) << reason;
    }
    // The window goes first: shutdown quits SDL's video subsystem, which takes SDL's windows with
    // it, and the later static destructor of window_ then finds nothing left to destroy.
    static void TearDownTestSuite()
    {
        window_.destroy();
        win::shutdown();
    }
    // Throws away what window creation or the previous test left behind. Without it the size
    // checks and the indexed checks in the tests would count foreign events.
    void SetUp() override
    {
        win::Event ignored;
        while (win::pollEvent(&ignored))
        {
        }
    }

    // Queues a key event as SDL would deliver it. The modifiers travel in the event itself and do
    // not change SDL's own modifier state, so a test passes mod with each key that needs it, as
    // the Alt+F4 test does.
    static void pushKey(SDL_Scancode scancode, bool down, bool repeat = false, Uint16 mod = 0)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.timestamp = SDL_GetTicks();
        event.key.windowID = window_.id();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Queues a window event without data; the events used here need nothing beyond their code.
    static void pushWindowEvent(Uint8 which)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.timestamp = SDL_GetTicks();
        event.window.windowID = window_.id();
        event.window.event = which;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Polls until the layer has nothing more, which includes the follow-up events it makes itself.
    // One pushed event may therefore give several entries here.
    static std::vector<win::Event> drain()
    {
        std::vector<win::Event> events;
        win::Event event;
        while (win::pollEvent(&event))
            events.push_back(event);
        return events;
    }

    // Static because the suite-level set-up and the push helpers, which are static too, have to
    // reach it.
    static win::Window window_;
};
win::Window WindowTest::window_;
} // namespace

// Checks the table against decimal codes written out separately, then the letter rows and digits
// by counting along the keyboard, and last a key that has no code.
TEST(ScanCodes, EveryKeyMapsToItsSetOneCode)
{
    struct Case
    {
        SDL_Scancode sdl;
        int code;
        bool extended;
    };
    // Make codes of the PC keyboard, scan code set 1.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1, false},     {SDL_SCANCODE_1, 2, false},           {SDL_SCANCODE_0, 11, false},
        {SDL_SCANCODE_MINUS, 12, false},     {SDL_SCANCODE_EQUALS, 13, false},     {SDL_SCANCODE_BACKSPACE, 14, false},
        {SDL_SCANCODE_TAB, 15, false},       {SDL_SCANCODE_Q, 16, false},          {SDL_SCANCODE_P, 25, false},
        {SDL_SCANCODE_LEFTBRACKET, 26, false}, {SDL_SCANCODE_RIGHTBRACKET, 27, false}, {SDL_SCANCODE_RETURN, 28, false},
        {SDL_SCANCODE_LCTRL, 29, false},     {SDL_SCANCODE_A, 30, false},          {SDL_SCANCODE_L, 38, false},
        {SDL_SCANCODE_SEMICOLON, 39, false}, {SDL_SCANCODE_APOSTROPHE, 40, false}, {SDL_SCANCODE_GRAVE, 41, false},
        {SDL_SCANCODE_LSHIFT, 42, false},    {SDL_SCANCODE_BACKSLASH, 43, false},  {SDL_SCANCODE_Z, 44, false},
        {SDL_SCANCODE_M, 50, false},         {SDL_SCANCODE_COMMA, 51, false},      {SDL_SCANCODE_PERIOD, 52, false},
        {SDL_SCANCODE_SLASH, 53, false},     {SDL_SCANCODE_RSHIFT, 54, false},     {SDL_SCANCODE_KP_MULTIPLY, 55, false},
        {SDL_SCANCODE_LALT, 56, false},      {SDL_SCANCODE_SPACE, 57, false},      {SDL_SCANCODE_CAPSLOCK, 58, false},
        {SDL_SCANCODE_F1, 59, false},        {SDL_SCANCODE_F10, 68, false},        {SDL_SCANCODE_PAUSE, 69, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, 69, true}, {SDL_SCANCODE_SCROLLLOCK, 70, false}, {SDL_SCANCODE_KP_7, 71, false},
        {SDL_SCANCODE_KP_8, 72, false},      {SDL_SCANCODE_KP_9, 73, false},       {SDL_SCANCODE_KP_MINUS, 74, false},
        {SDL_SCANCODE_KP_4, 75, false},      {SDL_SCANCODE_KP_5, 76, false},       {SDL_SCANCODE_KP_6, 77, false},
        {SDL_SCANCODE_KP_PLUS, 78, false},   {SDL_SCANCODE_KP_1, 79, false},       {SDL_SCANCODE_KP_2, 80, false},
        {SDL_SCANCODE_KP_3, 81, false},      {SDL_SCANCODE_KP_0, 82, false},       {SDL_SCANCODE_KP_PERIOD, 83, false},
        {SDL_SCANCODE_F11, 87, false},       {SDL_SCANCODE_F12, 88, false},
        {SDL_SCANCODE_KP_ENTER, 28, true},   {SDL_SCANCODE_RCTRL, 29, true},       {SDL_SCANCODE_KP_DIVIDE, 53, true},
        {SDL_SCANCODE_PRINTSCREEN, 55, true}, {SDL_SCANCODE_RALT, 56, true},       {SDL_SCANCODE_HOME, 71, true},
        {SDL_SCANCODE_UP, 72, true},         {SDL_SCANCODE_PAGEUP, 73, true},      {SDL_SCANCODE_LEFT, 75, true},
        {SDL_SCANCODE_RIGHT, 77, true},      {SDL_SCANCODE_END, 79, true},         {SDL_SCANCODE_DOWN, 80, true},
        {SDL_SCANCODE_PAGEDOWN, 81, true},   {SDL_SCANCODE_INSERT, 82, true},      {SDL_SCANCODE_DELETE, 83, true},
        {SDL_SCANCODE_LGUI, 91, true},       {SDL_SCANCODE_RGUI, 92, true},        {SDL_SCANCODE_APPLICATION, 93, true},
    };
    for (const Case& c : cases)
    {
        std::uint8_t code = 0;
        // Starts as the opposite of the expected flag, so a lookup that forgot to write it would
        // fail.
        bool extended = !c.extended;
        ASSERT_TRUE(win::scanCodeOf(c.sdl, &code, &extended)) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(code, c.code) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(extended, c.extended) << SDL_GetScancodeName(c.sdl);
    }
    // Letters and digits in their keyboard rows.
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Codes of Q, A and Z. Within a row the codes rise by one per key, so C, at index 2 of the
    // third row, must be 44 + 2 = 46.
    const int firstCodes[] = {16, 30, 44};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; rows[row][i]; ++i)
        {
            std::uint8_t code = 0;
            bool extended = true;
            // SDL looks scancodes up by name, which needs a terminated string rather than a single
            // character.
            const char name[2] = {rows[row][i], 0};
            ASSERT_TRUE(win::scanCodeOf(SDL_GetScancodeFromName(name), &code, &extended)) << name;
            EXPECT_EQ(code, firstCodes[row] + i) << name;
            EXPECT_FALSE(extended);
        }
    // The digit keys 1 to 9 have codes 2 to 10. The 0 key follows with 11 and is covered by the
    // table above, because SDL places it after 9 as well.
    for (int digit = 1; digit <= 9; ++digit)
    {
        std::uint8_t code = 0;
        bool extended = true;
        ASSERT_TRUE(win::scanCodeOf(SDL_SCANCODE_1 + digit - 1, &code, &extended));
        EXPECT_EQ(code, digit + 1);
    }
    std::uint8_t code = 0;
    bool extended = false;
    EXPECT_FALSE(win::scanCodeOf(SDL_SCANCODE_UNKNOWN, &code, &extended));
}

// Covers the ranges that map straight through, characters that sit in 0x80 to 0x9F of the code
// page, and code points that have no byte.
TEST(Windows1252, CodePointsMapToTheCodePage)
{
    struct Case
    {
        std::uint32_t codePoint;
        int byte; // -1: none
    };
    // 0x0085 is a control code point and must not pass as byte 0x85, which means another character
    // in the code page. 0xA0 is the lower edge of the upper range that maps straight through.
    const Case cases[] = {{'a', 'a'},     {0xE9, 0xE9},   {0x20AC, 0x80}, {0x2122, 0x99},
                          {0x0178, 0x9F}, {0x0085, -1},   {0x4E2D, -1},   {0xA0, 0xA0}};
    for (const Case& c : cases)
    {
        std::uint8_t byte = 0;
        EXPECT_EQ(win::windows1252Of(c.codePoint, &byte), c.byte >= 0) << c.codePoint;
        // The byte has a meaning only after a successful lookup, so it is compared only then.
        if (c.byte >= 0)
        {
            EXPECT_EQ(byte, c.byte) << c.codePoint;
        }
    }
}

// Follows two extended keys through press, repeat and release. The events carry no modifiers, and
// neither key types a control character, so five pushes must give exactly five events.
TEST_F(WindowTest, KeysArriveWithScanCodeExtendedFlagAndPreviousState)
{
    pushKey(SDL_SCANCODE_RCTRL, true);
    pushKey(SDL_SCANCODE_LEFT, true);
    pushKey(SDL_SCANCODE_LEFT, true, /*repeat*/ true);
    pushKey(SDL_SCANCODE_LEFT, false);
    pushKey(SDL_SCANCODE_RCTRL, false);
    const auto events = drain();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, win::EventKind::keyDown);
    EXPECT_EQ(events[0].scanCode, 29);
    EXPECT_TRUE(events[0].extended);
    // A first press finds the key up. The repeat below reports it down, and a release reports it
    // down by definition.
    EXPECT_FALSE(events[0].previousDown);
    EXPECT_EQ(events[1].scanCode, 75);
    EXPECT_TRUE(events[1].extended);
    EXPECT_FALSE(events[1].previousDown);
    EXPECT_EQ(events[2].kind, win::EventKind::keyDown);
    EXPECT_TRUE(events[2].previousDown);
    EXPECT_EQ(events[3].kind, win::EventKind::keyUp);
    EXPECT_TRUE(events[3].previousDown);
    EXPECT_EQ(events[4].kind, win::EventKind::keyUp);
    // Taken after the drain, so no event may be later than it. The five seconds of slack only
    // catch a time from another clock or in another unit.
    const double now = win::monotonicSeconds();
    for (const auto& event : events)
    {
        EXPECT_LE(event.time, now);
        EXPECT_GT(event.time, now - 5.0);
    }
}

// The first press with Alt gives the key and then a close. The repeat gives just the key, so
// holding Alt+F4 asks once, and F4 without Alt asks for nothing.
TEST_F(WindowTest, AltF4IsTheKeyAndThenAClose)
{
    pushKey(SDL_SCANCODE_F4, true, false, KMOD_LALT);
    pushKey(SDL_SCANCODE_F4, true, /*repeat*/ true, KMOD_LALT);
    pushKey(SDL_SCANCODE_F4, false, false, KMOD_LALT);
    pushKey(SDL_SCANCODE_F4, true);
    std::vector<win::EventKind> kinds;
    for (const auto& event : drain())
        kinds.push_back(event.kind);
    using K = win::EventKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::keyDown, K::close, K::keyDown, K::keyUp, K::keyDown}));
}

// Characters come from two sources: control characters from key presses (13 for Return, 3 for
// Ctrl+C) and printable ones from SDL's text input, which arrives as UTF-8. One text event with
// four code points gives three characters, in their order.
TEST_F(WindowTest, TypingGivesCharactersInTheGamesCodePage)
{
    pushKey(SDL_SCANCODE_RETURN, true);
    pushKey(SDL_SCANCODE_C, true, false, KMOD_LCTRL);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window_.id();
    SDL_strlcpy(text.text.text, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD", sizeof text.text.text); // a é € (CJK dropped)
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    std::vector<int> characters;
    for (const auto& event : drain())
        if (event.kind == win::EventKind::character)
            characters.push_back(event.character);
    EXPECT_EQ(characters, (std::vector<int>{13, 3, 'a', 0xE9, 0x80}));
}

// Windows numbering differs from SDL's: right is 2 and middle is 3. A second click replaces the
// press by a double click, and one wheel notch counts 120, so -2 becomes -240. The window is not
// full screen, so 12, 34 comes back unscaled.
TEST_F(WindowTest, MouseButtonsDoubleClicksAndWheelInWindowsTerms)
{
    auto pushButton = [](Uint8 button, bool down, Uint8 clicks) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window_.id();
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = 12;
        event.button.y = 34;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    pushButton(SDL_BUTTON_RIGHT, true, 1);
    pushButton(SDL_BUTTON_RIGHT, false, 1);
    pushButton(SDL_BUTTON_LEFT, true, 2);
    // A release without a press before it is still reported; the layer keeps no button state.
    pushButton(SDL_BUTTON_MIDDLE, false, 1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window_.id();
    wheel.wheel.y = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);

    const auto events = drain();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, win::EventKind::buttonDown);
    EXPECT_EQ(events[0].button, 2);
    EXPECT_EQ(events[0].x, 12);
    EXPECT_EQ(events[0].y, 34);
    EXPECT_EQ(events[1].kind, win::EventKind::buttonUp);
    EXPECT_EQ(events[2].kind, win::EventKind::buttonDoubleClick);
    EXPECT_EQ(events[2].button, 1);
    EXPECT_EQ(events[3].button, 3);
    EXPECT_EQ(events[4].kind, win::EventKind::wheel);
    EXPECT_EQ(events[4].wheelDelta, -240);
}

// Seven pushes give nine events, because each focus change makes two. Gaining focus reports the
// activation first, losing it reports the deactivation last.
TEST_F(WindowTest, WindowEventsInTheOrderTheShellExpects)
{
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    win::postCdNotification(win::cdNotifySuccessful, 7);
    std::vector<win::EventKind> kinds;
    // Keeps the notification, so its code and device can be checked after the order.
    win::Event cd;
    for (const auto& event : drain())
    {
        kinds.push_back(event.kind);
        if (event.kind == win::EventKind::cdNotify)
            cd = event;
    }
    using K = win::EventKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::activated, K::focusGained, K::focusLost, K::deactivated, K::minimised,
                                     K::restored, K::paint, K::close, K::cdNotify}));
    EXPECT_EQ(cd.cdCode, win::cdNotifySuccessful);
    EXPECT_EQ(cd.cdDevice, 7u);
}

// The close is pushed first and must be passed over without being lost: input polling returns the
// Tab key, its character and the motion, and the close is still there for the general poll.
TEST_F(WindowTest, InputPumpTakesOnlyKeyboardAndMouseEvents)
{
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    pushKey(SDL_SCANCODE_TAB, true);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window_.id();
    motion.motion.x = 5;
    motion.motion.y = 6;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);

    std::vector<win::EventKind> input;
    win::Event event;
    while (win::pollInputEvent(&event))
        input.push_back(event.kind);
    using K = win::EventKind;
    EXPECT_EQ(input, (std::vector<K>{K::keyDown, K::character, K::mouseMove}));
    const auto rest = drain();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].kind, K::close);

    // The key is still in SDL's queue when it is flushed, so it never becomes an event of the
    // layer.
    pushKey(SDL_SCANCODE_A, true);
    win::flushInputEvents();
    EXPECT_TRUE(drain().empty());
}

TEST_F(WindowTest, TitleSizeCursorCountAndMessageBox)
{
    int width = 0, height = 0;
    window_.clientSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    window_.setTitle("Velmora 2 - FPS: 60.0");
    EXPECT_EQ(window_.title(), "Velmora 2 - FPS: 60.0");

    // The cursor count is compared relative to this value, since it is shared by the whole layer.
    const int start = win::cursorDisplayCount();
    EXPECT_EQ(win::showCursor(false), start - 1);
    EXPECT_EQ(win::showCursor(false), start - 2);
    EXPECT_EQ(win::showCursor(true), start - 1);
    EXPECT_LT(win::cursorDisplayCount(), 0);
    // Brings the count back to where it started for the tests that follow.
    win::showCursor(true);

    // The text goes to stderr when the video driver has no display to show a box on, with caption
    // and text joined by a colon.
    testing::internal::CaptureStderr();
    win::messageBox("Cannot start vl2", "Cannot run vl2 please check it isn't already running.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot start vl2: Cannot run vl2 please check it isn't already running.\n");
}

// Showing a window must lead with activation and then focus, even when the offscreen driver
// reports neither. Further events may follow, so only the first two are pinned.
TEST_F(WindowTest, AShownWindowIsActivatedAlsoWithoutAWindowSystem)
{
    win::Window shown;
    win::WindowConfig config;
    config.title = "shown";
    std::string reason;
    ASSERT_TRUE(shown.create(config, &reason)) << reason;
    std::vector<win::EventKind> kinds;
    for (const auto& event : drain())
        kinds.push_back(event.kind);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], win::EventKind::activated);
    EXPECT_EQ(kinds[1], win::EventKind::focusGained);
}

// The window takes the desktop's size while its frame stays at the configured 640 x 480, so
// pointer positions must come back scaled down to the frame.
TEST_F(WindowTest, AFullScreenWindowCoversTheDesktopAndGivesPointerPositionsInItsFrame)
{
    int desktopWidth = 0, desktopHeight = 0;
    win::screenSize(&desktopWidth, &desktopHeight);
    // A desktop no wider than the frame would not show whether positions are scaled at all.
    ASSERT_GT(desktopWidth, 640);
    win::Window full;
    win::WindowConfig config;
    config.title = "full";
    config.fullScreen = true;
    config.hidden = true;
    std::string reason;
    ASSERT_TRUE(full.create(config, &reason)) << reason;
    int width = 0, height = 0;
    full.clientSize(&width, &height);
    EXPECT_EQ(width, desktopWidth);
    EXPECT_EQ(height, desktopHeight);
    // Creation may have queued events of its own, which are not part of the check.
    drain();

    // The desktop's far corner is the frame's; the window of 640 x 480 keeps its own pixels.
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = full.id();
    event.motion.x = desktopWidth / 2;
    event.motion.y = desktopHeight - 1;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = full.id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = desktopWidth - 1;
    event.button.y = 0;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // SDL_Event is a union, so it is cleared before the button's fields are reused as a motion.
    event = SDL_Event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_.id();
    event.motion.x = 600;
    event.motion.y = 470;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    std::vector<std::pair<int, int>> positions;
    for (const auto& e : drain())
        if (e.kind == win::EventKind::mouseMove || e.kind == win::EventKind::buttonDown)
            positions.emplace_back(e.x, e.y);
    // On a desktop of 1024 x 768, for example, the first y is 767 * 480 / 768 = 479 and the second
    // x is 1023 * 640 / 1024 = 639, the last row and column of the frame. The third position
    // belongs to the other window and stays as it was.
    const std::vector<std::pair<int, int>> expected{
        {320, (desktopHeight - 1) * 480 / desktopHeight}, {(desktopWidth - 1) * 640 / desktopWidth, 0}, {600, 470}};
    EXPECT_EQ(positions, expected);
}
