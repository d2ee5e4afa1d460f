// The conversation screen of a campaign battle, driven through the window: the demo's meeting
// offered while the battle runs plays with its band and its first spoken line's subtitle; the
// escape key cuts it short instead of opening the escape menu, the marked last element still
// widens the view again, and the campaign battle's screen follows with the battle given back.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/ingameconversationcontext.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/subtitledisplay.hpp"
#include "game/screens/ingame/subtitles.hpp"
#include "game/screens/ingame/subtitlesimpl.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "render/tests/readback.hpp"
#include "render/viewportstate.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "sound/device.hpp"
#include "sound/sound.hpp"
#include "world/camera.hpp"
#include "world/scene.hpp"
#include "world/soundmanager.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using screentest::ScreenApp;

namespace
{
// Finds the first actor of the race whose physical data bears the class name, in the order the
// scenario lists them. The result is null when the race has none, so the test asserts both
// protagonists before using them.
VLLogActor* actor(std::int32_t race, std::string_view className)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            return pActor;
    return nullptr;
}

// Tests before each frame and once more after the loop, so a condition already true costs no frame
// and one met by the last allowed frame still counts. The condition is evaluated repeatedly and
// should have no side effects.
template <class Test>
bool framesUntil(ScreenApp& app, Test test, int limit = 3000)
{
    for (int n = 0; n < limit && !test(); ++n)
        app.frame();
    return test();
}

// Copies the subtitle into a string, so the result stays valid when the display changes its text.
std::string shown(const VLGuiConversationDescriptorI& conversation)
{
    return std::string(conversation.subtitles()->sequencer().display().text().text().c_str());
}

// The mask drops the top byte, so 0xff000000 and 0x00000000 both count as black.
bool black(std::uint32_t p)
{
    return (p & 0xffffff) == 0;
}
} // namespace

TEST(VLGuiIngameConversationContext, TheMeetingPlaysWithItsBandAndSubtitleAndTheEscapeKeySkipsIt)
{
    screentest::runScreen([](ScreenApp& app) {
        w4dCreateSoundManager(std::unique_ptr<SndDevice>(openSoundDevice(nullptr, 2)));
        ingametest::readModels();
        VLGuiCampaign* pCampaign = VLGuiCampaign::newCampaign();
        ASSERT_TRUE(pCampaign->prepareRegionGameData(1));
        pCampaign->startBattle();
        SimTime& clock = SimManager::instance().simTime();
        // A rate other than 1 lets the test see both changes: the conversation sets it to 1.0, and
        // its end must bring back this 4.0 rather than leave 1.0 standing.
        clock.rate(4.0);
        clock.maxFrameTime(1.0 / 30.0);
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pBattleContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(3);
        ASSERT_NE(W4dSoundManager::instance().findSound("meeting_law"), nullptr) << "the level's spoken lines";

        // The raw pointer is kept to compare addresses later; the test itself does not delete the
        // descriptor.
        auto* pMeeting = new VLGuiConversationDescriptorI();
        pMeeting->setFileName(string("data/scenarios/greenvale/meeting.cnv"));
        // The list has its full length of nProtagonists from the start, with null in the places
        // that get no actor; here places 0 and 1 are filled.
        ctl_pvector<VLLogActor> protagonists(VLGuiConversationDescriptorI::nProtagonists, static_cast<VLLogActor*>(nullptr));
        protagonists[0] = actor(1, "wizard_law");
        protagonists[1] = actor(1, "goblin");
        ASSERT_TRUE(protagonists[0] && protagonists[1]);
        pMeeting->setProtagonists(protagonists);
        battle.setPendingConversation(pMeeting);
        ASSERT_TRUE(framesUntil(app, [&] { return pBattleContext->isFinished(); }, 10));
        ASSERT_EQ(pBattleContext->exitCode(), VLGuiInGameContext::CONVERSATION);
        // The next context is made by the finished one, so it must be taken before the old one is
        // destroyed.
        std::unique_ptr<GuiContext> pNext(pBattleContext->createNextContext());
        pBattleContext.reset();
        // The cast is unchecked; the exit code asserted before it and the name asserted after it
        // are what support it.
        auto& context = static_cast<VLGuiIngameConversationContext&>(*pNext);
        ASSERT_EQ(context.name(), string("VLGuiIngameConversationContext"));
        const VLGuiConversationDescriptorI& conversation = context.conversation();
        EXPECT_EQ(&conversation, pMeeting);
        EXPECT_EQ(clock.rate(), 1.0);

        // The wizard's line behind the band.
        ASSERT_TRUE(framesUntil(app, [&] { return shown(conversation).find("The raiders gather") != std::string::npos; }))
            << "element " << conversation.currentElement();
        app.frames(2);
        const rentest::Frame frame = screentest::picture("meeting_wizard_speaks");
        // 320 of the window's 480 rows leaves 160 for the bands, 80 above and 80 below, which are
        // the rows counted next.
        EXPECT_EQ(battle.ingameScaffold().viewport().viewportState().viewportHeight(), 320);
        EXPECT_EQ(frame.count(0, 0, 640, 80, black), 640 * 80) << "the top bar";
        // Looks for bright pixels by the low byte alone; more than 20 of them show that text was
        // drawn on the band, without depending on glyph shapes.
        EXPECT_GT(frame.count(0, 400, 640, 480, [](std::uint32_t p) { return (p & 0xff) > 200; }), 20)
            << "the subtitle in the bottom bar";
        EXPECT_EQ(conversation.currentElement(), 1u);

        // Escape cuts it short: no escape menu, the subtitle cleared, the last element's band
        // change played.
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frame();
        // Terminating and finished are separate states: after the key the conversation is ending,
        // but its context still runs until the last element has widened the view.
        EXPECT_TRUE(conversation.terminating());
        EXPECT_FALSE(battle.escapeMenuRequested());
        EXPECT_FALSE(context.isFinished());
        ASSERT_TRUE(framesUntil(app, [&] { return context.isFinished(); }));
        EXPECT_EQ(shown(conversation), "");
        EXPECT_EQ(battle.ingameScaffold().viewport().viewportState().viewportHeight(), 480) << "widened again";
        EXPECT_EQ(clock.rate(), 4.0);
        EXPECT_FALSE(VLLogScenario::instance().isFrozen());

        std::unique_ptr<GuiContext> pBack(context.createNextContext());
        pNext.reset();
        ASSERT_EQ(pBack->name(), string("VLGuiInGameContext"));
        // The viewport must be showing the battle's current camera again, not one left from the
        // conversation.
        EXPECT_EQ(battle.ingameScaffold().viewport().pCamera(), &VLLogCameras::instance().currentCamera());
        app.frames(3);
        EXPECT_FALSE(static_cast<VLGuiInGameContext&>(*pBack).isFinished()) << "the battle goes on";
        screentest::picture("meeting_skipped_battle_on");
        pBack.reset();
        // The scenario is a singleton that outlives this test, so its race names and cast are
        // emptied once the last context has gone.
        VLLogScenario::instance().setRaceNames({});
        VLLogScenario::instance().setCastOfCharacters(nullptr);
    });
}
