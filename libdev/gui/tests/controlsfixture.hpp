#pragma once
// The controls tests' fixture: the input fixture with the demo's translator file "vl2.tra" in the
// working folder, buttons, radio buttons, text edits and a navigator that log their hooks, and SDL
// events pumped through the application in phases.

#include "inputfixture.hpp"

#include "gui/autotabnavigator.hpp"
#include "gui/button.hpp"
#include "gui/pushbutton.hpp"
#include "gui/radiobutton.hpp"
#include "gui/radiobuttongroup.hpp"
#include "gui/textedit.hpp"

#include <SDL.h>

#include <algorithm>

namespace guitest
{
using Strings = std::vector<std::string>;

inline Strings joined(Strings first, const Strings& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline bool contains(const Strings& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// The hooks every button logs: "pressed X", "released X", "clicked X", "focus X", "unfocus X".
template <typename Base>
class Logging : public Base
{
public:
    template <typename... Args>
    explicit Logging(std::string tag, Args&&... args) : Base(std::forward<Args>(args)...), tag(std::move(tag))
    {
    }
    ~Logging() override { gLog.push_back("delete " + tag); }

    std::string tag;
    std::function<void()> onClicked;

protected:
    void pressed() override { gLog.push_back("pressed " + tag); }
    void released() override { gLog.push_back("released " + tag); }
    void buttonGainedFocus() override { gLog.push_back("focus " + tag); }
    void buttonLostFocus() override { gLog.push_back("unfocus " + tag); }
    void clicked() override
    {
        gLog.push_back("clicked " + tag);
        if (const std::function<void()> action = onClicked)
            action(); // may delete this button
    }
};

using Button = Logging<GuiButton>;

class PushButton : public Logging<GuiPushButton>
{
public:
    using Logging::Logging;

protected:
    void becameDefault() override { gLog.push_back("default " + tag); }
    void stoppedBeingDefault() override { gLog.push_back("not default " + tag); }
};

class Radio : public Logging<GuiRadioButton>
{
public:
    using Logging::Logging;

protected:
    // Clicks go through the radio button's own action.
    void clicked() override
    {
        gLog.push_back("clicked " + tag);
        GuiRadioButton::clicked();
    }
    void radioSelected() override { gLog.push_back("selected " + tag); }
    void radioDeselected() override;
};

class RadioGroup : public GuiRadioButtonGroup
{
public:
    using GuiRadioButtonGroup::GuiRadioButtonGroup;

protected:
    void selectionCleared() override { gLog.push_back("selection cleared"); }
    void selectionChanged() override { gLog.push_back("selection changed"); }
};

// Logs "text <text>" on textChanged and "caret <n>" on caretMoved.
class Edit : public GuiTextEdit
{
public:
    Edit(GuiCommandGroup* pGroup, std::string tag) : GuiTextEdit(pGroup), tag(std::move(tag)) {}
    Edit(GuiKeyHandlerNavigator* pNavigator, std::string tag) : GuiTextEdit(pNavigator), tag(std::move(tag)) {}

    std::string tag;

protected:
    void textChanged() override { gLog.push_back("text " + std::string(text().view())); }
    void caretMoved() override { gLog.push_back("caret " + std::to_string(caretPosition())); }
    void gainedFocus() override { gLog.push_back("gained " + tag); }
    void lostFocus() override { gLog.push_back("lost " + tag); }
};

class Navigator : public GuiAutoTabNavigator
{
public:
    using GuiAutoTabNavigator::GuiAutoTabNavigator;

protected:
    bool unhandledNavigatorKeyEvent(const DevKeyEvent& event) override;
};

// A key or mouse-button event as the window layer makes it; a release has the previous position
// pressed.
void queueKeyEvent(int scanCode, bool down);

class ControlsTest : public InputTest
{
protected:
    void SetUp() override;

    // The SDL events each phase pushes are pumped by the application and dispatched by as many
    // frames as they take; then the next phase runs. The log of each phase, from its start to the
    // next one's.
    using Phase = std::function<void()>;
    std::vector<Strings> runPhases(const std::vector<Phase>& phases);

    void pushKey(SDL_Scancode scancode, bool down);
    void pushMotion(int x, int y);
    // At the pointer's last pushed position.
    void pushButton(bool down);
    void pushText(const char* pUtf8);

private:
    AfxWin95App* pApp_ = nullptr;
    int pointerX_ = 0;
    int pointerY_ = 0;
};
} // namespace guitest
