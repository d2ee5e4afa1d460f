// The conversation icon on greenvale's battle, driven through the window: offered by a request,
// it shows the prime actor's speech picture in the overlay's conversation bank and keeps a request
// action saved with the world, and its tooltip; a click centres the camera on the first
// protagonist; the right button's release starts the conversation when the two protagonists stand
// close, else sends the second walking and starts it on arrival; a walker that dies on the way
// takes the icon with it, and an icon deleted while that walk runs is never called back by it.

#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/conversationicon.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/tests/savedworld.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/tests/readback.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/entity.hpp"

#include "testsupport/testfolder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace
{
std::string request(const std::string& condition, const std::string& walker = "goblin")
{
    return "request_conversation meeting " + condition + "\n{\nconversation meeting.cnv\n"
           "protagonist1\n{\nname wizard_law\nrace hero\n}\nprotagonist2\n{\nname " + walker + "\nrace hero\n}\n}\n";
}

// Greenvale's single-player battle on the screen with the test's rules, run every frame at a
// raised clock rate.
struct OnScreen
{
    OnScreen(screentest::ScreenApp& app, const std::string& actions, const std::string& conditions)
        : app(app), responder([this] { pBattle->update(); })
    {
        SysMetaFile::setUseMetaFile(false);
        ingametest::readModels();
        pBattle = std::make_unique<VLGuiIngame>(ingametest::scriptedBattleData("icon.act", conditions, actions), cast,
                                                sheet, false);
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(20.0);
        clock.maxFrameTime(0.25);
        pBattle->activateScaffold();
    }
    ~OnScreen()
    {
        pBattle.reset();
        VLLogScenario::instance().setCastOfCharacters(nullptr);
        SysMetaFile::setUseMetaFile(true);
    }
    VLGuiResourceBank& bank() const { return pBattle->overlay()->conversationBank(); }
    // Frames until the test holds (bounded).
    template <class Test>
    bool framesUntil(Test test, int limit = 2000)
    {
        for (int n = 0; n < limit && !test(); ++n)
            app.frame();
        return test();
    }
    VLGuiConversationIconI* icon() const
    {
        return bank().entryCount() ? dynamic_cast<VLGuiConversationIconI*>(&bank().entry(0)) : nullptr;
    }
    // The right button released on the first slot, (30, 400) in the dialog, y up.
    void initiate()
    {
        app.moveMouse(30, 80);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.frame();
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
    }

    screentest::ScreenApp& app;
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    std::unique_ptr<VLGuiIngame> pBattle;
    screentest::FrameResponder responder;
};

VLLogActor& actor(std::int32_t race, std::string_view className)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            return *pActor;
    ADD_FAILURE() << "no " << className;
    static VLLogActor* pNone = nullptr;
    return *pNone;
}

// The hero's goblin placed far from the wizard (it lands at (1, 16), about 12.5 off) before the
// request is read.
std::string farGoblin()
{
    return "move_actor far now\n{\nactor\n{\nname goblin\nrace hero\n}\npoint 1 16\nteleport\n}\n";
}

float sqrDistance(const VLLogActor& a, const VLLogActor& b)
{
    MexPoint3d pa;
    MexPoint3d pb;
    a.position(&pa);
    b.position(&pb);
    return pa.sqrEuclideanDistance(pb);
}

// The strategy camera looks at the point.
bool cameraOver(float x, float y)
{
    const auto* pZenith =
        dynamic_cast<const VLLogVLZenithMotionConstraint*>(VLLogCameras::instance().currentMotionConstraint());
    return pZenith && std::fabs(pZenith->targetX() - x) < 1e-6f && std::fabs(pZenith->targetY() - y) < 1e-6f;
}

bool blue(std::uint32_t p)
{
    return (p & 0xff) > 200 && ((p >> 16) & 0xff) < 120;
}
} // namespace

TEST(VLGuiConversationIcon, ShownWithTheSpeechPictureAndStartedAtOnceWhenTheProtagonistsStandClose)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        OnScreen screen(app, request("now"), "true now\n");
        ASSERT_NE(screen.pBattle->overlay(), nullptr);
        const std::size_t saved = VLLogPersistence::instance().nConversationActions();
        ASSERT_TRUE(screen.framesUntil([&] { return screen.icon() != nullptr; })) << "offered at the first check";
        VLGuiConversationIconI& icon = *screen.icon();
        EXPECT_EQ(icon.entryName(), string("meeting.cnv"));
        EXPECT_NE(icon.requestAction(), nullptr) << "a request that is not kept";
        EXPECT_EQ(VLLogPersistence::instance().nConversationActions(), saved + 1);
        app.moveMouse(320, 240);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("conversation_icon");
        EXPECT_GT(frame.count(12, 62, 48, 98, blue), 100) << "the wizard of law's speech picture in the first slot";

        // Hovered, it names the conversation by its prime actor's class (no title was given). The
        // clock runs at its own rate meanwhile, so that the goblin stays about the wizard.
        SimManager::instance().simTime().rate(1.0);
        app.moveMouse(30, 80);
        ASSERT_TRUE(screen.framesUntil([&] { return icon.openToolTip() != nullptr; })) << "the tooltip opens";
        EXPECT_EQ(icon.openToolTip()->text().view(), "Talk: Wizard of Law");
        app.frame();
        screentest::picture("conversation_icon_tooltip");

        // A click centres the camera on the wizard, and a key tapped in that frame does not move
        // it off again (a slow frame gives the tap its full step).
        VLLogCameras::instance().currentMotionControl().moveTo(MexPoint3d(10, 10, 0));
        app.frame();
        ASSERT_FALSE(cameraOver(4, 4));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        app.tap(SDL_SCANCODE_UP);
        app.click(30, 80);
        app.frames(2);
        EXPECT_TRUE(cameraOver(4, 4)) << "the camera looks at the wizard";
        EXPECT_EQ(screen.bank().entryCount(), 1u) << "a click only looks";

        // The goblin stands about 2 from the wizard, inside the distance of 10.
        ASSERT_LT(sqrDistance(actor(1, "goblin"), actor(1, "wizard_law")), 100.0f);
        screen.initiate();
        EXPECT_EQ(screen.bank().entryCount(), 0u)
            << "gone once started; the goblin stands " << sqrDistance(actor(1, "goblin"), actor(1, "wizard_law"));
        ASSERT_TRUE(screen.pBattle->conversationPending());
        std::unique_ptr<VLGuiConversationDescriptorI> pConversation(screen.pBattle->takePendingConversation());
        EXPECT_EQ(pConversation->fileName(), string("meeting.cnv"));
        EXPECT_EQ(VLLogPersistence::instance().nConversationActions(), saved + 1)
            << "a started conversation leaves its request action";
    });
}

TEST(VLGuiConversationIcon, AFarProtagonistIsSentWalkingAndAnIconDeletedMeanwhileIsNeverCalledBack)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        // The tower stands 11 from the wizard, farther than 10.
        OnScreen screen(app,
                        "request_conversation tower now\n{\nconversation tower.cnv\nprotagonist1\n{\nname wizard_law\n"
                        "race hero\n}\nprotagonist2\n{\nname tower\nrace no_race\n}\n}\n",
                        "true now\n");
        ASSERT_TRUE(screen.framesUntil([&] { return screen.icon() != nullptr; }));
        EXPECT_EQ(screen.icon()->entryName(), string("tower.cnv"));
        VLLogActor& tower = actor(0, "tower");
        const std::size_t saved = VLLogPersistence::instance().nConversationActions();

        screen.initiate();
        ASSERT_EQ(screen.bank().entryCount(), 1u) << "sent walking; the icon stays";
        EXPECT_TRUE(screen.icon()->hasConversation());
        EXPECT_FALSE(screen.pBattle->conversationPending());
        screen.initiate();
        EXPECT_EQ(screen.bank().entryCount(), 1u) << "sent again";

        // The overlay rebuilt while the order runs: icon, conversation and request action go, and
        // the order calls nobody back.
        screen.pBattle->restoreOverlay();
        EXPECT_EQ(screen.bank().entryCount(), 0u);
        EXPECT_EQ(VLLogPersistence::instance().nConversationActions(), saved - 1);
        app.frames(60);
        EXPECT_FALSE(screen.pBattle->conversationPending());
        (void)tower;
    });
}


TEST(VLGuiConversationIcon, AFarWalkerStartsTheConversationOnArrival)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        OnScreen screen(app, farGoblin() + request("now"), "true now\n");
        ASSERT_TRUE(screen.framesUntil([&] { return screen.icon() != nullptr; }));
        VLLogActor& wizard = actor(1, "wizard_law");
        VLLogActor& goblin = actor(1, "goblin");
        const float before = sqrDistance(goblin, wizard);
        ASSERT_GT(before, 100.0f) << "beyond the conversation's distance of 10";

        screen.initiate();
        ASSERT_EQ(screen.bank().entryCount(), 1u) << "the goblin is sent walking";
        EXPECT_FALSE(screen.pBattle->conversationPending());
        ASSERT_TRUE(screen.framesUntil([&] { return screen.pBattle->conversationPending(); })) << "it arrives";
        EXPECT_LT(sqrDistance(goblin, wizard), before) << "it walked towards the wizard";
        EXPECT_EQ(screen.bank().entryCount(), 0u) << "the icon goes on arrival";
        std::unique_ptr<VLGuiConversationDescriptorI> pConversation(screen.pBattle->takePendingConversation());
        EXPECT_EQ(pConversation->fileName(), string("meeting.cnv"));
    });
}

TEST(VLGuiConversationIcon, TheWalkerDyingOnTheWayTakesIconAndConversationWithIt)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        OnScreen screen(app, farGoblin() + request("now"), "true now\n");
        ASSERT_TRUE(screen.framesUntil([&] { return screen.icon() != nullptr; }));
        VLLogActor& goblin = actor(1, "goblin");
        const std::size_t saved = VLLogPersistence::instance().nConversationActions();
        screen.initiate();
        ASSERT_EQ(screen.bank().entryCount(), 1u) << "walking";

        // Killed on the way; the icon goes when the world deletes the body.
        goblin.takeDamage(goblin.hitPoints(), VLPhysRace::RACE_2, false);
        ASSERT_TRUE(screen.framesUntil([&] { return screen.bank().entryCount() == 0; }, 4000))
            << "the icon goes with its protagonist";
        EXPECT_EQ(VLLogPersistence::instance().nConversationActions(), saved - 1) << "its request action goes too";
        app.frames(60);
        EXPECT_FALSE(screen.pBattle->conversationPending()) << "nobody arrived";
    });
}
