// The realm map: the demo campaign's greenvale between battles, its tour over the newly revealed
// ridge and pass, the party sent to a clicked region, the buttons, the camera keys, and a copy of
// the campaign with a realm beyond the pass. Driven through the window's pump.

#include "game/screens/campaign/tests/portmanteauscreens.hpp"

#include "game/screens/campaign/realmmap.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/campaign/realmmapimpl.hpp"
#include "game/screens/campaign/realmmaplocator.hpp"
#include "game/screens/campaign/realmmapparty.hpp"
#include "game/screens/campaign/realmmapportallocator.hpp"
#include "game/screens/campaign/realmmapregionlocator.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/campaign/standanimationplayer.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/regionportal.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/cameras/motioncontrol.hpp"

#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/mobileactor.hpp"
#include "render/camera.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "system/metafile.hpp"
#include "utility/pooledstring.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// Dialog points (y up) of the map's buttons (tools/gui/realmmap.py) and of the escape menu's
// Return between battles (tools/gui/saves.py).
constexpr float OPTIONS_X = 570, OPTIONS_Y = 30;
constexpr float CHARACTER_X = 44, CHARACTER_Y = 40;
constexpr float PORTRAIT_X = 110, PORTRAIT_Y = 34;
constexpr float ESCAPE_RETURN_X = 260, ESCAPE_RETURN_Y = 332;

// Frames (at most the count) until the condition holds.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition, int maxFrames = 8000)
{
    for (int i = 0; i < maxFrames && !condition(); ++i)
        app.frame();
    return condition();
}

// The demo campaign, read from the packed archive.
VLGuiCampaign* demoCampaign()
{
    ingametest::readModels();
    return VLGuiCampaign::fromFile(SysPathName("data/campaign.dat"));
}

// A campaign of the text, written into the game root and read from disk.
VLGuiCampaign* campaignOfText(const std::string& text)
{
    ingametest::readModels();
    {
        std::ofstream file("data/campaigns/realm_test.dat");
        file << text;
    }
    SysMetaFile::setUseMetaFile(false);
    VLGuiCampaign* pCampaign = VLGuiCampaign::fromFile(SysPathName("data/campaigns/realm_test.dat"));
    SysMetaFile::setUseMetaFile(true);
    return pCampaign;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The demo campaign with frostmark, greenvale's landscape again, beyond the pass: its portal
// "gate" leads back; the party stands at the pass, shown already.
std::string campaignWithFrostmark()
{
    std::string text = testsupport::readFile("data/campaign.dat");
    text = replaced(text, "current_realm_portal_or_region meadow", "current_realm_portal_or_region pass");
    text = replaced(text, "visible false\n            about_to_become_visible true\n            destination_realm",
                    "visible true\n            destination_realm");
    const std::string frostmark = "    realm frostmark\n    {\n"
                                  "        display_string_id IDS_REALM_FROSTMARK\n"
                                  "        models_bin_file models/realms/greenvale_map.lod\n"
                                  "        planet_psf_file models/planets/greenvale_map/greenvale_map.psf\n"
                                  "        realm_portal gate\n        {\n            trigger_distance 3\n"
                                  "            visible true\n            destination_realm greenvale\n"
                                  "            destination_realm_portal pass\n        }\n    }\n}\n";
    const std::size_t end = text.rfind('}');
    return text.substr(0, end) + frostmark;
}

VLGuiRealmMapImpl& screenOf(const VLGuiRealmMapContext& context)
{
    return context.screen()->impl();
}

template <class Locator>
Locator& locatorNamed(const VLGuiRealmMapImpl& screen, const char* name)
{
    for (const auto& pLocator : screen.locators)
        if (pLocator->model().name().text() == name)
            if (auto* pFound = dynamic_cast<Locator*>(pLocator.get()))
                return *pFound;
    ADD_FAILURE() << "no locator " << name;
    return dynamic_cast<Locator&>(*screen.locators.front());
}

// The dialog point over the locator's model, raised from its ground point into its body.
MexPoint2d dialogPointOf(const VLGuiRealmMapImpl&, const VLGuiRealmMapLocator& locator, float raised = 1.0f)
{
    const MexPoint3d at = locator.position();
    MexPoint2d point;
    EXPECT_TRUE(locator.dialogPoint(MexPoint3d(at.x(), at.y(), at.z() + raised), &point));
    return point;
}

bool interactive(const VLGuiRealmMapImpl& screen)
{
    return screen.state == VLGuiRealmMapImpl::INTERACTIVE;
}

double worldTime()
{
    return W4dManager::instance().time();
}

float distance2d(const MexPoint3d& a, const MexPoint2d& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

TEST(VLGuiRealmMap, TheFirstMapToursTheNewlyRevealedRidgeAndPassBeforeItTakesInput)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        const std::size_t savesBefore = store.savedGames().size();
        auto pContext = std::make_unique<VLGuiRealmMapContext>(demoCampaign());
        VLGuiRealmMapImpl& screen = screenOf(*pContext);
        VLGuiCampaign& campaign = *pContext->campaign();
        const VLLogRealm& greenvale = campaign.realms()->realm("greenvale");

        // The automatic saves: a retry point and one named after the meadow's scenario.
        EXPECT_EQ(SimManager::instance().variable(VLGuiCampaign::wantsAutoSaveVariable())->value(), 0);
        EXPECT_TRUE(campaign.retryDescriptor().timePoint().isSet());
        ASSERT_EQ(store.savedGames().size(), savesBefore + 1);
        bool named = false;
        for (const auto& [timePoint, pDescriptor] : store.savedGames())
            named = named || std::string(pDescriptor->name().c_str()).find("(automatic save)") != std::string::npos;
        EXPECT_TRUE(named) << "a save titled by string 10552";

        // The landscape's camera.
        EXPECT_NEAR(screen.pCamera->yonClipDistance(), std::sqrt(30.0 * 30.0 + 30.0 * 30.0), 1e-4);
        EXPECT_NEAR(screen.cameraValue("dwell_time"), 1.0, 1e-9);
        EXPECT_NEAR(screen.cameraValue("linear_speed") * 3.141592653589793 / 180.0, 1.745, 1e-3);
        ASSERT_EQ(screen.locators.size(), 3u) << "meadow, ridge and pass, in placement order";
        EXPECT_EQ(screen.locators[0]->model().name().text(), "meadow");
        EXPECT_EQ(screen.state, VLGuiRealmMapImpl::STARTING);
        const auto& meadow = locatorNamed<VLGuiRealmMapRegionLocator>(screen, "meadow");
        ASSERT_EQ(meadow.markerCount(), 2u);
        const std::size_t south = meadow.markerPortal(0).name() == "gate_south" ? 0 : 1;
        EXPECT_EQ(meadow.markerPortal(south).name(), "gate_south");
        EXPECT_LT(distance2d(screen.pParty->leaderPosition(), meadow.markerZone(south).circle().centre()), 0.001f)
            << "the party starts at gate_south";

        app.frame();
        ASSERT_EQ(screen.state, VLGuiRealmMapImpl::TOURING);
        const double firstUpdate = worldTime();
        ASSERT_EQ(screen.tourTurns.size(), 3u) << "ridge, pass, and the turn back";
        EXPECT_NEAR(screen.tourTurns[0] - firstUpdate, 1.0, 0.05) << "the first turn waits the dwell time";
        EXPECT_GT(screen.tourTurns[1], screen.tourTurns[0] + 1.0) << "the second waits for the ridge's reveal";
        EXPECT_GT(screen.tourTurns[2], screen.tourTurns[1] + 1.0) << "the turn back waits for the pass's";
        EXPECT_GT(screen.phaseEndTime, screen.tourTurns[2]);
        EXPECT_TRUE(greenvale.region("ridge").isVisible()) << "revealed in the campaign data";
        EXPECT_TRUE(greenvale.realmPortal("pass").isVisible());

        ASSERT_TRUE(framesUntil(app, [&] { return worldTime() > screen.tourTurns[1] + 0.5; }));
        EXPECT_EQ(screen.pTitle->text(), "Greenvale");
        EXPECT_FALSE(screen.pScaffold->isCursorVisible());
        EXPECT_EQ(screen.pOptionsButton, nullptr) << "no buttons during the tour";
        screentest::picture("tour");

        ASSERT_TRUE(framesUntil(app, [&] { return interactive(screen); }));
        EXPECT_GE(worldTime(), screen.phaseEndTime);
        EXPECT_TRUE(screen.pScaffold->isCursorVisible());
        ASSERT_NE(screen.pOptionsButton, nullptr);
        app.moveMouse(320, 200);
        app.frames(3);
        screentest::picture("map");

        // Options: the escape menu between battles at once; its Return leads to a second map of
        // the campaign, which has nothing left to tour and nothing to save.
        const std::size_t saves = store.savedGames().size();
        pmscreentest::clickAt(app, OPTIONS_X, OPTIONS_Y);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->screen()->exitCode(), VLGuiRealmMap::OPTIONS);
        std::unique_ptr<GuiContext> pEscape(pContext->createNextContext());
        ASSERT_NE(pEscape, nullptr);
        EXPECT_EQ(pEscape->name(), "VLGuiCampaignEscapeMenuContext");
        pContext.reset();
        app.frames(2);
        pmscreentest::clickAt(app, ESCAPE_RETURN_X, ESCAPE_RETURN_Y);
        ASSERT_TRUE(framesUntil(app, [&] { return pEscape->isFinished(); }, 20));
        std::unique_ptr<GuiContext> pSecond(pEscape->createNextContext());
        ASSERT_NE(pSecond, nullptr);
        ASSERT_EQ(pSecond->name(), "VLGuiRealmMapContext");
        pEscape.reset();
        app.frame();
        EXPECT_TRUE(interactive(screenOf(static_cast<VLGuiRealmMapContext&>(*pSecond))));
        EXPECT_TRUE(screenOf(static_cast<VLGuiRealmMapContext&>(*pSecond)).tourTurns.empty());
        EXPECT_EQ(store.savedGames().size(), saves);
    });
}

namespace
{
// The map of the campaign once its tour is over.
bool untilInteractive(ScreenApp& app, const VLGuiRealmMapContext& context)
{
    return framesUntil(app, [&] { return interactive(screenOf(context)); });
}

// The pointer from the middle of the window onto the dialog point, resting there; the tooltip
// shown then, empty for none.
std::string restAt(ScreenApp& app, const VLGuiRealmMapImpl& screen, const MexPoint2d& point)
{
    GuiManager::instance().inputEventManager()->setToolTipDelay(0.0);
    app.moveMouse(320, 240);
    app.frames(2);
    app.moveMouse(pmtest::windowX(point.x()), pmtest::windowY(point.y()));
    app.frames(3);
    return pmscreentest::toolTipUnder(*screen.pScaffold->root().rootEntity());
}

// A box of the dialog plane (y up).
struct Area
{
    float left, bottom, right, top;
    bool contains(const MexPoint2d& p) const { return p.x() >= left && p.x() <= right && p.y() >= bottom && p.y() <= top; }
};

// The arrow keys held, as a player steers, until the locator's model stands in the area and the
// camera has come to rest; shorter presses as it comes close.
bool steerInto(ScreenApp& app, const VLGuiRealmMapImpl& screen, const VLGuiRealmMapLocator& locator, const Area& area)
{
    for (int step = 0; step < 400; ++step)
    {
        const MexPoint2d at = dialogPointOf(screen, locator);
        SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
        float off = 0.0f;
        if (at.y() > area.top)
            key = SDL_SCANCODE_UP, off = at.y() - area.top;
        else if (at.y() < area.bottom)
            key = SDL_SCANCODE_DOWN, off = area.bottom - at.y();
        else if (at.x() > area.right)
            key = SDL_SCANCODE_RIGHT, off = at.x() - area.right;
        else if (at.x() < area.left)
            key = SDL_SCANCODE_LEFT, off = area.left - at.x();
        else
        {
            app.frames(30);
            const MexPoint2d rest = dialogPointOf(screen, locator);
            if (at.x() == rest.x() && at.y() == rest.y())
                return true;
            continue;
        }
        app.key(key, true);
        app.frames(off > 60.0f ? 6 : 1);
        app.key(key, false);
        app.frames(4);
    }
    return false;
}

// The same until the model is well inside the window.
bool steerIntoView(ScreenApp& app, const VLGuiRealmMapImpl& screen, const VLGuiRealmMapLocator& locator)
{
    return steerInto(app, screen, locator, Area{100, 120, 540, 380});
}

// The box (y up) that the shown tooltip's board covers.
Area boardArea(const VLGuiRealmMapImpl& screen, const VLGuiToolTip& toolTip)
{
    const MexAlignedBox2d box = pmscreentest::boardBox(toolTip, screen.pScaffold->root());
    return Area{box.xMin(), box.yMin(), box.xMax(), box.yMax()};
}

std::string regionToolTip(std::uint32_t name, std::uint32_t description, std::uint32_t status)
{
    ctl_vector<string> arguments;
    for (std::uint32_t id : {name, description, status})
        arguments.push_back(GuiResourceString(id).text());
    return std::string(GuiResourceString(10213, arguments).text().view());
}
} // namespace

TEST(VLGuiRealmMap, AClickOnTheMeadowWhereTheLeaderStandsEntersItAfterTheFlight)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = std::make_unique<VLGuiRealmMapContext>(demoCampaign());
        VLGuiRealmMapImpl& screen = screenOf(*pContext);
        ASSERT_TRUE(untilInteractive(app, *pContext));
        auto& meadow = locatorNamed<VLGuiRealmMapRegionLocator>(screen, "meadow");
        auto& ridge = locatorNamed<VLGuiRealmMapRegionLocator>(screen, "ridge");
        EXPECT_TRUE(screen.pParty->standPlayer(0).isPlaying()) << "the leader stands";
        EXPECT_EQ(screen.pParty->memberCount(), 0u) << "the hero has no party";

        // The locked ridge, revealed by the tour: its tooltip, but no click. Where the tour leaves
        // the camera depends on the real clock: with the pointer away from the edges, which would
        // scroll the camera, the arrow keys bring the ridge into view below the title.
        EXPECT_EQ(ridge.stateVisual(), "hide") << "decided before the tour";
        EXPECT_TRUE(ridge.isDisabled());
        app.moveMouse(320, 240);
        ASSERT_TRUE(steerInto(app, screen, ridge, Area{100, 120, 560, 450}));
        EXPECT_EQ(restAt(app, screen, dialogPointOf(screen, ridge)), regionToolTip(1703, 1704, 10212));
        EXPECT_FALSE(ridge.isCursorOver()) << "a disabled target is not entered";
        screentest::picture("ridge_tooltip");
        pmscreentest::clickAt(app, dialogPointOf(screen, ridge).x(), dialogPointOf(screen, ridge).y());
        EXPECT_EQ(screen.pSelected, nullptr);
        EXPECT_TRUE(interactive(screen));

        // The meadow: the leader stands in gate_south's zone already, so arming enters it at the
        // next navigation update. The portrait brings the camera back to it.
        pmscreentest::clickAt(app, PORTRAIT_X, PORTRAIT_Y);
        EXPECT_EQ(restAt(app, screen, dialogPointOf(screen, meadow)), regionToolTip(1701, 1702, 10212));
        pmscreentest::clickAt(app, dialogPointOf(screen, meadow).x(), dialogPointOf(screen, meadow).y());
        ASSERT_TRUE(framesUntil(app, [&] { return screen.state == VLGuiRealmMapImpl::ZOOMING; }, 10));
        const double entered = worldTime();
        const VLLogCampaignState& state = *pContext->campaign()->campaignState();
        EXPECT_EQ(state.currentRealmPortalOrRegion(), "meadow");
        EXPECT_EQ(state.currentRegionPortal(), "gate_south");
        EXPECT_EQ(meadow.lastReached()->name(), "gate_south");
        EXPECT_EQ(screen.exitCode, VLGuiRealmMap::REGION);
        EXPECT_EQ(screen.pOptionsButton, nullptr) << "deactivated for the flight";
        EXPECT_FALSE(screen.pMotionControl->isActive());
        EXPECT_GE(screen.phaseEndTime - entered, 1.0) << "the flight and the dwell time";
        ASSERT_TRUE(framesUntil(app, [&] { return worldTime() > entered + (screen.phaseEndTime - entered) / 2; }));
        screentest::picture("zoom");
        ASSERT_TRUE(framesUntil(app, [&] { return pContext->isFinished(); }));
        EXPECT_GE(worldTime(), screen.phaseEndTime);

        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(pNext->name(), "VLGuiSPPortmanteauContext") << "the campaign has its portmanteau";
    });
}

TEST(VLGuiRealmMap, TheButtonsAndTheCameraKeys)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = std::make_unique<VLGuiRealmMapContext>(demoCampaign());
        VLGuiRealmMapImpl& screen = screenOf(*pContext);
        ASSERT_TRUE(untilInteractive(app, *pContext));

        const struct
        {
            float x, y;
            std::uint32_t text;
        } tips[] = {{OPTIONS_X, OPTIONS_Y, 10567}, {CHARACTER_X, CHARACTER_Y, 10568}, {PORTRAIT_X, PORTRAIT_Y, 10569}};
        // Each whole on the screen: the Options button's, wider than the room right of it, too.
        for (const auto& tip : tips)
        {
            EXPECT_EQ(restAt(app, screen, MexPoint2d(tip.x, tip.y)), pmscreentest::text(tip.text)) << tip.text;
            const VLGuiToolTip* pToolTip = pmscreentest::shownToolTip(*screen.pScaffold->root().rootEntity());
            EXPECT_TRUE(pToolTip && pmscreentest::boardOnScreen(*pToolTip, screen.pScaffold->root())) << tip.text;
            if (tip.text == 10567)
                screentest::picture("options_tooltip");
        }
        screentest::picture("portrait_tooltip");

        // The arrow keys, the screen edges and keypad 7 and 9 move the view the way they point; Page
        // Up zooms out. A pan is seen by where the point the view looks at goes in the picture
        // seen before it, a turn by where a point ahead of it (up the picture) goes. The camera
        // runs on the real clock: each is held until the view has moved, then let go.
        const auto inPicture = [&](const MexPoint3d& world, const MexTransform3d& from) {
            MexPoint3d local = world;
            from.transformInverse(local);
            return screen.pCamera->pRenCamera().project(local, RenRect{0, 0, 640, 480});
        };
        const auto target = [&] { return MexPoint3d(screen.pConstraint->targetX(), screen.pConstraint->targetY(), 0); };
        struct Move
        {
            const char* what;
            SDL_Scancode scancode;
            int pointerX, pointerY;
            // The view's way in the picture: +1 right or up, -1 left or down.
            float right, up;
        };
        const Move moves[] = {{"Right arrow", SDL_SCANCODE_RIGHT, 320, 240, 1, 0},
                              {"Left arrow", SDL_SCANCODE_LEFT, 320, 240, -1, 0},
                              {"Up arrow", SDL_SCANCODE_UP, 320, 240, 0, 1},
                              {"Down arrow", SDL_SCANCODE_DOWN, 320, 240, 0, -1},
                              {"right edge", SDL_SCANCODE_UNKNOWN, 636, 240, 1, 0},
                              {"left edge", SDL_SCANCODE_UNKNOWN, 3, 240, -1, 0},
                              {"top edge", SDL_SCANCODE_UNKNOWN, 320, 3, 0, 1},
                              {"bottom edge", SDL_SCANCODE_UNKNOWN, 320, 477, 0, -1},
                              {"keypad 7 turns left", SDL_SCANCODE_KP_7, 320, 240, -1, 0},
                              {"keypad 9 turns right", SDL_SCANCODE_KP_9, 320, 240, 1, 0},
                              {"Page Up zooms out", SDL_SCANCODE_PAGEUP, 320, 240, 0, 0}};
        for (const Move& move : moves)
        {
            SCOPED_TRACE(move.what);
            app.moveMouse(320, 240);
            app.frames(10);
            const MexTransform3d start = screen.pCamera->globalTransform();
            const MexPoint3d looked = target();
            const float h = screen.pConstraint->heading(), distance = screen.pConstraint->distance();
            const MexPoint3d ahead(looked.x() + 8.0f * std::cos(h), looked.y() + 8.0f * std::sin(h), 0);
            const bool turn = move.scancode == SDL_SCANCODE_KP_7 || move.scancode == SDL_SCANCODE_KP_9;
            const bool zoom = move.scancode == SDL_SCANCODE_PAGEUP;
            const auto moved = [&] {
                return turn   ? std::fabs(screen.pConstraint->heading() - h) > 0.1f
                       : zoom ? screen.pConstraint->distance() > distance + 0.5f
                              : looked.euclideanDistance(target()) > 1.0f;
            };
            if (move.scancode != SDL_SCANCODE_UNKNOWN)
                app.key(move.scancode, true);
            app.moveMouse(move.pointerX, move.pointerY);
            EXPECT_TRUE(framesUntil(app, moved, 600));
            if (move.scancode != SDL_SCANCODE_UNKNOWN)
                app.key(move.scancode, false);
            app.moveMouse(320, 240);
            app.frames(2);
            // Pixels grow to the right and down.
            const MexPoint2d from = inPicture(turn ? ahead : looked, start);
            const MexPoint2d to = turn ? inPicture(ahead, screen.pCamera->globalTransform()) : inPicture(target(), start);
            const float right = (turn ? -1.0f : 1.0f) * (to.x() - from.x()), up = from.y() - to.y();
            if (move.right != 0)
            {
                EXPECT_GT(move.right * right, 5.0f) << "from " << from << " to " << to;
            }
            if (move.up != 0)
            {
                EXPECT_GT(move.up * up, 5.0f) << "from " << from << " to " << to;
            }
        }
        screentest::picture("keys");
        pmscreentest::clickAt(app, PORTRAIT_X, PORTRAIT_Y);
        app.frames(2);
        const MexPoint3d leader = screen.pParty->leaderPosition();
        EXPECT_NEAR(screen.pConstraint->targetX(), leader.x(), 0.01f);
        EXPECT_NEAR(screen.pConstraint->targetY(), leader.y(), 0.01f);
        EXPECT_TRUE(interactive(screen)) << "the portrait never finishes the map";

        pmscreentest::clickAt(app, CHARACTER_X, CHARACTER_Y);
        ASSERT_TRUE(pContext->isFinished()) << "at once, without a flight";
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(pNext->name(), "VLGuiCampaignCharacterScreenContext");
    });
}

TEST(VLGuiRealmMap, ALocatorsTooltipStaysWholeOnTheScreenBesideEachEdge)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = std::make_unique<VLGuiRealmMapContext>(demoCampaign());
        VLGuiRealmMapImpl& screen = screenOf(*pContext);
        ASSERT_TRUE(untilInteractive(app, *pContext));
        // Where a locator's ground point is steered: its board, 50 below it, would cross the edge
        // named (none at the top, where it hangs below the point). Clear of the title and the
        // buttons, and within the camera's reach: the pass lies east of the meadow, the ridge north.
        const struct
        {
            const char* edge;
            const char* locator;
            Area area;
        } cases[] = {{"right", "pass", {606, 180, 630, 330}},
                     {"left", "meadow", {12, 180, 36, 330}},
                     {"bottom", "meadow", {240, 64, 420, 84}},
                     {"top", "ridge", {420, 430, 560, 450}}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.edge);
            const VLGuiRealmMapLocator& locator = locatorNamed<VLGuiRealmMapLocator>(screen, c.locator);
            app.moveMouse(320, 240);
            ASSERT_TRUE(steerInto(app, screen, locator, c.area));
            const MexPoint2d point = dialogPointOf(screen, locator, 0.5f);
            ASSERT_FALSE(restAt(app, screen, point).empty());
            // The board stays put while the pointer rests: the locator keeps the pointer (the
            // ridge, locked, takes none, but shows its tooltip).
            app.frames(10);
            EXPECT_TRUE(locator.isCursorOver() || locator.isDisabled());
            const VLGuiToolTip* pToolTip = pmscreentest::shownToolTip(*screen.pScaffold->root().rootEntity());
            ASSERT_NE(pToolTip, nullptr) << "no tooltip after ten frames at rest";
            const Area board = boardArea(screen, *pToolTip);
            EXPECT_TRUE(board.left >= 0 && board.right <= 640 && board.bottom >= 0 && board.top <= 480)
                << "the board covers " << board.left << ".." << board.right << " x " << board.bottom << ".."
                << board.top;
            EXPECT_FALSE(board.contains(point)) << "the board covers the pointer";
            const float ground = dialogPointOf(screen, locator, 0.0f).y();
            if (std::string(c.edge) == "bottom")
                EXPECT_GT(board.bottom, point.y()) << "above the locator, no room below it";
            else
                EXPECT_NEAR(board.top, ground - 50 + pToolTip->board().outline().yMax(), 1.0f) << "50 below the locator";

            // On the picture: the plate's border at the board's four corners.
            const rentest::Frame frame = screentest::picture(std::string("tooltip_by_the_") + c.edge);
            const int corners[4][2] = {{int(board.left) + 2, int(480 - board.top) + 2},
                                       {int(board.right) - 3, int(480 - board.top) + 2},
                                       {int(board.left) + 2, int(480 - board.bottom) - 3},
                                       {int(board.right) - 3, int(480 - board.bottom) - 3}};
            for (const auto& corner : corners)
            {
                ASSERT_TRUE(corner[0] >= 0 && corner[0] < 640 && corner[1] >= 0 && corner[1] < 480);
                const auto pixel = frame.at(std::uint32_t(corner[0]), std::uint32_t(corner[1]));
                EXPECT_TRUE(rentest::near(pixel, 200, 190, 150))
                    << "the border at (" << corner[0] << ", " << corner[1] << ") is 0x" << std::hex << pixel;
            }
        }
    });
}

TEST(VLGuiRealmMap, APortalLeadsToTheMapOfItsRealmUnlessTheRealmIsMissing)
{
    screentest::runScreen([](ScreenApp& app) {
        // The demo's pass leads to frostmark, which the campaign does not have: the party stays.
        const std::string atThePass = replaced(
            replaced(testsupport::readFile("data/campaign.dat"), "current_realm_portal_or_region meadow",
                     "current_realm_portal_or_region pass"),
            "visible false\n            about_to_become_visible true\n            destination_realm",
            "visible true\n            destination_realm");
        {
            auto pContext = std::make_unique<VLGuiRealmMapContext>(campaignOfText(atThePass));
            VLGuiRealmMapImpl& screen = screenOf(*pContext);
            ASSERT_TRUE(untilInteractive(app, *pContext));
            auto& pass = locatorNamed<VLGuiRealmMapPortalLocator>(screen, "pass");
            EXPECT_LT(distance2d(screen.pParty->leaderPosition(), MexPoint2d(27, 5)), 0.01f);
            EXPECT_EQ(restAt(app, screen, dialogPointOf(screen, pass)),
                      std::string(GuiResourceString(10210, string()).text().view()))
                << "a realm without a name";
            pmscreentest::clickAt(app, dialogPointOf(screen, pass).x(), dialogPointOf(screen, pass).y());
            app.frames(5);
            EXPECT_TRUE(interactive(screen));
            EXPECT_FALSE(pass.isSelected()) << "deselected";
            EXPECT_EQ(screen.pSelected, nullptr);
            const VLLogCampaignState& state = *pContext->campaign()->campaignState();
            EXPECT_EQ(state.currentRealm(), "greenvale");
            EXPECT_EQ(state.currentRealmPortalOrRegion(), "pass");

            // The party walks from the pass to the meadow and enters it at the first gate it reaches.
            auto& meadow = locatorNamed<VLGuiRealmMapRegionLocator>(screen, "meadow");
            app.moveMouse(320, 240);
            ASSERT_TRUE(steerIntoView(app, screen, meadow)) << "the arrow keys bring the meadow into view";
            pmscreentest::clickAt(app, dialogPointOf(screen, meadow).x(), dialogPointOf(screen, meadow).y());
            ASSERT_EQ(screen.pSelected, &meadow);
            EXPECT_TRUE(screen.pParty->leaderBody().isMoving());
            ASSERT_TRUE(framesUntil(app, [&] { return screen.pParty->leaderPosition().x() < 20.0f; }));
            EXPECT_FALSE(screen.pParty->standPlayer(0).isPlaying()) << "no Stand while walking";
            screentest::picture("walk");
            ASSERT_TRUE(framesUntil(app, [&] { return screen.state == VLGuiRealmMapImpl::ZOOMING; }));
            EXPECT_EQ(state.currentRealmPortalOrRegion(), "meadow");
            ASSERT_NE(meadow.lastReached(), nullptr);
            for (std::size_t i = 0; i < meadow.markerCount(); ++i)
            {
                if (&meadow.markerPortal(i) == meadow.lastReached())
                {
                    EXPECT_LT(distance2d(screen.pParty->leaderPosition(), meadow.markerZone(i).circle().centre()),
                              meadow.lastReached()->triggerDistance() + 1.0f)
                        << "stopped at the gate it reached";
                }
            }
        }

        // A copy with frostmark beyond the pass, on the same landscape, its portal the gate.
        auto pContext = std::make_unique<VLGuiRealmMapContext>(campaignOfText(campaignWithFrostmark()));
        VLGuiRealmMapImpl& screen = screenOf(*pContext);
        ASSERT_TRUE(untilInteractive(app, *pContext));
        auto& pass = locatorNamed<VLGuiRealmMapPortalLocator>(screen, "pass");
        EXPECT_EQ(restAt(app, screen, dialogPointOf(screen, pass)),
                  std::string(GuiResourceString(10210, GuiResourceString(1705).text()).text().view()));
        const std::uint32_t leader = screen.pParty->leaderIdentity();
        pmscreentest::clickAt(app, dialogPointOf(screen, pass).x(), dialogPointOf(screen, pass).y());
        ASSERT_TRUE(framesUntil(app, [&] { return pContext->isFinished(); }));
        EXPECT_EQ(pContext->screen()->exitCode(), VLGuiRealmMap::REALM_PORTAL);
        const VLLogCampaignState& state = *pContext->campaign()->campaignState();
        EXPECT_EQ(state.currentRealm(), "frostmark");
        EXPECT_EQ(state.currentRealmPortalOrRegion(), "gate");

        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        ASSERT_EQ(pNext->name(), "VLGuiRealmMapContext");
        pContext.reset();
        const VLGuiRealmMapImpl& frostmark = screenOf(static_cast<VLGuiRealmMapContext&>(*pNext));
        EXPECT_EQ(frostmark.pTitle->text(), "Frostmark");
        ASSERT_EQ(frostmark.locators.size(), 1u) << "the gate alone is frostmark's";
        EXPECT_LT(distance2d(frostmark.pParty->leaderPosition(), MexPoint2d(14, 27)), 0.01f) << "the party at the gate";
        EXPECT_GT(frostmark.pParty->leaderIdentity(), leader) << "figure numbers go on";
        app.frames(3);
        screentest::picture("frostmark");
    });
}

namespace
{
// The campaign copy with a party, its realm on the realm map's landscape.
VLGuiCampaign* partyOnTheMap(const std::string& name)
{
    const std::string text = testsupport::readFile("data/campaigns/" + name + ".dat");
    return campaignOfText(replaced(replaced(text, "models/greenvale.lod", "models/realms/greenvale_map.lod"),
                                   "models/planets/greenvale/greenvale.psf",
                                   "models/planets/greenvale_map/greenvale_map.psf"));
}
} // namespace

TEST(VLGuiRealmMap, PartyMembersStartBehindTheLeaderOrAtTheNearestFreePlace)
{
    screentest::runScreen([](ScreenApp& app) {
        // One member: straight behind the leader, at the sum of both interaction clearances.
        {
            auto pContext = std::make_unique<VLGuiRealmMapContext>(partyOnTheMap("party_one"));
            const VLGuiRealmMapParty& party = *screenOf(*pContext).pParty;
            ASSERT_EQ(party.memberCount(), 1u);
            const NavMobileActor& leader = party.leaderBody();
            const NavMobileActor& member = party.memberBody(0);
            const float gap = leader.interactionClearance() + member.interactionClearance();
            ASSERT_GT(gap, 0.0f);
            MexVec3 forwards;
            leader.entity().globalTransform().xBasis(forwards);
            const MexPoint3d lead = party.leaderPosition();
            const MexPoint3d at = member.entity().globalTransform().position();
            const MexVec3 offset(at.x() - lead.x(), at.y() - lead.y(), 0.0f);
            // The finder may nudge the spot, where both bodies touch, to the first free place.
            EXPECT_NEAR(offset.dotProduct(forwards), -gap, 0.05f) << "behind the leader";
            EXPECT_NEAR(std::hypot(offset.x(), offset.y()), gap, 0.05f);
            ASSERT_TRUE(untilInteractive(app, *pContext));
            app.frames(10);
            screentest::picture("party_one");
        }

        // Four members of two classes share spots behind the leader: each after the first of a
        // spot goes to the nearest place free of the figures already placed.
        auto pContext = std::make_unique<VLGuiRealmMapContext>(partyOnTheMap("party_four"));
        const VLGuiRealmMapParty& party = *screenOf(*pContext).pParty;
        ASSERT_EQ(party.memberCount(), 4u);
        std::vector<const NavMobileActor*> bodies{&party.leaderBody()};
        for (std::size_t i = 0; i < party.memberCount(); ++i)
            bodies.push_back(&party.memberBody(i));
        const MexPoint3d lead = party.leaderPosition();
        for (std::size_t i = 0; i < bodies.size(); ++i)
        {
            const MexPoint3d a = bodies[i]->entity().globalTransform().position();
            if (i > 0)
            {
                const float gap = bodies[0]->interactionClearance() + bodies[i]->interactionClearance();
                EXPECT_LT(a.euclideanDistance(lead), gap + 4.0f) << "member " << i << " near its spot";
            }
            for (std::size_t j = 0; j < i; ++j)
            {
                const MexPoint3d b = bodies[j]->entity().globalTransform().position();
                EXPECT_GE(std::hypot(a.x() - b.x(), a.y() - b.y()) + 0.01f, bodies[i]->clearance() + bodies[j]->clearance())
                    << "figures " << j << " and " << i << " apart";
            }
        }
        ASSERT_TRUE(untilInteractive(app, *pContext));
        app.frames(10);
        screentest::picture("party_four");
    });
}

TEST(VLGuiRealmMap, TheLeaderPlaysStandOnlyWhileIdle)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = std::make_unique<VLGuiRealmMapContext>(demoCampaign());
        VLGuiRealmMapImpl& screen = screenOf(*pContext);
        ASSERT_TRUE(untilInteractive(app, *pContext));
        VLGuiRealmMapParty& party = *screen.pParty;
        const auto& stand = party.standPlayer(0);
        W4dEntity& leader = party.leaderBody().entity();
        constexpr std::uint32_t id = VLGuiStandAnimationPlayer::STAND_ANIMATION_ID;
        ASSERT_TRUE(stand.hasStand()) << "the demo wizard's model has Stand";
        W4dEntity* pTorso = nullptr;
        ASSERT_TRUE(leader.isComposite());
        ASSERT_TRUE(leader.findLink("torso", &pTorso));
        // How far the torso rises and falls (from the figure's feet) over a second of frames, two
        // seconds on: a one-second breath that ran once only would be still by then. (endTime is
        // no probe here: it finishes what it measures.)
        const auto breathing = [&] {
            const double from = worldTime();
            framesUntil(app, [&] { return worldTime() > from + 2.0; }, 4000);
            float low = 1e9f, high = -1e9f;
            const double start = worldTime();
            while (worldTime() < start + 1.0)
            {
                app.frame();
                const MexPoint3d feet = leader.globalTransform().position();
                const float rise = pTorso->globalTransform().position().euclideanDistance(feet);
                low = std::min(low, rise);
                high = std::max(high, rise);
            }
            return high - low;
        };

        // Endless while it stands; gone as it walks; back when it arrives.
        const struct
        {
            const char* phase;
            std::function<bool()> until;
            bool playing;
        } phases[] = {
            {"standing", [] { return true; }, true},
            {"walking", [&] { return party.leaderBody().isMoving(); }, false},
            {"arrived", [&] { return !party.leaderBody().isMoving() || party.leaderBody().hasArrived(); }, true},
        };
        for (const auto& phase : phases)
        {
            if (std::string(phase.phase) == "walking")
            {
                const MexPoint3d at = party.leaderPosition();
                party.moveTo(MexPoint3d(at.x() + 3.0f, at.y() + 3.0f, at.z()));
            }
            ASSERT_TRUE(framesUntil(app, phase.until, 2000)) << phase.phase;
            app.frame();
            EXPECT_EQ(stand.isPlaying(), phase.playing) << phase.phase;
            if (phase.playing)
                EXPECT_GT(breathing(), 0.01f) << phase.phase << ": the torso still breathes after two cycles";
            else
                EXPECT_LE(leader.endTime(id), worldTime()) << phase.phase << ": its plans cleared";
        }
        EXPECT_TRUE(interactive(screen)) << "a walk that arms no zone enters nothing";
    });
}

TEST(VLGuiRealmMapImpl, ALookStraightDownKeepsTheYAxisAndALookAsideIsLevel)
{
    const MexTransform3d current(MexEulerAngles(MexRadians(0.5f), MexRadians(0.2f), MexRadians(0.0f)),
                                 MexPoint3d(5, 5, 20));
    MexVec3 before;
    current.yBasis(before);
    const MexTransform3d down = VLGuiRealmMapImpl::lookAt(MexPoint3d(5, 5, 20), MexPoint3d(5, 5, 0), current);
    MexVec3 x, y;
    down.xBasis(x);
    down.yBasis(y);
    EXPECT_NEAR(x.z(), -1.0f, 1e-5f) << "it looks down";
    EXPECT_NEAR(y.dotProduct(before), 1.0f, 1e-4f) << "the y axis stays";
    EXPECT_TRUE(std::isfinite(x.x()) && std::isfinite(y.x()));

    const MexTransform3d aside = VLGuiRealmMapImpl::lookAt(MexPoint3d(0, 0, 10), MexPoint3d(10, 0, 0), current);
    aside.yBasis(y);
    EXPECT_NEAR(y.z(), 0.0f, 1e-5f) << "the y axis is horizontal";
}

TEST(VLGuiRealmMapImpl, AFieldOfViewOrZoomFactorOfNothingFallsBack)
{
    const double degree = 3.141592653589793 / 180.0;
    const struct
    {
        double given, fieldOfView, zoomFactor;
    } cases[] = {{0.0, 45 * degree, 1.0}, {-10.0, 45 * degree, 1.0}, {60.0, 60 * degree, 60.0}, {0.5, 0.5 * degree, 0.5}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(VLGuiRealmMapImpl::fieldOfViewOf(c.given), c.fieldOfView, 1e-12) << c.given;
        EXPECT_NEAR(VLGuiRealmMapImpl::zoomFactorOf(c.given), c.zoomFactor, 1e-12) << c.given;
    }
}
