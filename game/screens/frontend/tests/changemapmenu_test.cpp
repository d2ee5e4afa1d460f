// The change map menu of a quick battle on this machine, on the demo's two skirmish maps, driven
// through the window: the cycle button from the last map to the first, the list, the map's
// picture and description, the preview texture groups, the option sliders, and the ways out
// (Select, Cancel, Escape). Pictures: change_map_last.png, change_map_first.png.

#include "game/screens/frontend/changemapmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/valueslider.hpp"

#include "gui/resourcestring.hpp"
#include "render/texmanager.hpp"
#include "render/textureset.hpp"
#include "render/texturesetmanager.hpp"
#include "system/metafile.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The dialog's layout in window positions (y down).
constexpr int cycleX = 440;
constexpr int cycleY = 480 - 340;
constexpr int firstEntryX = 60;
constexpr int cancelX = 240;
constexpr int selectX = 400;
constexpr int buttonsY = 480 - 24;
// The food slider's row and its upper nudge button beyond the slider's end at x 440.
constexpr int foodY = 480 - 136;
constexpr int foodNudgeX = 450;

const VLGuiScenarioData& map(std::size_t index)
{
    return VLGuiDataBase::instance().skirmishScenario(index);
}

bool isLocked(const string& group)
{
    const RenTextureSet* pSet = RenTexManager::instance().textureSetManager().set(group);
    return pSet && pSet->isLocked();
}

std::string buttonTextOf(std::size_t index)
{
    const string description = GuiResourceString(map(index).descriptionStringId()).text();
    return GuiResourceString(10171, description).text().c_str();
}

std::string captionOf(const VLGuiChangeMapMenu& menu)
{
    return menu.cycleButton().caption() ? std::string(menu.cycleButton().caption()->text().c_str()) : "";
}
} // namespace

TEST(VLGuiChangeMapMenu, CyclingAndTheListChooseTheMapAndItsPictureAndSelectHandsBackTheValues)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        ASSERT_EQ(VLGuiDataBase::instance().skirmishScenarioCount(), 3u);
        const string firstGroup = map(0).previewGroupName();
        const string lastGroup = map(2).previewGroupName();
        ASSERT_NE(firstGroup, lastGroup);

        VLGuiChangeMapMenu menu(VLGuiChangeMapMenu::SKIRMISH, 2, 4, 4, 1, 4);
        app.moveMouse(320, 240);
        app.frames(3);
        screentest::picture("change_map_last");
        EXPECT_EQ(menu.mapsList().size(), 3u);
        EXPECT_EQ(menu.mapsList().itemText(2), GuiResourceString(map(2).displayStringId()).text());
        ASSERT_TRUE(menu.mapsList().hasSelection());
        EXPECT_EQ(menu.mapsList().selectedIndex(), 2u);
        EXPECT_EQ(captionOf(menu), buttonTextOf(2));
        EXPECT_EQ(menu.previewKey(), "broadfield_places");
        EXPECT_EQ(menu.lockedPreviewGroup(), lastGroup);
        EXPECT_TRUE(isLocked(lastGroup));
        EXPECT_EQ(menu.slider(VLGuiChangeMapMenu::FOOD).value(), 4);
        EXPECT_FALSE(menu.slider(VLGuiChangeMapMenu::FOOD).showsValue());

        // The cycle button goes from the last map to the first; the first's group replaces the last's.
        app.click(cycleX, cycleY);
        app.frames(2);
        EXPECT_EQ(menu.mapIndex(), 0);
        EXPECT_EQ(menu.mapsList().selectedIndex(), 0u);
        EXPECT_EQ(captionOf(menu), buttonTextOf(0));
        EXPECT_EQ(menu.previewKey(), "greenvale_map");
        EXPECT_EQ(menu.lockedPreviewGroup(), firstGroup);
        EXPECT_TRUE(isLocked(firstGroup));
        EXPECT_FALSE(isLocked(lastGroup));

        // Choosing the map shown again leaves its group as it is: unlocked behind the screen's
        // back, it is not locked again.
        RenTexManager::instance().textureSetManager().setLocked(firstGroup, false);
        app.click(firstEntryX, 480 - 366);
        app.frames(2);
        EXPECT_EQ(menu.mapIndex(), 0);
        EXPECT_FALSE(isLocked(firstGroup)) << "neither unlocked nor locked again";
        RenTexManager::instance().textureSetManager().setLocked(firstGroup, true);

        // One nudge up of the food slider; Select hands back the map and the levels.
        app.click(foodNudgeX, foodY);
        app.frames(2);
        screentest::picture("change_map_first");
        EXPECT_EQ(menu.food(), 5);
        EXPECT_FALSE(menu.isFinished());
        app.click(selectX, buttonsY);
        app.frames(2);
        ASSERT_TRUE(menu.isFinished());
        EXPECT_EQ(menu.exitCode(), VLGuiChangeMapMenu::SELECT);
        EXPECT_EQ(menu.mapIndex(), 0);
        EXPECT_EQ(menu.placesOfPower(), 4);
        EXPECT_EQ(menu.food(), 5);
        EXPECT_EQ(menu.enchantedItems(), 1);
        EXPECT_EQ(menu.manaSprites(), 4);
    });
}

TEST(VLGuiChangeMapMenu, CancelAndEscapeLeaveWithOneAndAMapTheListLacksShowsAQuestionMark)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        {
            VLGuiChangeMapMenu menu(VLGuiChangeMapMenu::SKIRMISH, 0, 4, 4, 1, 4);
            app.frames(2);
            app.click(cancelX, buttonsY);
            app.frames(2);
            ASSERT_TRUE(menu.isFinished());
            EXPECT_EQ(menu.exitCode(), VLGuiChangeMapMenu::CANCEL);
        }
        {
            VLGuiChangeMapMenu menu(VLGuiChangeMapMenu::SKIRMISH, 3, 4, 4, 1, 4);
            app.frames(2);
            EXPECT_FALSE(menu.mapsList().hasSelection());
            EXPECT_EQ(captionOf(menu), "?");
            EXPECT_EQ(menu.previewKey(), "qb_map_button_blank") << "no picture";
            EXPECT_EQ(menu.lockedPreviewGroup(), "");
            app.click(cycleX, cycleY);
            app.frames(2);
            EXPECT_EQ(menu.mapIndex(), 1) << "from index 3 on to 4 modulo the three maps";
            app.tap(SDL_SCANCODE_ESCAPE);
            app.frames(2);
            ASSERT_TRUE(menu.isFinished());
            EXPECT_EQ(menu.exitCode(), VLGuiChangeMapMenu::CANCEL);
        }
        EXPECT_FALSE(isLocked(map(1).previewGroupName())) << "the screen unlocks its group when it goes";
    });
}

TEST(VLGuiChangeMapMenu, WithoutMapsTheCycleButtonDoesNothing)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        // A data base without skirmish maps, read from disk before the game's is first made.
        SysMetaFile::setUseMetaFile(false);
        testsupport::writeFile("data/db.dat", "skirmish\n{\n}\n");
        ASSERT_EQ(VLGuiDataBase::instance().skirmishScenarioCount(), 0u);
        VLGuiChangeMapMenu menu(VLGuiChangeMapMenu::SKIRMISH, 0, 4, 4, 1, 4);
        app.frames(2);
        EXPECT_EQ(captionOf(menu), "?");
        app.click(cycleX, cycleY);
        app.frames(2);
        EXPECT_EQ(menu.mapIndex(), 0);
        EXPECT_EQ(captionOf(menu), "?");
        app.click(selectX, buttonsY);
        app.frames(2);
        ASSERT_TRUE(menu.isFinished());
        EXPECT_EQ(menu.exitCode(), VLGuiChangeMapMenu::SELECT);
    });
}
