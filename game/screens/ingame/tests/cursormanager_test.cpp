// The battle cursor: modes shown as the device's hardware cursors or as models at the pointer,
// read back from the device's cursor and the frame; hardware cursors switched off in the registry;
// the definition files read once per process; modes added at run time.

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/cursormodesource.hpp"
#include "game/screens/ingame/tests/informationcollector.hpp"

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "containers/countedptr.hpp"
#include "devices/mouse.hpp"
#include "maths/point2d.hpp"
#include "render/cursorlist.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/mousecursor.hpp"
#include "render/scale.hpp"
#include "system/registry.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
namespace fs = std::filesystem;

// A cursor target as far as the cursor manager sees it: the mode it answers.
class Source : public VLGuiCursorModeSource
{
public:
    explicit Source(std::int32_t mode) : mode(mode) {}
    std::int32_t cursorMode() override { return mode; }
    std::int32_t mode;
};

using ingametest::InformationCollector;

const char* const noHardwareCursors = "Device does not support 32-bit textures - HW cursors not enabled\n";

const VLGuiDialogData& overlay()
{
    return VLGuiDialogDataRepository::instance().dialogData("Ingame_Gui_Overlay");
}

RenDevice& device()
{
    return *RenDevice::current();
}

// The hardware cursor as the window shows it after the last frame.
platform::gfx::CursorState shownCursor()
{
    return device().impl().d3dDevice()->impl().appliedCursor();
}

// The image holds a texel of the colour, opaque.
bool hasTexel(const platform::gfx::CursorState& cursor, std::uint32_t rgb)
{
    return std::find(cursor.image.begin(), cursor.image.end(), 0xFF000000u | rgb) != cursor.image.end();
}

// The colours the demo's cursor definitions and cursor models are drawn in.
constexpr std::uint32_t defaultArrow = 0xFFF0AA;
constexpr std::uint32_t attackBlade = 0xE63C28;
constexpr int guardDisc[3] = {34, 204, 238};
constexpr int attackBlades[3] = {221, 51, 34};
constexpr int invalidMoveBar[3] = {221, 34, 34};

bool isGuardDisc(std::uint32_t pixel)
{
    return rentest::near(pixel, guardDisc[0], guardDisc[1], guardDisc[2]);
}

// Updates the manager once a frame, as the battle does.
struct Battle
{
    explicit Battle(VLGuiCursorManager& manager) : responder([&manager] { manager.update(); }) {}
    screentest::FrameResponder responder;
};
} // namespace

TEST(VLGuiCursorManager, ShowsHardwareCursorsWhereTheModeHasOneAndItsModelAtThePointerOtherwise)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiScaffoldRoot root(overlay());
        InformationCollector information;
        VLGuiCursorManager manager(overlay(), root);
        Battle battle(manager);
        EXPECT_TRUE(information.texts.empty());
        ASSERT_EQ(device().cursors().size(), VLGuiCursorManager::hardwareCursorFileCount)
            << "every definition and its frames read";
        RenMouseCursor& hardware = *device().mouseCursor();
        EXPECT_TRUE(hardware.isEnabled());

        // Hidden at first: an update shows nothing.
        app.moveMouse(200, 150);
        app.frames(2);
        EXPECT_EQ(manager.currentMode(), -1);
        EXPECT_FALSE(shownCursor().visible);

        // No source: mode 0, the default hardware cursor.
        manager.show();
        app.frames(2);
        EXPECT_EQ(manager.currentMode(), DEFAULT_CURSOR);
        platform::gfx::CursorState shown = shownCursor();
        EXPECT_TRUE(shown.visible);
        EXPECT_TRUE(hasTexel(shown, defaultArrow)) << "cursor_default";
        EXPECT_EQ(shown.hotspotX, 0u);
        EXPECT_FALSE(DevMouse::instance().cursorHidden());
        const MexPoint2d pointer = manager.cursorPosition();

        // An attack target: cursor_attack.
        Source target(ATTACK_ACTOR);
        manager.setCursorModeSource(&target);
        app.frames(2);
        shown = shownCursor();
        EXPECT_TRUE(shown.visible);
        EXPECT_TRUE(hasTexel(shown, attackBlade)) << "cursor_attack";
        EXPECT_EQ(shown.hotspotX, 3u);
        EXPECT_EQ(shown.hotspotY, 2u);
        rentest::Frame frame = screentest::picture("cursor_attack_hardware");
        EXPECT_FALSE(isGuardDisc(frame.at(200, 150)));

        // A follow target has no hardware cursor: the hardware and system cursors hide and the
        // guard model stands at the pointer, following it.
        target.mode = GUARD_ACTOR;
        app.frames(2);
        EXPECT_FALSE(shownCursor().visible);
        EXPECT_GT(hardware.hideCount(), 0);
        EXPECT_TRUE(DevMouse::instance().cursorHidden());
        frame = screentest::picture("cursor_guard_model");
        EXPECT_TRUE(isGuardDisc(frame.at(200, 150))) << std::hex << frame.at(200, 150);
        app.moveMouse(400, 300);
        app.frames(2);
        frame = screentest::picture("cursor_guard_model_moved");
        EXPECT_TRUE(isGuardDisc(frame.at(400, 300)));
        EXPECT_FALSE(isGuardDisc(frame.at(200, 150)));
        EXPECT_NE(manager.cursorPosition(), pointer);

        // Back to the attack: the model goes, the hardware cursor shows again.
        target.mode = ATTACK_ACTOR;
        app.frames(2);
        frame = screentest::picture("cursor_attack_again");
        EXPECT_FALSE(isGuardDisc(frame.at(400, 300)));
        EXPECT_TRUE(shownCursor().visible);
        EXPECT_TRUE(hasTexel(shownCursor(), attackBlade));
        EXPECT_FALSE(DevMouse::instance().cursorHidden());

        // Clearing another source changes nothing; hide clears the current one and hides the
        // hardware cursor; show shows nothing until the next update, then mode 0.
        Source other(GUARD_ACTOR);
        manager.clearCursorModeSource(&other);
        EXPECT_EQ(manager.currentMode(), ATTACK_ACTOR);
        manager.hide();
        EXPECT_EQ(manager.currentMode(), -1);
        app.frame();
        EXPECT_FALSE(shownCursor().visible);
        manager.show();
        EXPECT_EQ(manager.currentMode(), -1);
        app.frames(2);
        EXPECT_EQ(manager.currentMode(), DEFAULT_CURSOR);
        EXPECT_TRUE(hasTexel(shownCursor(), defaultArrow));

        // A source whose mode has a model only, cleared while shown: the model goes at once.
        manager.setCursorModeSource(&other);
        app.frames(2);
        EXPECT_TRUE(isGuardDisc(screentest::picture("cursor_guard_before_clear").at(400, 300)));
        manager.clearCursorModeSource(&other);
        app.frames(2);
        EXPECT_EQ(manager.currentMode(), DEFAULT_CURSOR);
        EXPECT_FALSE(isGuardDisc(screentest::picture("cursor_guard_cleared").at(400, 300)));
    });
}

TEST(VLGuiCursorManager, WithHardwareCursorsSwitchedOffEachManagerReportsOnceAndShowsModels)
{
    if (testsupport::inTestChild())
    {
        // Before the device is made.
        SysRegistry& registry = SysRegistry::instance();
        registry.setCompanyName("Orvane");
        registry.setProductName("Velmora 2");
        registry.setIntegerValue("display", "do not use hw cursor", 1, SysRegistry::CURRENT_USER);
    }
    screentest::runScreen([](ScreenApp& app) {
        ASSERT_FALSE(device().hardwareCursorAvailable());
        VLGuiScaffoldRoot root(overlay());
        InformationCollector information;
        {
            VLGuiCursorManager manager(overlay(), root);
            Battle battle(manager);
            EXPECT_EQ(information.texts, std::vector<std::string>{noHardwareCursors});
            EXPECT_EQ(device().cursors().size(), 0u);
            manager.show();
            app.moveMouse(300, 200);
            app.frames(2);
            // The arrow's tip at the pointer, white inside its outline.
            const rentest::Frame frame = screentest::picture("cursor_default_model");
            EXPECT_TRUE(rentest::near(frame.at(304, 212), 255, 255, 255)) << std::hex << frame.at(304, 212);
            EXPECT_FALSE(shownCursor().visible);

            Source target(ATTACK_ACTOR);
            manager.setCursorModeSource(&target);
            app.frames(2);
            const rentest::Frame attack = screentest::picture("cursor_attack_model");
            EXPECT_GT(attack.count(284, 184, 316, 216,
                                   [](std::uint32_t p) {
                                       return rentest::near(p, attackBlades[0], attackBlades[1], attackBlades[2]);
                                   }),
                      40);
            EXPECT_FALSE(shownCursor().visible);
            manager.clearCursorModeSource(&target);
        }
        VLGuiCursorManager again(overlay(), root);
        EXPECT_EQ(information.texts, (std::vector<std::string>{noHardwareCursors, noHardwareCursors}))
            << "once for each manager";
    });
}

TEST(VLGuiCursorManager, TheSecondManagerReadsNoDefinitionAgainAndShowsModesWithoutOneAsModels)
{
    screentest::runScreen([](ScreenApp& app) {
        // The frame of cursor_no_move is missing while the first manager reads the definitions.
        const fs::path frameFile = "models/gui/cursors/cursor_no_move_0.tga";
        const fs::path kept = "cursor_no_move_0.tga.kept";
        fs::rename(frameFile, kept);
        VLGuiScaffoldRoot root(overlay());
        {
            const VLGuiCursorManager first(overlay(), root);
            EXPECT_EQ(device().cursors().size(), VLGuiCursorManager::hardwareCursorFileCount - 1);
            EXPECT_EQ(device().cursors().indexOf("cursor_no_move"), -1);
        }
        fs::rename(kept, frameFile);

        InformationCollector information;
        VLGuiCursorManager second(overlay(), root);
        Battle battle(second);
        EXPECT_EQ(device().cursors().size(), VLGuiCursorManager::hardwareCursorFileCount - 1) << "nothing read";
        EXPECT_TRUE(information.texts.empty());
        second.show();
        app.moveMouse(320, 240);
        app.frames(2);
        EXPECT_TRUE(shownCursor().visible) << "hardware cursors as the first manager left them";
        EXPECT_TRUE(hasTexel(shownCursor(), defaultArrow));

        // INVALID_MOVE's hardware cursor is not in the list: its model.
        Source pond(INVALID_MOVE);
        second.setCursorModeSource(&pond);
        app.frames(2);
        EXPECT_FALSE(shownCursor().visible);
        const rentest::Frame frame = screentest::picture("cursor_invalid_move_model");
        EXPECT_GT(frame.count(304, 224, 336, 256,
                              [](std::uint32_t p) {
                                  return rentest::near(p, invalidMoveBar[0], invalidMoveBar[1], invalidMoveBar[2]);
                              }),
                  40);
        second.clearCursorModeSource(&pond);
    });
}

TEST(VLGuiCursorManager, AddedModesTakeValuesFromTheLastOneGivenAndShowTheirModels)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiScaffoldRoot root(overlay());
        VLGuiCursorManager manager(overlay(), root);
        Battle battle(manager);
        CtlCountedPtr<W4dEntity> guard;
        W4dEntityRepository::instance().prototypeEntity(&guard, "guardactorcursor");
        ASSERT_TRUE(guard.isSet());

        RenScale doubled;
        doubled.x(2);
        doubled.y(2);
        doubled.z(2);
        doubled.recomputeFlags();
        EXPECT_EQ(manager.addCursor(*guard, doubled), 14u);
        EXPECT_EQ(manager.addCursor(*guard, RenScale()), 15u);
        manager.removeCursor(14);
        EXPECT_FALSE(manager.hasCursorMode(14));
        EXPECT_EQ(manager.addCursor(*guard, RenScale()), 16u) << "the search starts at the last value given";
        EXPECT_TRUE(manager.hasCursorMode(13));
        EXPECT_TRUE(manager.hasCursorMode(15));

        // An added mode is a model, never a hardware cursor; the doubled one covers twice the size.
        const std::uint32_t big = manager.addCursor(*guard, doubled);
        Source icon{std::int32_t(big)};
        manager.setCursorModeSource(&icon);
        manager.show();
        app.moveMouse(320, 240);
        app.frames(2);
        EXPECT_FALSE(shownCursor().visible);
        const rentest::Frame frame = screentest::picture("cursor_added_mode");
        EXPECT_TRUE(isGuardDisc(frame.at(320 + 20, 240))) << "a disc of radius 26";
        EXPECT_FALSE(isGuardDisc(frame.at(320 + 30, 240)));
        manager.clearCursorModeSource(&icon);
        manager.removeCursor(big);
        EXPECT_FALSE(manager.hasCursorMode(big));

        // The shown mode removed under its source: nothing of it stays, and the source's next
        // answer shows.
        const std::uint32_t shown = manager.addCursor(*guard, doubled);
        icon.mode = std::int32_t(shown);
        manager.setCursorModeSource(&icon);
        app.frames(2);
        ASSERT_EQ(manager.currentMode(), std::int32_t(shown));
        manager.removeCursor(shown);
        EXPECT_EQ(manager.currentMode(), -1);
        EXPECT_FALSE(manager.hasCursorMode(shown));
        icon.mode = DEFAULT_CURSOR;
        app.frames(2);
        EXPECT_EQ(manager.currentMode(), DEFAULT_CURSOR);
        EXPECT_FALSE(isGuardDisc(screentest::picture("cursor_removed_mode").at(320 + 20, 240)));
        manager.clearCursorModeSource(&icon);
    });
}
