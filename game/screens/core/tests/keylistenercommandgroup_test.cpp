// The key listener command group on a dialog, driven through the window: its listeners hear, in
// the order added and once per entry, only what the drag handler, the focused handler, the hovered
// target and the shortcut declined; and its picking narrowed to one client data value.

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "devices/key.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
using Log = std::vector<std::string>;

const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

std::string describe(const DevKeyEvent& event)
{
    return "key " + std::to_string(event.scanCode()) + (event.action() == DevButtonEvent::PRESS ? " press" : " release");
}

// Logs what it hears into a shared log under its name; consumes once its count of declines is
// used up (never with -1).
class Listener : public VLGuiKeyListener
{
public:
    Listener(std::string name, Log& log, int declineCount) : declines(declineCount), name_(std::move(name)), log_(log) {}

    bool processKeyEvent(const DevKeyEvent& event, bool&) override { return hear(describe(event)); }
    bool processCharEvent(const DevCharEvent& event, bool&) override
    {
        return hear("char " + std::string(1, char(event.character())));
    }

    int declines;

private:
    bool hear(const std::string& what)
    {
        log_.push_back(name_ + ": " + what);
        if (declines < 0)
            return false;
        if (declines == 0)
            return true;
        --declines;
        return false;
    }

    std::string name_;
    Log& log_;
};

class Swallower : public GuiDragHandler
{
public:
    bool processKeyEvent(const DevKeyEvent&) override { return true; }
    bool processCharEvent(const DevCharEvent&) override { return true; }
    void cursorMoved(const GuiCursor&) override {}
};

// A handler with a shortcut, which takes nothing else.
class Shortcut : public GuiKeyHandler
{
public:
    using GuiKeyHandler::GuiKeyHandler;
    int executed = 0;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void doExecute() override { ++executed; }
};

// A target picked through an art's model.
class Target : public GuiCursorTarget
{
public:
    Target(GuiW4dCommandGroup& group, W4dEntity* pEntity) : GuiCursorTarget(&group), record_(group, this, false)
    {
        record_.addEntity(pEntity);
    }

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }

private:
    GuiW4dCursorTarget record_;
};

const std::string Q_PRESS = "key " + std::to_string(DevKey::KEY_Q) + " press";
const std::string Q_RELEASE = "key " + std::to_string(DevKey::KEY_Q) + " release";
} // namespace

TEST(VLGuiKeyListenerCommandGroup, ListenersHearWhatNothingElseTookInTheOrderAddedOncePerEntry)
{
    screentest::runScreen([](ScreenApp& app) {
        auto* pGroup = new VLGuiKeyListenerCommandGroup;
        VLGuiDialogScaffold scaffold(widgets(), pGroup, true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        Log log;
        Listener first("first", log, 0), second("second", log, 0), twice("twice", log, -1);
        app.moveMouse(600, 460);
        app.frames(2);

        // Both would consume: only the first added hears.
        pGroup->addListener(&first);
        pGroup->addListener(&second);
        app.tap(SDL_SCANCODE_Q);
        app.text("x");
        app.frame();
        EXPECT_EQ(log, (Log{"first: " + Q_PRESS, "first: " + Q_RELEASE, "first: char x"}));

        // Added twice ahead of them: it hears each event twice, then the first consumes it.
        pGroup->removeListener(&first);
        pGroup->removeListener(&second);
        pGroup->addListener(&twice);
        pGroup->addListener(&twice);
        pGroup->addListener(&first);
        pGroup->addListener(&second);
        log.clear();
        app.text("y");
        app.frame();
        EXPECT_EQ(log, (Log{"twice: char y", "twice: char y", "first: char y"}));
        // Its first entry consuming: once.
        twice.declines = 0;
        log.clear();
        app.text("z");
        app.frame();
        EXPECT_EQ(log, Log{"twice: char z"});
        // One entry removed: the other still hears.
        twice.declines = -1;
        pGroup->removeListener(&twice);
        log.clear();
        app.text("w");
        app.frame();
        EXPECT_EQ(log, (Log{"twice: char w", "first: char w"}));
        pGroup->removeListener(&twice);
        pGroup->removeListener(&second);

        // The drag handler takes everything first.
        Swallower drag;
        pGroup->setDragHandler(&drag);
        log.clear();
        app.tap(SDL_SCANCODE_Q);
        app.text("v");
        app.frame();
        EXPECT_EQ(log, Log{});
        pGroup->clearDragHandler();

        // The focused edit box takes the characters, the box under the pointer its click; the
        // listeners hear the keys and the button release that neither takes.
        auto* pBox = new VLGuiEditBox(widgets(), widgets().itemData("Edit_Box"), scaffold);
        app.moveMouse(320, 390);
        app.frames(2);
        ASSERT_TRUE(pBox->hasFocus());
        log.clear();
        app.text("ab");
        app.tap(SDL_SCANCODE_Q);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        EXPECT_EQ(pBox->text().c_str(), std::string("ab"));
        EXPECT_EQ(log, (Log{"first: " + Q_PRESS, "first: " + Q_RELEASE,
                            "first: key " + std::to_string(DevKey::LEFT_MOUSE) + " release"}));

        // The focused handler's shortcut comes before the listeners.
        auto* pShortcut = new Shortcut(&scaffold.navigator());
        pShortcut->setShortcutKey(DevKeyEvent(DevKey::KEY_Q, DevButtonEvent::PRESS, true));
        app.moveMouse(600, 460);
        app.frames(2);
        pShortcut->gainFocus();
        log.clear();
        app.tap(SDL_SCANCODE_Q);
        app.frame();
        EXPECT_EQ(pShortcut->executed, 1);
        EXPECT_EQ(log, Log{"first: " + Q_RELEASE});
        screentest::picture("key_listener_group");
        pGroup->removeListener(&first);
    });
}

TEST(VLGuiKeyListenerCommandGroup, RestrictedPickingFindsOnlyEntitiesOfThePickClientData)
{
    screentest::runScreen([](ScreenApp& app) {
        auto* pGroup = new VLGuiKeyListenerCommandGroup;
        VLGuiDialogScaffold scaffold(widgets(), pGroup, true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        // The groove from screen x 390 to 550 on row 230, the knob over it at 430.
        auto* pGroove = new VLGuiDialogArt(widgets().itemData("Compound_Groove"), scaffold.root());
        auto* pKnob = new VLGuiDialogArt(widgets().itemData("Compound_Knob"), scaffold.root());
        pGroove->clientData(7);
        auto* pGrooveTarget = new Target(*pGroup, pGroove);
        auto* pKnobTarget = new Target(*pGroup, pKnob);
        EXPECT_FALSE(pGroup->restrictsPicking());
        EXPECT_EQ(pGroup->pickClientData(), 0u);

        struct Case
        {
            const char* what;
            bool restrict;
            std::uint32_t clientData;
            bool grooveAt520;
            bool knobAt430;
            bool grooveAt430;
        };
        const Case cases[] = {
            {"unrestricted", false, 7, true, true, false},
            {"restricted to 0", true, 0, false, true, false},
            {"restricted to 7: the knob is passed through", true, 7, true, false, true},
            {"restricted to 3", true, 3, false, false, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            pGroup->setRestrictPicking(c.restrict);
            pGroup->setPickClientData(c.clientData);
            EXPECT_EQ(pGroup->restrictsPicking(), c.restrict);
            EXPECT_EQ(pGroup->pickClientData(), c.clientData);
            app.moveMouse(520, 230);
            app.frames(2);
            EXPECT_EQ(pGrooveTarget->isHovered(), c.grooveAt520);
            EXPECT_FALSE(pKnobTarget->isHovered());
            app.moveMouse(430, 230);
            app.frames(2);
            EXPECT_EQ(pKnobTarget->isHovered(), c.knobAt430);
            EXPECT_EQ(pGrooveTarget->isHovered(), c.grooveAt430);
        }
        screentest::picture("restricted_picking");
    });
}
