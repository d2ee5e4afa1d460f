#pragma once
// GuiButton: the press-and-release control. A key presses it while it has the focus, a mouse button
// while the pointer is on it (commands 1-3 and 4-6 of the "GuiButton" translator: down, up,
// swallowed); it stays pressed while either holds it and performs its action, clicked, on the last
// release, or on the press when it executes on press. The pointer leaving or the focus going releases
// without a click. Held with repeat on, it clicks again, silently, after the user's keyboard repeat
// delay and then at the repeat interval, at most once a frame, while it is not disabled.
//
// The repeat timer reads a PhysTimer over the recorded real-time clock, so a recorded run replays it.
// Everything a press or release needs is read before its hooks run and nothing of the button is
// touched after clicked, so a button may delete itself (its dialog closing) in clicked.

#include "gui/cursortarget.hpp"
#include "gui/updateresponder.hpp"

#include "devices/buttonevent.hpp"

#include <iosfwd>
#include <optional>

class DevTime;
class GuiButtonImpl;

class GuiButton : public GuiCursorTarget, public GuiUpdateResponder
{
public:
    // Each registers as a key handler on its owner, as a cursor target and as an update responder,
    // and reads the keyboard repeat settings once; the repeat timer runs on the recorded real-time
    // clock, or on the given one.
    explicit GuiButton(GuiCommandGroup* pGroup);
    explicit GuiButton(GuiKeyHandlerNavigator* pNavigator);
    explicit GuiButton(GuiCompoundKeyHandler* pParent);
    GuiButton(GuiCommandGroup* pGroup, const DevTime& clock);
    GuiButton(GuiKeyHandlerNavigator* pNavigator, const DevTime& clock);
    GuiButton(GuiCompoundKeyHandler* pParent, const DevTime& clock);
    ~GuiButton() override;

    // Both of its parts' names.
    string name() const override { return "GuiButton"; }

    bool isPressed() const;
    void setExecuteOnPress(bool executeOnPress);
    bool isExecuteOnPress() const;
    void setRepeatOnHold(bool repeatOnHold);
    bool isRepeatOnHold() const;
    void setClickSound(std::string_view sound);
    // The action of the event that last pressed the button.
    DevButtonEvent::Action pressAction() const;

    // The repeat step, once a frame.
    void update() override;

    friend std::ostream& operator<<(std::ostream& out, const GuiButton& button);

protected:
    void doExecute() override { clicked(); }
    void gainedFocus() override;
    void lostFocus() override;
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;
    void cursorEntered() override;
    void cursorLeft() override;

    virtual void pressed() {}
    virtual void released() {}
    virtual void buttonCursorEntered() {}
    virtual void buttonCursorLeft() {}
    virtual void clicked() = 0;
    virtual bool unhandledButtonKeyEvent(const DevKeyEvent&) { return false; }
    virtual bool unhandledButtonCursorKeyEvent(const DevKeyEvent&) { return false; }
    virtual void buttonGainedFocus() {}
    virtual void buttonLostFocus() {}

private:
    enum class Means
    {
        KEY,
        POINTER
    };
    // Whether the command the "GuiButton" translator makes of the event was taken; none when it
    // makes none.
    std::optional<bool> runCommand(const DevKeyEvent& event, Means means);
    void press(Means means, DevButtonEvent::Action action);
    void release(Means means, bool click);

    std::unique_ptr<GuiButtonImpl> pImpl_;
};
