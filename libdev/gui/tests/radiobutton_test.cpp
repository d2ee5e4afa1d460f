// Radio buttons clicked through the device queue: selection, the two modes, and a selected button
// destroyed.

#include "controlsfixture.hpp"

#include "devices/key.hpp"

using guitest::ControlsTest;
using guitest::FixtureGroup;
using guitest::movePointer;
using guitest::queueKeyEvent;
using guitest::Radio;
using guitest::RadioGroup;
using guitest::Strings;

namespace
{
// A left click at (x, 10), dispatched in one frame.
void clickAt(int x)
{
    // The pointer is placed before the update that looks for the target under it. Press and
    // release wait in the queue together, so one update yields the whole pressed, released,
    // clicked sequence.
    movePointer(x, 10);
    queueKeyEvent(DevKey::LEFT_MOUSE, true);
    queueKeyEvent(DevKey::LEFT_MOUSE, false);
    GuiManager::instance().update();
}

// Both lie inside FixtureGroup's rectangles, 0 to 100 and 200 to 300, as does the y of 10.
constexpr int FIRST = 10;
constexpr int SECOND = 210;
} // namespace

TEST_F(ControlsTest, ClickingARadioButtonSelectsItAndDeselectsTheOther)
{
    FixtureGroup group("g");
    RadioGroup radios(&group, 0);
    Radio a("A", &group, &radios);
    // On the heap because the test destroys B while the radio group lives on.
    auto* pB = new Radio("B", &group, &radios);
    group.pFirst = &a;
    group.pSecond = pB;
    pManager->setActiveCommandGroup(&group);
    EXPECT_FALSE(radios.allowsDeselect());
    a.setSelected(true);
    EXPECT_EQ(takeLog(), (Strings{"activated g", "selected A", "selection changed"}));

    clickAt(SECOND);
    // A's deselected hook runs when B is already the group's selection, then come B's own hook and
    // the group's.
    EXPECT_EQ(takeLog(), (Strings{"focus B", "pressed B", "released B", "clicked B", "deselected A while B is selected",
                                  "selected B", "selection changed"}));
    EXPECT_TRUE(pB->isSelected());
    EXPECT_FALSE(a.isSelected());

    clickAt(SECOND);
    EXPECT_EQ(takeLog(), (Strings{"pressed B", "released B", "clicked B"})) << "mode 0 keeps the selection";
    pB->setSelected(true);
    EXPECT_TRUE(takeLog().empty()) << "selecting the selected button changes nothing";
    a.setSelected(false);
    EXPECT_EQ(takeLog(), Strings{"deselected A while B is selected"}) << "only the hook";
    EXPECT_EQ(radios.selected(), pB);

    // The group keeps a plain pointer and would go on offering the deleted button as a cursor
    // target.
    group.pSecond = nullptr;
    delete pB;
    // Destruction clears the group's selection without a deselected hook.
    EXPECT_EQ(takeLog(), (Strings{"delete B", "selection cleared"}));
    EXPECT_FALSE(radios.hasSelected());
}

TEST_F(ControlsTest, ARadioGroupOfMode1DeselectsOnAClickOfTheSelectedButton)
{
    FixtureGroup group("g");
    RadioGroup radios(&group, 1);
    Radio c("C", &group, &radios);
    group.pFirst = &c;
    pManager->setActiveCommandGroup(&group);
    EXPECT_TRUE(radios.allowsDeselect());
    clickAt(FIRST);
    takeLog();
    ASSERT_TRUE(c.isSelected());
    clickAt(FIRST);
    // With no successor the hook names no other button, and the group reports a cleared selection
    // instead of a changed one.
    EXPECT_EQ(takeLog(), (Strings{"pressed C", "released C", "clicked C", "deselected C", "selection cleared"}));
    EXPECT_FALSE(radios.hasSelected());
    EXPECT_TRUE(c.hasFocus());
}
