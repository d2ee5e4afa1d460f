/*
 * Drives the keyboard, mouse, event queue, key-to-command translation and clock through their
 * public calls and checks what they answer. The devices are process-wide singletons, so the
 * fixture empties the queue and the keyboard before each of its tests. Hand-built button events go
 * either straight into the queue or through a device, which updates its own state as well; the
 * window test pushes SDL events instead and lets them travel through the window layer. The clock
 * tests use no fixture, and one starts this same executable again because the time source is
 * chosen once per process.
 */
#include "devices/buttonevent.hpp"
#include "devices/eventqueue.hpp"
#include "devices/eventsource.hpp"
#include "devices/irecorder.hpp"
#include "devices/key.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"
#include "devices/keytocommand.hpp"
#include "devices/mouse.hpp"
#include "devices/tests/windowevents.hpp"
#include "devices/time.hpp"
#include "devices/windowinput.hpp"

#include "platform/registry/registry.hpp"
#include "platform/window/window.hpp"
#include "recorder/recorder.hpp"
#include "testsupport/testfolder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A non-zero x takes a detour: the event is written out as a record, the first four bytes are
// overwritten with the float, and the event is rebuilt from the bytes. That lets a test place
// fractional values such as 10.00005. With x at zero the event is returned as constructed.
DevButtonEvent press(std::int32_t code, float x = 0, bool previous = false)
{
    DevButtonEvent event(code, DevButtonEvent::PRESS, previous, false, false, false, 1.0, 0, 0, 1);
    if (x != 0)
    {
        std::uint8_t bytes[DevButtonEvent::recordSize];
        event.toRecord(bytes);
        // Relies on the record beginning with x as a four-byte float; a change to the record
        // layout has to be followed here.
        std::memcpy(bytes, &x, 4);
        event = DevButtonEvent::fromRecord(bytes);
    }
    return event;
}

// The third argument says the key was down before, which is the normal state of affairs when it
// comes up.
DevButtonEvent release(std::int32_t code)
{
    return DevButtonEvent(code, DevButtonEvent::RELEASE, true, false, false, false, 1.0, 0, 0, 1);
}

// Builds the same shape of event as devQueueCharMessage: the fixed code 30, no modifiers, repeat
// count 1, and the character as the last argument.
DevButtonEvent character(std::uint8_t c)
{
    return DevButtonEvent(30, DevButtonEvent::PRESS, false, false, false, false, 1.0, 0, 0, 1, c);
}

// State left in the singletons by one test would otherwise show up in the next. The mouse is not
// reset here, so a mouse test must first set whatever it reads.
class Devices : public testing::Test
{
protected:
    void SetUp() override
    {
        DevEventQueue::instance().clear();
        DevKeyboard::instance().clear();
    }
};

// Keeps copies of the events handed to it, because the handler receives them by reference. Keys
// and characters go to separate lists, so the order between the two kinds is not kept.
struct Recorded : DevEventHandler
{
    std::vector<DevKeyEvent> keys;
    std::vector<int> characters;
    void processKeyEvent(const DevKeyEvent& event) override { keys.push_back(event); }
    void processCharEvent(const DevCharEvent& event) override { characters.push_back(event.character()); }
};
} // namespace

TEST_F(Devices, EqualEventsFoldAndPopOneByOne)
{
    DevEventQueue& queue = DevEventQueue::instance();
    queue.push(press(DevKey::KEY_A));
    queue.push(press(DevKey::KEY_A));
    // The length counts queued entries, not presses. Two equal presses make one entry; the first
    // pop takes one press off it and leaves the entry in place, and the second pop removes it.
    EXPECT_EQ(queue.length(), 1u);
    DevButtonEvent first = queue.pop();
    EXPECT_EQ(first.repeatCount(), 1);
    EXPECT_EQ(queue.length(), 1u);
    EXPECT_EQ(queue.pop().repeatCount(), 1);
    EXPECT_TRUE(queue.isEmpty());

    queue.push(press(DevKey::KEY_A));
    queue.push(release(DevKey::KEY_A));
    EXPECT_EQ(queue.length(), 2u) << "the pressed bit differs";
    queue.clear();

    // Positions need not match exactly to fold. A difference of 0.00005 still folds and one of
    // about 0.001 does not, so the tolerance lies between the two.
    queue.push(press(DevKey::KEY_B, 10.0f));
    queue.push(press(DevKey::KEY_B, 10.00005f));
    EXPECT_EQ(queue.length(), 1u);
    queue.push(press(DevKey::KEY_B, 10.001f));
    EXPECT_EQ(queue.length(), 2u);

    queue.clear();
    // Code 323 is one past JOYSTICK4_BUTTON16, which is 322; 5000 lies far outside and -3 tests
    // the lower end.
    queue.push(press(323));
    queue.push(press(5000));
    queue.push(press(-3));
    EXPECT_TRUE(queue.isEmpty()) << "codes without a filter entry are refused";
    // The filter works per action: with the release of C disabled, its press still gets in, which
    // is the single entry counted below.
    queue.disableCode(DevKey::KEY_C, DevButtonEvent::RELEASE);
    queue.push(release(DevKey::KEY_C));
    queue.push(press(DevKey::KEY_C));
    EXPECT_EQ(queue.length(), 1u);
    // The filter belongs to the shared queue, so the code is enabled again here rather than
    // counting on clear() to do it.
    queue.enableCode(DevKey::KEY_C);
}

TEST_F(Devices, AFullRepeatCountFoldsNoMoreAndEveryEventIsPopped)
{
    DevEventQueue& queue = DevEventQueue::instance();
    const DevButtonEvent full(DevKey::KEY_A, DevButtonEvent::PRESS, false, false, false, false, 1.0, 0, 0, 65535);
    DevButtonEvent almost(DevKey::KEY_A, DevButtonEvent::PRESS, false, false, false, false, 1.0, 0, 0, 65000);
    // 65000 + 65535 is 130535, more than the limit, so merge refuses and must leave the count as
    // it was. Adding a single press afterwards gives 65001.
    EXPECT_FALSE(almost.merge(full)) << "the count would pass 65535";
    EXPECT_EQ(almost.repeatCount(), 65000);
    EXPECT_TRUE(almost.merge(press(DevKey::KEY_A)));
    EXPECT_EQ(almost.repeatCount(), 65001);

    queue.push(full);
    queue.push(press(DevKey::KEY_A));
    EXPECT_EQ(queue.length(), 2u) << "queued after the full event, not wrapped into it";
    std::uint32_t popped = 0;
    while (!queue.isEmpty())
    {
        // Each pop must hand out a single press, however large the folded count. The assertion is
        // fatal so that a wrong count stops the loop at once instead of failing thousands of
        // times. In total 65535 + 1 = 65536 pops are expected.
        ASSERT_EQ(queue.pop().repeatCount(), 1);
        ++popped;
    }
    EXPECT_EQ(popped, 65536u);
}

TEST_F(Devices, KeyNamesBothWays)
{
    // Lookup ignores case, and a name it does not know, the empty one included, gives 0.
    EXPECT_EQ(devKeyCodeFromName("enter_pad"), 156);
    EXPECT_EQ(devKeyCodeFromName("INSERT_PAD"), 82);
    EXPECT_EQ(devKeyCodeFromName("JOYSTICK4_BUTTON16"), 322);
    EXPECT_EQ(devKeyCodeFromName("MIDDLE_MOUSE"), 0);
    EXPECT_EQ(devKeyCodeFromName(""), 0);
    auto printed = [](std::int32_t code) {
        std::ostringstream out;
        out << static_cast<DevKey::ScanCode>(code);
        return out.str();
    };
    // Printing is not the inverse of the lookup: INSERT_PAD is found as 82, but 82 prints as
    // PAD_0. A code without a printed name gives a message that ends in a newline.
    EXPECT_EQ(printed(82), "PAD_0");
    EXPECT_EQ(printed(184), "RIGHT_ALT");
    EXPECT_EQ(printed(83), "Unknown scan code, numeric value=83\n");
    EXPECT_EQ(printed(258), "Unknown scan code, numeric value=258\n");
}

TEST_F(Devices, DispatchGivesKeyEventsWithTheModifiersHeldAndPrintableCharacters)
{
    DevKeyboard::instance().handleButtonEvent(press(DevKey::LEFT_SHIFT));
    DevKeyboard::instance().handleButtonEvent(press(DevKey::RIGHT_CONTROL));
    DevKeyboard::instance().handleButtonEvent(press(DevKey::KEY_A, 0, /*previous*/ true));
    // Characters are queued directly, as the window code does it. Of the three, 7 is a control
    // character that must not reach the handler, while the tab must.
    DevKeyboard::instance().queueEvent(character(7));
    DevKeyboard::instance().queueEvent(character('\t'));
    DevKeyboard::instance().queueEvent(character('x'));
    Recorded handler;
    while (!DevEventSource::instance().isEmpty())
        DevEventSource::instance().dispatchNext(&handler);
    ASSERT_EQ(handler.keys.size(), 3u);
    // The third key event is the A. Its previous flag was set, so it is not a first press, and it
    // carries the two modifiers pressed before it: 42 for the left Shift and 157 for the right
    // Ctrl.
    const DevKeyEvent& a = handler.keys[2];
    EXPECT_EQ(a.scanCode(), DevKey::KEY_A);
    EXPECT_FALSE(a.isFirstPress());
    EXPECT_EQ(a.modifiers().size(), 2u);
    EXPECT_TRUE(a.hasModifier(42));
    EXPECT_TRUE(a.hasModifier(157));
    EXPECT_EQ(handler.characters, (std::vector<int>{'\t', 'x'}));
}

TEST_F(Devices, KeyToCommandTranslation)
{
    // The command numbers serve as indexes into the states, so the vector below needs 8 entries
    // for the highest one, 7.
    enum
    {
        UP = 0,
        UP_SHIFTED = 7
    };
    DevKeyToCommandTranslator translator;
    translator.addTranslation(DevKeyToCommand(DevKey::UP_ARROW, UP, DevKeyToCommand::EITHER,
                                              DevKeyToCommand::RELEASED, DevKeyToCommand::RELEASED));
    translator.addTranslation(DevKeyToCommand(DevKey::UP_ARROW, UP_SHIFTED, DevKeyToCommand::EITHER,
                                              DevKeyToCommand::PRESSED, DevKeyToCommand::RELEASED));
    DevKeyToCommandTranslator::CommandStates states(8);
    using A = DevButtonEvent;

    // The returned command is not the one that became active: without Shift it is UP that goes
    // active, while the call returns UP_SHIFTED, the translation added last for this key. Read the
    // states to learn what is active.
    EXPECT_EQ(translator.translate(DevKeyEvent(DevKey::UP_ARROW, A::PRESS, true), &states), UP_SHIFTED);
    EXPECT_TRUE(states[UP].isActive());
    EXPECT_FALSE(states[UP_SHIFTED].isActive());
    // Passing true starts the next case afresh, even though the key was never released.
    translator.resetStates(&states, true);

    translator.translate(DevKeyEvent(DevKey::UP_ARROW, A::PRESS, true, 42), &states);
    EXPECT_TRUE(states[UP_SHIFTED].isActive());
    EXPECT_TRUE(states[UP].isReleased());
    translator.resetStates(&states, true);

    translator.translate(DevKeyEvent(DevKey::UP_ARROW, A::PRESS, true, 54), &states);
    EXPECT_TRUE(states[UP].isActive()) << "the right Shift is not the Shift of a requirement";
    EXPECT_FALSE(states[UP_SHIFTED].isActive());

    // Shift goes down while the command is active: released at once.
    translator.translate(DevKeyEvent(DevKey::LEFT_SHIFT, A::PRESS, true, 42), &states);
    EXPECT_TRUE(states[UP].isReleased());
    // Passing false is the step between frames: a command already marked as released stops being
    // active.
    translator.resetStates(&states, false);
    EXPECT_FALSE(states[UP].isActive());
    translator.resetStates(&states, true);

    // Press and release within one frame: active in that frame only.
    translator.translate(DevKeyEvent(DevKey::UP_ARROW, A::PRESS, true), &states);
    translator.translate(DevKeyEvent(DevKey::UP_ARROW, A::RELEASE, true), &states);
    EXPECT_TRUE(states[UP].isActive());
    // The release arrived before the frame ended, so the command stayed active for this frame; the
    // reset is what ends it.
    translator.resetStates(&states, false);
    EXPECT_FALSE(states[UP].isActive());
    EXPECT_FALSE(states[UP].isDown());

    // The lookup respects modifiers too, but needs no states: code 42 selects UP_SHIFTED, and a
    // key without a translation gives false.
    std::int32_t command = -1;
    EXPECT_TRUE(translator.findCommand(DevKeyEvent(DevKey::UP_ARROW, A::PRESS, true, 42), &command));
    EXPECT_EQ(command, UP_SHIFTED);
    EXPECT_FALSE(translator.findCommand(DevKeyEvent(DevKey::KEY_A, A::PRESS, true), &command));

    // Modifiers compare as a set: 42, 29 equals 29, 42, but an extra modifier makes the events
    // differ.
    EXPECT_EQ(DevKeyEvent(DevKey::KEY_A, A::PRESS, true, 42, 29), DevKeyEvent(DevKey::KEY_A, A::PRESS, true, 29, 42));
    EXPECT_FALSE(DevKeyEvent(DevKey::KEY_A, A::PRESS, true, 42) == DevKeyEvent(DevKey::KEY_A, A::PRESS, true));
}

TEST_F(Devices, KeyboardStateDeltasAndFocusLoss)
{
    DevKeyboard& keyboard = DevKeyboard::instance();
    keyboard.handleButtonEvent(press(DevKey::KEY_W));
    keyboard.handleButtonEvent(press(DevKey::KEY_W, 0, true));
    keyboard.handleButtonEvent(press(DevKey::KEY_W, 0, true));
    EXPECT_TRUE(keyboard.keyPressed(DevKey::KEY_W));
    EXPECT_TRUE(keyboard.anyKeyPressed());
    // Reading a delta consumes it. Three presses in a row count as one change, reported by the
    // first read, and the second read finds nothing new.
    EXPECT_EQ(keyboard.deltaKeyCode(DevKey::KEY_W), DevKeyboard::NEWLY_PRESSED);
    EXPECT_EQ(keyboard.deltaKeyCode(DevKey::KEY_W), DevKeyboard::UNCHANGED);
    keyboard.handleButtonEvent(release(DevKey::KEY_W));
    EXPECT_EQ(keyboard.deltaKeyCode(DevKey::KEY_W), DevKeyboard::NEWLY_RELEASED);
    EXPECT_FALSE(keyboard.anyKeyPressed());

    keyboard.handleButtonEvent(press(DevKey::KEY_E));
    keyboard.handleButtonEvent(press(DevKey::RIGHT_ALT));
    EXPECT_TRUE(keyboard.altPressed());
    // E was pressed and its delta never read, yet after clear() the delta is UNCHANGED: the
    // pending change is dropped along with the pressed state, and no release is reported.
    keyboard.clear();
    EXPECT_FALSE(keyboard.anyKeyPressed());
    EXPECT_EQ(keyboard.deltaKeyCode(DevKey::KEY_E), DevKeyboard::UNCHANGED);

    // Codes without a key slot never touch the state.
    keyboard.handleButtonEvent(press(322));
    EXPECT_TRUE(keyboard.keyPressed(322));
    keyboard.handleButtonEvent(press(323));
    keyboard.handleButtonEvent(press(70000));
    keyboard.handleButtonEvent(press(-1));
    EXPECT_FALSE(keyboard.keyPressed(323));
    EXPECT_FALSE(keyboard.keyPressed(-1));
    // 322 is the last code with a slot and the only one still held, so once it is released nothing
    // may be pressed. Anything left by the refused codes would show here.
    keyboard.handleButtonEvent(release(322));
    EXPECT_FALSE(keyboard.anyKeyPressed());
    // A shifted character maps to the plain code of its key: on a US keyboard the question mark
    // shares the slash key.
    EXPECT_EQ(DevKeyboard::scanCodeOfChar('?'), 53);
    EXPECT_EQ(DevKeyboard::scanCodeOfChar('q'), DevKey::KEY_Q);
}

TEST_F(Devices, MouseButtonsPositionAndWheel)
{
    DevMouse& mouse = DevMouse::instance();
    // Code 256 is the left button. A double click has to count as a press, otherwise the second
    // click of a pair would be lost.
    mouse.handleButtonEvent(DevButtonEvent(256, DevButtonEvent::DOUBLE_CLICK, false, false, false, false, 1.0, 40, 50, 1));
    EXPECT_TRUE(mouse.leftButtonPressed());
    EXPECT_EQ(mouse.position(), (DevMouse::Position{40, 50}));
    EXPECT_EQ(mouse.leftButtonDelta(), DevMouse::NEWLY_PRESSED);
    mouse.handleButtonEvent(DevButtonEvent(256, DevButtonEvent::RELEASE, true, false, false, false, 1.0, 40, 50, 1));
    EXPECT_FALSE(mouse.leftButtonPressed());
    EXPECT_EQ(mouse.leftButtonDelta(), DevMouse::NEWLY_RELEASED);

    mouse.setPositionFromWindow(100, 120);
    // A position set by the program also moves the reference point, so the jump from (100, 120) to
    // (10, 20) yields no delta. The window move to (15, 22) is then measured from (10, 20) and
    // gives (5, 2).
    mouse.setPosition(10, 20);
    EXPECT_EQ(mouse.positionDelta(), (DevMouse::Position{0, 0}));
    mouse.setPositionFromWindow(15, 22);
    EXPECT_EQ(mouse.positionDelta(), (DevMouse::Position{5, 2}));

    mouse.setWheel(-240);
    // Taking the wheel delta resets it, so a movement is counted once.
    EXPECT_EQ(mouse.takeWheelDelta(), -240);
    EXPECT_EQ(mouse.takeWheelDelta(), 0);

    // Hiding is counted: after two calls to hide, a single show leaves the cursor hidden and the
    // second brings it back.
    mouse.hideCursor();
    mouse.hideCursor();
    mouse.showCursor();
    EXPECT_TRUE(mouse.cursorHidden());
    mouse.showCursor();
    EXPECT_FALSE(mouse.cursorHidden());
    DevEventQueue::instance().clear();
}

TEST_F(Devices, ARecordedRunPlaysBackItsAnswersAndEvents)
{
    const std::string file = (testsupport::workDir() / "run.rec").string();
    RecRecorder& recorder = RecRecorder::instance();
    // The first argument names the file to play and the second the file to record. Both empty, as
    // at the end, means neither.
    recorder.configure("", file);
    ASSERT_EQ(recorder.state(), RecRecorder::RECORDING);
    DevKeyboard& keyboard = DevKeyboard::instance();
    std::vector<bool> answers;
    keyboard.handleButtonEvent(press(DevKey::LEFT_SHIFT));
    answers.push_back(keyboard.shiftPressed());
    keyboard.handleButtonEvent(release(DevKey::LEFT_SHIFT));
    answers.push_back(keyboard.shiftPressed());
    keyboard.handleButtonEvent(press(DevKey::RIGHT_SHIFT));
    answers.push_back(keyboard.shiftPressed());
    // Drops the Shift events queued above, so that the Z is the one event popped while recording.
    DevEventQueue::instance().clear();
    DevEventQueue::instance().push(press(DevKey::KEY_Z));
    ASSERT_FALSE(DevEventQueue::instance().isEmpty());
    const DevButtonEvent recorded = DevEventQueue::instance().pop();
    // The file is read back next, so everything recorded has to be written out first.
    recorder.flush();

    // With live state emptied, a true answer or a queued event can come only from the recording.
    // The queries below repeat those of the recording half in the same order; a query added to one
    // half needs its partner in the other.
    keyboard.clear();
    DevEventQueue::instance().clear();
    recorder.configure(file, "");
    ASSERT_EQ(recorder.state(), RecRecorder::PLAYING);
    EXPECT_EQ(keyboard.shiftPressed(), answers[0]);
    EXPECT_EQ(keyboard.shiftPressed(), answers[1]);
    EXPECT_EQ(keyboard.shiftPressed(), answers[2]);
    EXPECT_FALSE(DevEventQueue::instance().isEmpty()) << "the live queue is empty; the recording is not";
    const DevButtonEvent played = DevEventQueue::instance().pop();
    EXPECT_EQ(played.scanCode(), DevKey::KEY_Z);
    EXPECT_TRUE(played.sameAs(recorded));
    EXPECT_EQ(played.time(), recorded.time());
    // The recorder is shared too; without this, later tests would get played answers instead of
    // live ones.
    recorder.configure("", "");
    // Checks the recorded values themselves, since the comparisons above would also hold if both
    // halves were wrong in the same way. The last one shows that the right Shift counts as well.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
}

TEST_F(Devices, WindowInputBecomesTheEventsOfTheDevices)
{
    // Has to outlive the window reference taken from it, and SDL runs only while it exists.
    const devtest::HiddenWindow hidden;
    ASSERT_TRUE(hidden.made()) << hidden.reason();
    const platform::window::Window& window = hidden.window();
    auto pushKey = [&](SDL_Scancode scancode, bool down) { devtest::pushKey(window, scancode, down); };
    auto deliver = devtest::deliverWindowInput;
    DevEventQueue& queue = DevEventQueue::instance();
    auto popAll = [&queue] {
        std::vector<std::pair<std::int32_t, int>> seen; // code (or character), repeat
        while (!queue.isEmpty())
        {
            const DevButtonEvent e = queue.pop();
            // Characters are stored negated so that one list can show keys and characters in their
            // queued order: a carriage return becomes -13.
            seen.emplace_back(e.hasCharacter() ? -e.character() : e.scanCode(), e.repeatCount());
        }
        return seen;
    };

    // Two presses of Left fold into one queued event with repeat count 2, popped as two.
    pushKey(SDL_SCANCODE_LEFT, true);
    pushKey(SDL_SCANCODE_LEFT, true);
    deliver();
    ASSERT_EQ(queue.length(), 1u);
    std::ostringstream contents;
    queue.printContents(contents);
    EXPECT_NE(contents.str().find(" rpt=2 LEFT_ARROW"), std::string::npos) << contents.str();
    // The arrow arrives as scan code 75 with the extended flag, and 75 + 128 gives 203.
    EXPECT_EQ(popAll(), (std::vector<std::pair<std::int32_t, int>>{{203, 1}, {203, 1}}));

    // The pad's Enter types a carriage return after each press, so its presses do not fold.
    pushKey(SDL_SCANCODE_KP_ENTER, true);
    pushKey(SDL_SCANCODE_KP_ENTER, true);
    pushKey(SDL_SCANCODE_RCTRL, true);
    deliver();
    EXPECT_EQ(queue.length(), 5u);
    EXPECT_EQ(popAll(), (std::vector<std::pair<std::int32_t, int>>{{156, 1}, {-'\r', 1}, {156, 1}, {-'\r', 1}, {29, 1}}));
    EXPECT_EQ(devKeyCodeFromName("enter_pad"), 156);
    // Key state is separate from the queue: the events are popped, but no key-up was sent, so the
    // keys still read as held.
    EXPECT_TRUE(DevKeyboard::instance().keyPressed(DevKey::LEFT_ARROW));
    EXPECT_TRUE(DevKeyboard::instance().keyPressed(DevKey::LEFT_CONTROL)) << "the right Ctrl keeps code 29";
}

TEST(DeviceClock, ReadingsNeverGoBackAndMessageTimesAreSeconds)
{
    DevTime& clock = DevTime::instance();
    double previous = clock.time();
    for (int i = 0; i < 1000; ++i)
    {
        const double now = clock.time();
        // Equal readings are allowed, since a source that counts whole milliseconds repeats itself
        // in a loop this tight.
        ASSERT_GE(now, previous);
        previous = now;
    }
    DevW95Time::setMessageTimeMs(12345);
    EXPECT_DOUBLE_EQ(DevW95Time::messageTime(), 12.345);
    // An event stamped now has an age near zero: events and the clock share one time base.
    const DevButtonEvent event(DevKey::KEY_A, DevButtonEvent::PRESS, false, false, false, false,
                               platform::window::monotonicSeconds(), 0, 0, 1);
    // The wide bound tolerates a slow machine, yet a stamp from another time base, such as seconds
    // since 1970, would miss it by far.
    EXPECT_LT(std::abs(event.age()), 1.0);
}

// Child of the next test: reports the clock's tick with the switch the parent set.
TEST(DeviceClockChild, ReportsTheTick)
{
    const char* expected = std::getenv("VL2_EXPECTED_TICK");
    // In an ordinary run of the whole suite nobody has set the variable, so there is nothing to
    // compare with.
    if (!expected)
        GTEST_SKIP() << "started by TimerTypeChoosesTheSource";
    // The cast holds because DevTime::instance returns a DevW95Time, and timeScale exists only in
    // that class.
    const auto& clock = static_cast<DevW95Time&>(DevTime::instance());
    EXPECT_DOUBLE_EQ(clock.timeScale(), std::atof(expected));
}

TEST(DeviceClock, TimerTypeChoosesTheSource)
{
    // 2 and 5 both stand for "anything but 0 or 1", which selects the millisecond timer.
    for (auto [type, tick] : {std::pair{2, "0.001"}, std::pair{5, "0.001"}, std::pair{1, "1e-9"}})
    {
        // Must be written before the child starts, because the clock reads the setting once, when
        // it is first used. This process may have built its clock already, hence a new process for
        // each value.
        ASSERT_TRUE(platform::registry::setDword(platform::registry::Hive::currentUser,
                                                 "Software\\Skarnel Ltd.\\Environment\\Device", "TimerType",
                                                 static_cast<std::uint32_t>(type)));
        // A named string, because argv needs a writable pointer that stays valid until the spawn
        // has returned.
        std::string filter = "--gtest_filter=DeviceClockChild.ReportsTheTick";
        char* argv[] = {const_cast<char*>("devices_child"), filter.data(), nullptr};
        // The child gets a copy of the environment at the spawn, so the variable is set just
        // before it and can be removed right after.
        setenv("VL2_EXPECTED_TICK", tick, 1);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
        unsetenv("VL2_EXPECTED_TICK");
        int status = 0;
        // Waiting inside the loop also keeps the next round from changing the setting while this
        // child is still reading it.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "TimerType " << type;
    }
}
