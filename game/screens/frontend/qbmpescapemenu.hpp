#pragma once
// VLGuiQBMPEscapeMenu: the escape menu over a running network battle, on "QBMP_Escape_Menu". Load
// and Save are shown disabled; Return (exit 0), Quit after the question 10546 answered Yes (exit
// 1) and Options (exit 2) act. The session's chat ("Messages") comes back as the screen before
// left it; a closed chat line hands the focus to Return. Command 1 of "MenuShortcuts" only closes
// a focused chat line, else it returns to the battle. The battle decided while the menu is shown
// finishes it with exit 3.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiMultiplayerDataStore;
class VLGuiSessionChat;

class VLGuiQBMPEscapeMenu : public VLGuiMenuScreen, public VLGuiKeyListener, public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        RETURN = 0,
        QUIT = 1,
        OPTIONS = 2,
        BATTLE_DECIDED = 3
    };

    // The store is not owned.
    explicit VLGuiQBMPEscapeMenu(VLGuiMultiplayerDataStore& store);
    ~VLGuiQBMPEscapeMenu() override;

    string name() const override { return "VLGuiQBMPEscapeMenu"; }
    void update() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent&, bool&) override { return false; }

    VLGuiAnimatedPushButton& loadButton() const { return *pLoad_; }
    VLGuiAnimatedPushButton& saveButton() const { return *pSave_; }
    VLGuiAnimatedPushButton& returnButton() const { return *pReturn_; }
    VLGuiSessionChat& chat() const { return *pChat_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPEscapeMenu& menu);

protected:
    void popupAnswered(int result) override;

private:
    VLGuiAnimatedPushButton* pLoad_ = nullptr;
    VLGuiAnimatedPushButton* pSave_ = nullptr;
    VLGuiAnimatedPushButton* pReturn_ = nullptr;
    VLGuiAnimatedPushButton* pQuit_ = nullptr;
    VLGuiAnimatedPushButton* pOptions_ = nullptr;
    std::unique_ptr<VLGuiSessionChat> pChat_;
};
