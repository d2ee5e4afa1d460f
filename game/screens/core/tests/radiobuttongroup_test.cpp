// The radio button group of the game GUI told of its selection as a player clicks its buttons:
// once for each change, after the new selection is in place, in the order its listeners came; a
// deleted selected button, and a listener that leaves while it is told.

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/radiobuttongroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "gui/radiobutton.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
using Log = std::vector<std::string>;

// Writes its name and the group's selection when told; may leave the group while it is told.
class Listener : public VLGuiWidgetListener
{
public:
    Listener(std::string name, Log& log, const std::map<GuiRadioButton*, std::string>& names)
        : name_(std::move(name)), log_(log), names_(names)
    {
    }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override
    {
        auto* pGroup = dynamic_cast<VLGuiRadioButtonGroup*>(pWidget);
        ASSERT_NE(pGroup, nullptr);
        const auto found = pGroup->hasSelected() ? names_.find(pGroup->selected()) : names_.end();
        log_.push_back(name_ + ":" + (found == names_.end() ? std::string("none") : found->second));
        if (leaves)
            pGroup->removeListener(this);
    }

    bool leaves = false;

private:
    std::string name_;
    Log& log_;
    const std::map<GuiRadioButton*, std::string>& names_;
};

// A left click at the window position, after the pointer has rested there for the hover.
void clickAt(ScreenApp& app, int x, int y)
{
    app.moveMouse(x, y);
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frame();
}
} // namespace

TEST(VLGuiRadioButtonGroup, TellsItsListenersOnceAChangeIsInPlaceAndWhenItsSelectionIsDeleted)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
        VLGuiDialogScaffold scaffold(widgets, true);
        VLGuiRadioButtonGroup group(scaffold, 0);
        EXPECT_FALSE(group.allowsDeselect());

        // Three knobs at screen x 200, 320 and 440, row 240, each picking its button.
        std::map<GuiRadioButton*, std::string> names;
        std::map<std::string, GuiRadioButton*> buttons;
        std::map<std::string, GuiW4dCursorTarget*> records;
        const std::pair<const char*, float> places[] = {{"A", 200}, {"B", 320}, {"C", 440}};
        for (const auto& [name, x] : places)
        {
            auto* pArt = new VLGuiDialogArt("compound_knob", MexTransform2d(MexPoint2d(x, 240)), 4,
                                            MexVec3(1, 1, 1), scaffold.root());
            auto* pButton = new GuiRadioButton(&scaffold.commandGroup(), &group);
            auto* pRecord = new GuiW4dCursorTarget(scaffold.commandGroup(), pButton, false);
            pRecord->addEntity(pArt);
            names[pButton] = name;
            buttons[name] = pButton;
            records[name] = pRecord;
        }
        Log log;
        Listener first("first", log, names), second("second", log, names);
        group.addListener(&first);
        group.addListener(&second);

        clickAt(app, 200, 240);
        screentest::picture("radio_group_a_selected");
        EXPECT_EQ(log, (Log{"first:A", "second:A"}));
        log.clear();
        clickAt(app, 320, 240);
        EXPECT_EQ(log, (Log{"first:B", "second:B"})) << "once, with B in place";
        EXPECT_FALSE(buttons["A"]->isSelected());
        log.clear();
        clickAt(app, 320, 240);
        EXPECT_EQ(log, Log{}) << "B again changes nothing";

        // The first leaves while it is told: the second is still told, and later only it.
        first.leaves = true;
        clickAt(app, 440, 240);
        EXPECT_EQ(log, (Log{"first:C", "second:C"}));
        log.clear();
        clickAt(app, 320, 240);
        EXPECT_EQ(log, Log{"second:B"});
        log.clear();

        delete records["B"];
        delete buttons["B"];
        EXPECT_EQ(log, Log{"second:none"}) << "the selected button deleted";
        EXPECT_FALSE(group.hasSelected());
        group.removeListener(&second);
        for (const char* name : {"A", "C"})
        {
            delete records[name];
            delete buttons[name];
        }
    });
}
