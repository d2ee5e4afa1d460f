/*
 * Turns translated key and pointer events into presses, releases and clicks. Both event hooks go
 * through runCommand, which picks press or release for one means, and each means has its own flag
 * in GuiButtonImpl. The flags are combined, so the pressed hook runs when the first hold begins
 * and the released hook when the last one ends. While a hold lasts, update compares the timer with
 * the deadline that press has set and clicks again.
 */
#include "gui/button.hpp"

#include "gui/optionalsound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include "devices/keyevent.hpp"
#include "simulation/timesources.hpp"
#include "system/helpers.hpp"

#include <ostream>

namespace
{
// Looked up once and kept; none reads as "not translated".
const GuiTranslator* buttonTranslator()
{
    static const GuiTranslator* const pTranslator = GuiTranslatorManager::instance().translator("GuiButton");
    return pTranslator;
}

constexpr std::int32_t KEY_DOWN = 1;
constexpr std::int32_t BUTTON_DOWN = 4;
} // namespace

class GuiButtonImpl
{
public:
    explicit GuiButtonImpl(const DevTime& clock) : timer(&clock)
    {
        int delayIndex = 0;
        int speed = 0;
        // Without the user's settings the member defaults stand: a first delay of 0.5 and an
        // interval of 0.2.
        if (!sysKeyboardRepeat(&delayIndex, &speed))
            return;
        static constexpr double delays[] = {0.25, 0.5, 0.75, 1.0};
        firstDelay = delayIndex >= 0 && delayIndex <= 3 ? delays[delayIndex] : 0.5;
        // A higher speed shortens the interval linearly: speed 0 gives 0.4, speed 31 about 0.033.
        interval = 0.4 - 0.011828 * speed;
    }

    double elapsed() const { return timer.time() - timer.startTime(); }
    // Returns a reference, so that press and release can change the flag of their own means.
    bool& pressedBy(bool byKey) { return byKey ? pressedByKey : pressedByPointer; }

    GuiOptionalSound clickSound;
    bool pressedByPointer = false;
    bool pressedByKey = false;
    bool executeOnPress = false;
    bool repeatOnHold = false;
    PhysTimer timer;
    double firstDelay = 0.5;
    double interval = 0.2;
    // Measured on the scale of elapsed, not as a clock time.
    double nextRepeat = 0.0;
    DevButtonEvent::Action pressAction = DevButtonEvent::RELEASE;
};

GuiButton::GuiButton(GuiCommandGroup* pGroup) : GuiButton(pGroup, physRealTimeSource()) {}

GuiButton::GuiButton(GuiKeyHandlerNavigator* pNavigator) : GuiButton(pNavigator, physRealTimeSource()) {}

GuiButton::GuiButton(GuiCompoundKeyHandler* pParent) : GuiButton(pParent, physRealTimeSource()) {}

GuiButton::GuiButton(GuiCommandGroup* pGroup, const DevTime& clock)
    : GuiCursorTarget(pGroup), pImpl_(std::make_unique<GuiButtonImpl>(clock))
{
}

GuiButton::GuiButton(GuiKeyHandlerNavigator* pNavigator, const DevTime& clock)
    : GuiCursorTarget(pNavigator), pImpl_(std::make_unique<GuiButtonImpl>(clock))
{
}

GuiButton::GuiButton(GuiCompoundKeyHandler* pParent, const DevTime& clock)
    : GuiCursorTarget(pParent), pImpl_(std::make_unique<GuiButtonImpl>(clock))
{
}

GuiButton::~GuiButton() = default;

bool GuiButton::isPressed() const
{
    return pImpl_->pressedByPointer || pImpl_->pressedByKey;
}

void GuiButton::setExecuteOnPress(bool executeOnPress)
{
    pImpl_->executeOnPress = executeOnPress;
}

bool GuiButton::isExecuteOnPress() const
{
    return pImpl_->executeOnPress;
}

void GuiButton::setRepeatOnHold(bool repeatOnHold)
{
    pImpl_->repeatOnHold = repeatOnHold;
}

bool GuiButton::isRepeatOnHold() const
{
    return pImpl_->repeatOnHold;
}

void GuiButton::setClickSound(std::string_view sound)
{
    pImpl_->clickSound.set(sound);
}

DevButtonEvent::Action GuiButton::pressAction() const
{
    return pImpl_->pressAction;
}

void GuiButton::update()
{
    GuiButtonImpl& impl = *pImpl_;
    if (!impl.repeatOnHold || !isPressed() || isDisabled())
        return;
    const double elapsed = impl.elapsed();
    // The next deadline counts from this frame, not from the missed one, so a slow frame costs
    // repeats instead of causing a burst. With delay 0.5 and interval 0.2, a press at 10.0 sets
    // 10.5; a frame at 10.53 clicks and sets 10.73.
    if (elapsed < impl.nextRepeat)
        return;
    // Set before the action, which may delete the button.
    impl.nextRepeat = elapsed + impl.interval;
    clicked();
}

void GuiButton::gainedFocus()
{
    buttonGainedFocus();
}

void GuiButton::lostFocus()
{
    // Ends the key's hold only; if the pointer still holds the button, it stays pressed and the
    // released hook does not run.
    release(Means::KEY, false);
    buttonLostFocus();
}

void GuiButton::cursorEntered()
{
    buttonCursorEntered();
}

void GuiButton::cursorLeft()
{
    release(Means::POINTER, false);
    buttonCursorLeft();
}

bool GuiButton::doProcessKeyEvent(const DevKeyEvent& event)
{
    // Only an event without a command reaches the unhandled hook; a swallowed one counts as taken
    // and stops here.
    const std::optional<bool> taken = runCommand(event, Means::KEY);
    return taken ? *taken : unhandledButtonKeyEvent(event);
}

bool GuiButton::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    const std::optional<bool> taken = runCommand(event, Means::POINTER);
    return taken ? *taken : unhandledButtonCursorKeyEvent(event);
}

// Subtracting the first command of the means' triple maps both triples to 0-2. Command 5 by
// pointer gives 1, a release; by key it gives 4 and ends in the default, which answers false
// rather than none, so the unhandled hook is not asked either.
std::optional<bool> GuiButton::runCommand(const DevKeyEvent& event, Means means)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = buttonTranslator();
    if (!pTranslator || !pTranslator->translate(event, &command))
        return std::nullopt;
    // Down, up and swallowed follow each other: 1-3 by key, 4-6 by pointer.
    switch (command - (means == Means::KEY ? KEY_DOWN : BUTTON_DOWN))
    {
    case 0:
        press(means, event.action());
        return true;
    case 1:
        // A button that executes on press has already clicked by now, so its release must not
        // click again.
        release(means, !pImpl_->executeOnPress);
        return true;
    case 2:
        return true;
    default:
        return false;
    }
}

void GuiButton::press(Means means, DevButtonEvent::Action action)
{
    GuiButtonImpl& impl = *pImpl_;
    // Stored ahead of the early returns, so a repeated down command, or one by the second means,
    // updates it too.
    impl.pressAction = action;
    bool& pressedHere = impl.pressedBy(means == Means::KEY);
    // Further down commands during a hold end here and leave the repeat deadline alone.
    if (pressedHere)
        return;
    // Must be read before the own flag is set, after which isPressed is true in any case.
    const bool pressedElsewhere = isPressed();
    pressedHere = true;
    if (pressedElsewhere)
        return;
    if (!hasFocus())
        gainFocus();
    impl.nextRepeat = impl.elapsed() + impl.firstDelay;
    // Read before the hooks, which may delete the button.
    const GuiOptionalSound sound = impl.clickSound;
    const bool clickNow = impl.executeOnPress;
    pressed();
    if (!clickNow)
        return;
    sound.play();
    clicked();
}

void GuiButton::release(Means means, bool click)
{
    GuiButtonImpl& impl = *pImpl_;
    bool& pressedHere = impl.pressedBy(means == Means::KEY);
    // An up command without a hold does nothing: after the pointer has left with the button down,
    // letting go makes no click.
    if (!pressedHere)
        return;
    pressedHere = false;
    // The other means still holds the button, so the click is left to its release.
    if (isPressed())
        return;
    const GuiOptionalSound sound = impl.clickSound;
    released();
    if (!click)
        return;
    sound.play();
    clicked();
}

std::ostream& operator<<(std::ostream& out, const GuiButton& button)
{
    const GuiButtonImpl& impl = *button.pImpl_;
    return out << static_cast<const GuiKeyHandler&>(button) << (impl.pressedByKey ? " pressed by key" : "")
               << (impl.pressedByPointer ? " pressed by pointer" : "")
               << (impl.executeOnPress ? " executes on press" : "") << (impl.repeatOnHold ? " repeats" : "")
               << " delay " << impl.firstDelay << " interval " << impl.interval;
}
