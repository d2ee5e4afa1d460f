// A compound control of two pieces driven by the pointer and the keyboard: the pointer on a piece
// focuses the control once, a click on a piece is taken exactly when the control takes it, and a
// key a piece gets through the focus it never takes itself.

#include "game/screens/core/compoundparttarget.hpp"
#include "game/screens/core/compoundwidget.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "devices/key.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
using Log = std::vector<std::string>;

// Logs its pieces' events and takes them when told to; hands the keys it gets through the focus
// on to a piece and logs the piece's answer.
class Spender : public VLGuiCompoundWidget
{
public:
    using VLGuiCompoundWidget::VLGuiCompoundWidget;

    bool processPartKeyEvent(VLGuiCompoundPartTarget* pTarget, const DevKeyEvent& event) override
    {
        log.push_back(std::string(pTarget == pKnob ? "knob " : "groove ") +
                      (event.action() == DevButtonEvent::PRESS ? "press " : "release ") +
                      std::to_string(event.scanCode()));
        return takesClicks;
    }

    int focusGained = 0;
    bool takesClicks = false;
    VLGuiCompoundPartTarget* pKnob = nullptr;
    Log log;

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override
    {
        if (pKnob && event.scanCode() == DevKey::KEY_A && event.action() == DevButtonEvent::PRESS)
            log.push_back(std::string("the knob took the key: ") + (processChildKeyEvent(event, pKnob) ? "yes" : "no"));
        return false;
    }
    void compoundGainedFocus() override { ++focusGained; }
};
} // namespace

TEST(VLGuiCompoundPartTarget, FocusesItsControlOnceAndPassesClicksToIt)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
        auto* pGroup = new widgettest::CountingGroup;
        VLGuiDialogScaffold scaffold(widgets, pGroup, true);
        // The groove about screen (470, 230), 160 wide; the knob over its left part at (430, 230).
        auto* pGroove = new VLGuiDialogArt(widgets.itemData("Compound_Groove"), scaffold.root());
        auto* pKnobArt = new VLGuiDialogArt(widgets.itemData("Compound_Knob"), scaffold.root());
        auto* pSpender = new Spender(&scaffold.navigator());
        auto* pKnob = new VLGuiCompoundPartTarget(pKnobArt, *pGroup, pSpender);
        auto* pGrooveTarget = new VLGuiCompoundPartTarget(pGroove, *pGroup, pSpender);
        pSpender->pKnob = pKnob;
        EXPECT_TRUE(pSpender->containsKeyHandler(pKnob) && pSpender->containsKeyHandler(pGrooveTarget));

        app.moveMouse(100, 100);
        app.frames(2);
        EXPECT_FALSE(pSpender->hasFocus());
        app.moveMouse(430, 230);
        app.frames(2);
        screentest::picture("compound_knob_hovered");
        EXPECT_TRUE(pKnob->isHovered());
        EXPECT_TRUE(pSpender->hasFocus());
        EXPECT_EQ(pSpender->focusGained, 1);
        // Off and onto the knob again, then onto the groove: the control keeps the focus.
        app.moveMouse(100, 100);
        app.frames(2);
        app.moveMouse(430, 230);
        app.frames(2);
        app.moveMouse(520, 230);
        app.frames(2);
        EXPECT_TRUE(pGrooveTarget->isHovered());
        EXPECT_EQ(pSpender->focusGained, 1) << "the focus is gained once";

        // Clicks on a piece: taken exactly when the control takes them.
        const int left = DevKey::LEFT_MOUSE;
        for (bool takes : {false, true})
        {
            SCOPED_TRACE(takes ? "the control takes them" : "the control leaves them");
            pSpender->takesClicks = takes;
            pSpender->log.clear();
            pGroup->unhandled = 0;
            app.mouseButton(SDL_BUTTON_LEFT, true);
            app.mouseButton(SDL_BUTTON_LEFT, false);
            app.frame();
            EXPECT_EQ(pSpender->log, (Log{"groove press " + std::to_string(left), "groove release " + std::to_string(left)}));
            EXPECT_EQ(pGroup->unhandled, takes ? 0 : 2);
        }

        // A key through the focus, the pointer on no piece: the knob does not take it.
        app.moveMouse(100, 100);
        app.frames(2);
        pSpender->log.clear();
        pGroup->unhandled = 0;
        app.tap(SDL_SCANCODE_A);
        app.frame();
        EXPECT_EQ(pSpender->log, Log{"the knob took the key: no"});
        EXPECT_EQ(pGroup->unhandled, 2) << "its press and release";
    });
}
