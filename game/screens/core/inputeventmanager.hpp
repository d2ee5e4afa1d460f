#pragma once
// VLGuiInputEventManager: the game's input event manager. The keys that no control took go first
// to the active camera motion control of a battle (the cameras stop following an actor unless the
// control's command was 2, 3, 8 or 9), then to the game-wide commands of the translator
// "GlobalCommands": 7 statistics on and off, 10 a screenshot, 57 the statistics level, 58 and 59
// the target frame rate doubled and halved; 8 and 37 are taken and do nothing. Global keys make
// no key sound; characters are never taken here. Built by the game GUI manager's start-up, it
// installs itself in the GuiManager, which owns it.

#include "gui/inputeventmanager.hpp"

#include <iosfwd>

class DevTime;
class GuiTranslator;

class VLGuiInputEventManager : public GuiInputEventManager
{
public:
    VLGuiInputEventManager();
    // Times tooltips on the given clock (tests).
    explicit VLGuiInputEventManager(const DevTime& clock);
    ~VLGuiInputEventManager() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiInputEventManager& manager);

protected:
    bool unhandledKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool unhandledCharEvent(const DevCharEvent& event, bool& playSound) override;
    // The dialog scaffolds' stack forgets a group it kept to give the input back to.
    void commandGroupDestroyed(const GuiCommandGroup* pGroup) override;

private:
    // Looked up at the first key that reaches the hook, kept for the run (null: none in the file).
    bool translatorLookedUp_ = false;
    GuiTranslator* pGlobalCommands_ = nullptr;
};
