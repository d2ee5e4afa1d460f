// The labels of the option tabs, the quick battle set-up and the save and load menus read against
// what is drawn behind them: each text's contrast ratio in the picture at the window's size of
// 640 x 480 is at least 4.5 to 1. The captions of disabled sliders are left out: they are grey on
// purpose, as inactive controls.

#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/frontend/savegamemenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/labelcontrast.hpp"

#include "libdev/base/tests/recordingreporter.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <string>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
namespace ft = frontendtest;

namespace
{
constexpr Spot TAB_SOUND{50, 124}, TAB_MODELS{50, 140}, TAB_GAME{50, 156};
constexpr double LEAST_RATIO = 4.5;

// The screen's picture, then each of its labels checked; at least the given number of them.
void expectReadable(ScreenApp& app, const char* picture, std::size_t atLeast)
{
    app.moveMouse(630, 470);
    app.frames(3);
    screentest::picture(picture);
    const std::vector<screentest::LabelContrast> labels = screentest::labelContrasts(app);
    // The figures beside the picture.
    testsupport::writeFile(testsupport::testRoot() / (std::string(picture) + ".contrast.txt"),
                           screentest::describe(labels));
    std::size_t checked = 0;
    for (const screentest::LabelContrast& label : labels)
    {
        if (label.text.rfind("<colour:grey0.2>", 0) == 0)
            continue;
        ++checked;
        EXPECT_GE(label.ratio, LEAST_RATIO) << picture << ": " << screentest::describe({label});
    }
    EXPECT_GE(checked, atLeast) << picture << ":\n" << screentest::describe(labels);
}
} // namespace

TEST(LabelContrast, EveryLabelOfTheFourOptionTabsReadsAtFourAndAHalfToOne)
{
    screentest::runScreen([](ScreenApp& app) {
        // With a sound device, so that the volume sliders act and their texts are white.
        RecordingReporter reporter;
        VLGuiManager::instance().initSound(reporter);
        Flow flow(new VLGuiMainMenuContext(), app);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        app.frames(2);
        app.click(ft::OPTIONS.x, ft::OPTIONS.y);
        ASSERT_TRUE(flow.runUntil("VLGuiScreenOptionsMenuContext", 10));
        expectReadable(app, "options_screen_tab", 12);
        const struct
        {
            Spot tab;
            const char* context;
            const char* picture;
            std::size_t labels;
        } tabs[] = {{TAB_SOUND, "VLGuiSoundOptionsMenuContext", "options_sound_tab", 20},
                    {TAB_MODELS, "VLGuiModelOptionsMenuContext", "options_models_tab", 12},
                    {TAB_GAME, "VLGuiGameOptionsMenuContext", "options_game_tab", 20}};
        for (const auto& tab : tabs)
        {
            app.click(tab.tab.x, tab.tab.y);
            ASSERT_TRUE(flow.runUntil(tab.context, 10));
            expectReadable(app, tab.picture, tab.labels);
        }
    });
}

TEST(LabelContrast, EveryLabelOfTheQuickBattleSetUpAndTheSaveAndLoadMenusReadsAtFourAndAHalfToOne)
{
    screentest::runScreen([](ScreenApp& app) {
        {
            // As the quick battle menu opens it, without a record: items in character, so the
            // talismans, magic items and experience sliders are disabled.
            Flow flow(new VLGuiQBSPOptionsMenuContext(), app);
            expectReadable(app, "quick_battle_set_up", 22);
        }
        {
            // A record of random items: the captions of the magic items and talismans sliders too.
            VLGuiQBSPOptions record;
            record.magicItemsType_ = 1;
            record.save();
            Flow flow(new VLGuiQBSPOptionsMenuContext(), app);
            expectReadable(app, "quick_battle_set_up_random_items", 26);
        }
        VLGuiCampaign other;
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(other, "Before the siege"));
        auto* pCampaign = new VLGuiCampaign;
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(*pCampaign, "At the mill"));
        {
            Flow save(new VLGuiSaveGameMenuContext(false, pCampaign), app);
            expectReadable(app, "save_menu", 7);
        }
        {
            Flow load(new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU), app);
            expectReadable(app, "load_menu", 5);
        }
    });
}
