// Conversations played on the demo campaign's first battle (greenvale, the wizard of law and its
// goblin as p1 and p2), on Mesa with the pictures read back. The conversation is set up as its
// screen sets it up, started, and updated at world times the test sets (nothing else runs the
// battle meanwhile), so each element's timing is exact: cuts, a scroll, a spoken line with its
// subtitle, the camera's placement for two-shots and single shots, moves, casts and the
// widescreen band; then what start changes and what the end, a skip, a deleted protagonist, a
// missing file and a conversation deleted midway give back.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/conversationelement.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/subtitledisplay.hpp"
#include "game/screens/ingame/subtitles.hpp"
#include "game/screens/ingame/subtitlesimpl.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "maths/vec3.hpp"
#include "render/tests/readback.hpp"
#include "render/viewportstate.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/soundmanager.hpp"
#include "sound/device.hpp"
#include "sound/sound.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// Takes the first actor of the race whose physical data bears the name, so with several goblins
// the earliest in the scenario's list is meant. It throws rather than returning null, which lets
// callers bind the result to a reference unchecked. That reference lasts only as long as the
// scenario keeps the actor.
VLLogActor& actor(std::int32_t race, std::string_view className)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            return *pActor;
    throw std::runtime_error("no " + std::string(className));
}

// Returns a copy, so a position taken before an actor moves still holds the old place afterwards.
MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

// A silent mono 16-bit wave of the seconds at 22,050 Hz.
void writeSilence(const std::filesystem::path& path, double seconds)
{
    // The fraction of a sample is cut off: 3.5 seconds give 77175 samples, hence 154350 bytes of
    // data.
    const auto samples = static_cast<std::uint32_t>(seconds * 22050.0);
    std::ofstream out(path, std::ios::binary);
    // Both writers put the low byte first, as the wave format wants, whatever the byte order of
    // the machine.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data chunk's header, then two bytes a sample. For 77175 samples that is 36 + 154350 =
    // 154386.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk's 16 bytes: PCM, one channel, the sample rate, the bytes a second (22050 *
    // 2 = 44100), the bytes a sample frame and the bits a sample. The rate, the byte rate and the
    // frame size must agree if any of them is changed.
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(0);
}

// Colours are compared as text so that a failed check prints all four components; two colours
// count as equal when they agree to the six decimals std::to_string writes.
std::string text(const RenColour& c)
{
    return std::to_string(c.r()) + " " + std::to_string(c.g()) + " " + std::to_string(c.b()) + " " + std::to_string(c.alpha());
}

// The top byte is masked off, so only the three colour bytes decide.
bool black(std::uint32_t p)
{
    return (p & 0xffffff) == 0;
}

// The demo campaign's first battle on the screen, the wizard of law and its goblin standing by.
struct Battle
{
    // The order matters: battle() goes through the campaign's ingame object, so the campaign must
    // exist, have its region data prepared and its battle started before the scaffold can be
    // activated. The checks here are EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor does not allow.
    explicit Battle(ScreenApp& app) : app(app)
    {
        w4dCreateSoundManager(std::unique_ptr<SndDevice>(openSoundDevice(nullptr, 2)));
        ingametest::readModels();
        pCampaign.reset(VLGuiCampaign::newCampaign());
        EXPECT_TRUE(pCampaign->prepareRegionGameData(1));
        pCampaign->startBattle();
        battle().activateScaffold();
        app.frames(2);
        // Switched off after the battle has loaded and before the tests write and read loose files
        // in the current folder. The setting is static, so the destructor has to switch it on
        // again.
        SysMetaFile::setUseMetaFile(false);
        // Every slot starts null and the tests fill the ones they need. The list counts from 0 and
        // the scripts from 1: index 0 is p1, index 1 is p2.
        protagonists.assign(VLGuiConversationDescriptorI::nProtagonists, static_cast<VLLogActor*>(nullptr));
        protagonists[0] = &actor(1, "wizard_law");
        protagonists[1] = &actor(1, "goblin");
    }
    // The campaign is deleted by hand because members are destroyed only after this body, and the
    // scenario's names and cast are to be cleared once the battle is gone. The scenario is reached
    // through a static instance, so nothing would clear them when the fixture goes.
    ~Battle()
    {
        pCampaign.reset();
        VLLogScenario::instance().setRaceNames({});
        VLLogScenario::instance().setCastOfCharacters(nullptr);
        SysMetaFile::setUseMetaFile(true);
    }
    // Looked up on each call and dereferenced unchecked, so it may be used only between
    // startBattle and the campaign's deletion. The accessors below all lean on it.
    VLGuiIngame& battle() const { return *pCampaign->ingame(); }
    W4dScene& scene() const { return battle().ingameScaffold().viewport(); }
    // The scene of the heads-up display, separate from the battle's; a conversation turns its
    // rendering off and gives it back.
    W4dScene* overlayScene() const { return battle().overlay()->scaffold().root().scene(); }
    VLGuiCursorManager& cursor() const { return battle().ingameScaffold().cursorManager(); }

    // A conversation of the script (test.cnv, its subtitles beside it) set up as its screen sets
    // it up and started at the world time.
    std::unique_ptr<VLGuiConversationDescriptorI> start(const std::string& script, double at = 100.0,
                                                        const std::string& subtitles = "")
    {
        // Both files have fixed names, so each call overwrites the script and subtitles of the one
        // before. The subtitles file is written even when empty, which keeps an earlier
        // conversation's lines from being picked up.
        const std::filesystem::path folder = std::filesystem::current_path();
        testsupport::writeFile(folder / "test.cnv", script);
        testsupport::writeFile(folder / "test.subtitles", subtitles);
        auto pConversation = std::make_unique<VLGuiConversationDescriptorI>();
        pConversation->setFileName(string("test.cnv"));
        pConversation->setProtagonists(protagonists);
        return begin(std::move(pConversation), at);
    }
    // Split from start so that a test can bring a descriptor with another file name, as the
    // missing-file case does. Ownership passes in and back out to the caller, whose conversation
    // must be deleted before the fixture, since it works on the fixture's battle.
    std::unique_ptr<VLGuiConversationDescriptorI> begin(std::unique_ptr<VLGuiConversationDescriptorI> pConversation,
                                                        double at)
    {
        // The clock is set before start because the elements' offsets count from it: with the
        // default 100, a first element of "time 0" is due at 100.
        W4dManager::instance().setTime(at);
        pConversation->setLevel(battle().gameData().level());
        pConversation->setBattleScene(&scene());
        pConversation->setOverlayScene(overlayScene());
        pConversation->start(battle());
        return pConversation;
    }
    // One update of the conversation at the world time, and a frame drawn.
    void at(VLGuiConversationDescriptorI& conversation, double time)
    {
        // Time goes first since update takes none and reads the world's, and the frame comes last
        // so that pictures and the viewport show the updated state. Passing the same time twice is
        // meaningful: the first update hands over to the next element, the second starts it.
        W4dManager::instance().setTime(time);
        conversation.update();
        app.frame();
    }
    // The index counts from 0 in script order; at() throws on one past the end instead of reading
    // stray memory.
    const VLGuiConversationElement& element(const VLGuiConversationDescriptorI& conversation, std::size_t i) const
    {
        return *conversation.elements().at(i);
    }
    // The camera the battle normally draws with. The tests compare its address with the scene's
    // camera to see whether a conversation has taken or returned the view.
    W4dCamera& gameCamera() const { return VLLogCameras::instance().currentCamera(); }

    ScreenApp& app;
    std::unique_ptr<VLGuiCampaign> pCampaign;
    // Plain pointers to actors of the scenario. Nothing here clears one when its actor is deleted,
    // so a test that kills a protagonist must not go through its slot afterwards.
    ctl_pvector<VLLogActor> protagonists;
};

// Reads whichever camera the scene has at the moment: the current element's during a conversation,
// the game's after it.
MexPoint3d cameraAt(const W4dScene& scene)
{
    return scene.pCamera()->globalTransform().position();
}

// Needs a conversation whose script was loaded, as subtitles() is null after a missing file.
std::string shownSubtitle(const VLGuiConversationDescriptorI& conversation)
{
    return std::string(conversation.subtitles()->sequencer().display().text().text().c_str());
}
} // namespace

// Times are chosen on and just beside each boundary, because an element passes through separate
// updates: one starts it, a later one marks it finished, and the one after that hands over to the
// next element or ends the conversation.
TEST(VLGuiConversationPlayer, CutsEndInTheUpdateAfterTheyStartAScrollLastsItsTimeAndASpokenLineItsSound)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        ASSERT_TRUE(W4dSoundManager::exists());
        const std::filesystem::path folder = std::filesystem::current_path();
        // The length matters: the spoken line below is expected to end 3.5 seconds after it
        // starts.
        writeSilence(folder / "line.wav", 3.5);
        testsupport::writeFile(folder / "lines.dat", "entry test_line\n{\npriority 0.9\nchoice sequential\nsource point\n{\n"
                                                     "file line.wav\nquantity 1\nstreaming false\nminDistance 5\n"
                                                     "maxDistance 60\n}\n}\n");
        // The definition must be known to the sound manager before the script's "say p1 test_line"
        // is played, as the line is found by this name.
        W4dSoundManager::instance().readDefinitions(SysPathName("lines.dat"));
        ASSERT_NE(W4dSoundManager::instance().findSound("test_line"), nullptr);

        // Three elements: a bare cut, a scroll with an offset of 2 and a length of 4, and a cut
        // together with a spoken line, whose end must come from the sound alone.
        auto pConversation = on.start("{\ntime 0\n{\ncut_to p1\n}\ntime 2\n{\nscroll_camera p2 time 4\n}\n"
                                      "time 0\n{\ncut_to p2 distance 4 height_offset 1\nsay p1 test_line\n}\n}\n",
                                      100.0, "Hold the gate.\nThe raiders come.\n");
        VLGuiConversationDescriptorI& conversation = *pConversation;
        ASSERT_FALSE(conversation.finished());
        const VLGuiConversationElement& cut = on.element(conversation, 0);
        const VLGuiConversationElement& scroll = on.element(conversation, 1);
        const VLGuiConversationElement& say = on.element(conversation, 2);
        EXPECT_EQ(on.scene().pCamera(), cut.camera()) << "the first element holds the conversation camera";

        on.at(conversation, 100.0);
        EXPECT_EQ(cameraAt(on.scene()), cut.targetTransform().position()) << "a cut is at once";
        EXPECT_FALSE(cut.isFinished());
        screentest::picture("conversation_cut_p1");
        on.at(conversation, 100.05);
        EXPECT_TRUE(cut.isFinished()) << "a cut ends in the update after it starts";
        // The update at 100.05 only finished the cut; this one hands over. The scroll's offset is
        // added to this time, 100.1 + 2 = 102.1, and not to the cut's start or end.
        on.at(conversation, 100.1);
        EXPECT_EQ(conversation.currentElement(), 1u);
        EXPECT_TRUE(scroll.holdsCamera());
        EXPECT_FALSE(cut.holdsCamera());
        EXPECT_DOUBLE_EQ(scroll.startTime(), 102.1) << "the offset counts from the hand-over";

        on.at(conversation, 102.05);
        EXPECT_FALSE(scroll.cameraMoving()) << "not yet started";
        // Taken just before the scroll is due, so it holds the position the motion sets out from.
        const MexPoint3d before = cameraAt(on.scene());
        // Exactly the due time counts as started, and the end follows as 102.1 + 4 = 106.1.
        on.at(conversation, 102.1);
        EXPECT_TRUE(scroll.cameraMoving());
        EXPECT_DOUBLE_EQ(scroll.endTime(), 106.1);
        on.at(conversation, 104.1);
        const MexPoint3d halfway = cameraAt(on.scene());
        EXPECT_FALSE(halfway == before) << "moving";
        // At the end time itself the motion is over and the camera has arrived, but the element is
        // not finished yet; that takes an update later than 106.1.
        on.at(conversation, 106.1);
        EXPECT_FALSE(scroll.cameraMoving()) << "the motion done at its duration";
        EXPECT_LT(cameraAt(on.scene()).euclideanDistance(scroll.targetTransform().position()), 1e-3f);
        EXPECT_FALSE(scroll.isFinished());
        on.at(conversation, 106.15);
        EXPECT_TRUE(scroll.isFinished()) << "finished in the first update after start + 4";

        // The first update at 106.2 hands over to the third element, the second starts it. Its
        // offset is 0, so the line runs from 106.2 to 106.2 + 3.5 = 109.7.
        on.at(conversation, 106.2);
        ASSERT_EQ(conversation.currentElement(), 2u);
        on.at(conversation, 106.2);
        // The line's 3.5 s (its sample's length), the cut's none.
        EXPECT_NEAR(say.endTime(), 109.7, 0.01);
        on.at(conversation, 106.3);
        EXPECT_NE(shownSubtitle(conversation).find("Hold the gate."), std::string::npos) << shownSubtitle(conversation);
        const rentest::Frame frame = screentest::picture("conversation_say_p1");
        // Looks for bright pixels in the bottom 80 rows, where the subtitle is drawn; more than 20
        // are enough, so the check does not depend on the exact shape of the letters.
        EXPECT_GT(frame.count(0, 400, 640, 480, [](std::uint32_t p) { return (p & 0xff) > 200; }), 20)
            << "the subtitle in the bottom bar";
        // The same boundary as the scroll's: unfinished at 109.7, finished at 109.75, and the
        // conversation itself over with the hand-over at 109.8.
        on.at(conversation, say.endTime());
        EXPECT_FALSE(say.isFinished());
        on.at(conversation, say.endTime() + 0.05);
        EXPECT_TRUE(say.isFinished());
        on.at(conversation, say.endTime() + 0.1);
        EXPECT_TRUE(conversation.finished());
        EXPECT_EQ(on.scene().pCamera(), &on.gameCamera());
    });
}

// One script covers several placements. Between shots the test moves the waiting element's camera
// or turns the wizard beforehand, since the side a two-shot takes depends on where the camera is
// when the shot starts.
TEST(VLGuiConversationPlayer, TheCameraTakesTheNearerSideOfATwoShotAndStaysAboveHighGroundMovesAndCastsAreMade)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        VLLogActor& wizard = *on.protagonists[0];
        VLLogActor& goblin = *on.protagonists[1];
        LevelInGame& level = *on.battle().gameData().level();
        // The highest ground within 12 of the wizard, and the wizard turned to face it.
        const MexPoint3d from = positionOf(wizard);
        // The search walks a half-unit grid from 0.5 to 23.5 both ways and starts from the
        // wizard's own spot, so a point has to be strictly higher to replace it; of equal heights
        // the first found stays.
        MexPoint3d high = from;
        for (float x = 0.5f; x < 24.0f; x += 0.5f)
            for (float y = 0.5f; y < 24.0f; y += 0.5f)
                if (std::hypot(x - from.x(), y - from.y()) < 12.0f &&
                    level.terrainHeight(x, y) > level.terrainHeight(high.x(), high.y()))
                    high = MexPoint3d(x, y, level.terrainHeight(x, y));
        // The level distance to that point becomes the script's camera distance, which puts the
        // third shot's camera right above it.
        const float reach = std::hypot(high.x() - from.x(), high.y() - from.y());
        // The wizard's X axis is its facing. The target is given the wizard's own height, so the
        // direction is level and the 5 units in front of it, checked at the end, lie flat. There
        // must be higher ground than the wizard's spot, or the direction would have no length.
        MexTransform3d facing;
        facing.setFromAxes(MexTransform3d::X_XZ, MexVec3(from, MexPoint3d(high.x(), high.y(), from.z())),
                           MexVec3(0.0f, 0.0f, 1.0f), wizard.pEntity()->globalTransform().position());
        wizard.pEntity()->globalTransform(facing);
        // Set below the spell's cost of 20, so the cast can only succeed if the conversation
        // raises the mana first.
        static_cast<VLLogWizard&>(wizard).setMana(5);
        const std::size_t goblins = VLLogScenario::instance().raceActors(1).size();

        auto pConversation = on.start("{\ntime 0\n{\ncut_to all\n}\ntime 0\n{\ncut_to all height_offset 1\n}\n"
                                      "time 0\n{\ncut_to p1 distance " + std::to_string(reach) + " height_offset 0.5\n}\n"
                                      "time 0\n{\nmove_actor p2 to p1 distance 5\n"
                                      "cast_spell p1 summon_goblin at_location 6 6\n}\n}\n");
        VLGuiConversationDescriptorI& conversation = *pConversation;
        // East and west of each other: the camera north or south of them, on its own side.
        const MexPoint3d w = positionOf(wizard);
        const MexPoint3d g = positionOf(goblin);
        // The expected camera places are offsets in y alone, which holds only while the two stand
        // nearly east and west of each other.
        ASSERT_LT(std::fabs(w.y() - g.y()), 0.5f) << w << g;
        // The first element already holds the scene's camera but has not been updated, so moving
        // it now decides the side its shot takes.
        W4dEntity& camera = *on.scene().pCamera();
        MexTransform3d north;
        north.setPosition(MexPoint3d((w.x() + g.x()) / 2, w.y() + 20.0f, 8.0f));
        camera.globalTransform(north);
        // The camera was 20 north of the pair and ends about 5 north of their midpoint: the side
        // is kept, the distance is not.
        on.at(conversation, 100.0);
        const float middleY = (w.y() + g.y()) / 2;
        EXPECT_NEAR(cameraAt(on.scene()).y(), middleY + 5.0f, 0.6f) << cameraAt(on.scene());
        EXPECT_NEAR(cameraAt(on.scene()).x(), (w.x() + g.x()) / 2, 0.6f);
        screentest::picture("conversation_two_shot_north");
        // The first update finishes the first shot, the second hands over. The second element now
        // has the camera but has not started, the one moment when placing it to the south can
        // affect its shot.
        on.at(conversation, 100.1);
        on.at(conversation, 100.2);
        MexTransform3d south;
        south.setPosition(MexPoint3d((w.x() + g.x()) / 2, w.y() - 20.0f, 8.0f));
        on.element(conversation, 1).camera()->globalTransform(south);
        const float zBefore = cameraAt(on.scene()).z();
        on.at(conversation, 100.2);
        EXPECT_NEAR(cameraAt(on.scene()).y(), middleY - 5.0f, 0.6f) << cameraAt(on.scene());
        screentest::picture("conversation_two_shot_south");
        (void)zBefore;

        // Over the high ground: 1 above it, plus the offset.
        on.at(conversation, 100.3);
        // Finish at 100.3, hand over and then start at 100.4; the position is read only after the
        // start has placed the camera.
        on.at(conversation, 100.4);
        on.at(conversation, 100.4);
        const MexPoint3d shot = cameraAt(on.scene());
        EXPECT_NEAR(shot.x(), high.x(), 0.05f);
        EXPECT_NEAR(shot.y(), high.y(), 0.05f);
        const float ground = level.terrainHeight(shot.x(), shot.y());
        W4dEntity* pHead = nullptr;
        // The head's height comes from the model's link where there is one, otherwise from the
        // wizard's position.
        const float head = wizard.pEntity()->findLink("head", &pHead) ? pHead->globalTransform().position().z()
                                                                        : from.z();
        // Makes sure that the ground and not the head decides the camera's height, without which
        // the next check would prove nothing. With ground at 4, say, the camera belongs at 4 + 1 +
        // 0.5 = 5.5.
        ASSERT_GT(ground + 1.0f, head) << "the ground is higher than the head";
        EXPECT_NEAR(shot.z(), ground + 1.0f + 0.5f, 1e-3f);
        screentest::picture("conversation_high_ground");

        // The goblin sent 5 in front of the wizard, facing it; the wizard's cast made with the
        // mana it lacked.
        on.at(conversation, 100.5);
        on.at(conversation, 100.6);
        on.at(conversation, 100.6);
        // Nothing runs the battle in between, so the goblin has not moved and the order is still
        // at the front of its queue. The cast gives null for any other kind of order.
        const auto* pMove = dynamic_cast<const VLLogMoveAndTurnOperation*>(goblin.strategyQueue().front());
        ASSERT_NE(pMove, nullptr);
        MexVec3 x;
        // The wizard still has the facing set above, so 5 along its X axis is the spot the
        // script's "distance 5" asks for.
        wizard.pEntity()->globalTransform().xBasis(x);
        const MexPoint3d wizardAt = positionOf(wizard);
        EXPECT_NEAR(pMove->position().x(), wizardAt.x() + 5.0f * x.x(), 1e-3f);
        EXPECT_NEAR(pMove->position().y(), wizardAt.y() + 5.0f * x.y(), 1e-3f);
        EXPECT_EQ(pMove->facePoint(), wizardAt);
        EXPECT_EQ(static_cast<VLLogWizard&>(wizard).mana(), 0) << "raised to the cost of 20 and spent";
        (void)goblins;
    });
}

// Reads both the viewport's numbers and the drawn pixels, since a right band alone would not show
// that the rows outside it were cleared.
TEST(VLGuiConversationPlayer, GoingWidescreenNarrowsTheBattleToABandBetweenBlackBars)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        const RenViewportState& viewport = on.scene().viewportState();
        ASSERT_EQ(viewport.viewportHeight(), 480);
        // The conversation camera where the game camera was.
        auto pConversation = on.start("{\ntime 0\n{\nwidescreen go_widescreen x 0\n}\n}\n");
        on.at(*pConversation, 100.0);
        on.at(*pConversation, 100.05);
        // The 480 rows split into 80 of bar, 320 of battle and 80 of bar, the full width kept.
        EXPECT_EQ(viewport.viewportY(), 80);
        EXPECT_EQ(viewport.viewportHeight(), 320);
        EXPECT_EQ(viewport.viewportWidth(), 640);
        const rentest::Frame frame = screentest::picture("conversation_widescreen");
        EXPECT_EQ(frame.count(0, 0, 640, 80, black), 640 * 80) << "the top bar";
        EXPECT_EQ(frame.count(0, 400, 640, 480, black), 640 * 80) << "the bottom bar";
        // A tenth of the band, 20480 of its 204800 pixels, has to be lit; dark parts of the battle
        // are thus allowed.
        EXPECT_GT(frame.count(0, 80, 640, 400, [](std::uint32_t p) { return !black(p); }), 640 * 320 / 10)
            << "the battle in the band";
    });
}

// Each piece of state is first set to something other than what a conversation sets, so that both
// the taking and the giving back can be told from no change at all.
TEST(VLGuiConversationDescriptor, StartTakesTheBattleAndTheEndOfTheLastElementGivesItBack)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        W4dSceneManager& scenes = *W4dManager::instance().sceneManager();
        const RenColour grey(0.25f, 0.5f, 0.75f, 1.0f);
        scenes.backgroundColour(grey);
        // Neither the 1 a conversation runs at nor a value it could restore by chance.
        SimManager::instance().simTime().rate(3.0);
        VLLogActor& wizard = *on.protagonists[0];
        VLLogActor& goblin = *on.protagonists[1];
        VLLogWizard& raider = static_cast<VLLogWizard&>(actor(2, "wizard_chaos"));
        // A third protagonist from the other race, so that wizards of two races are held and
        // released.
        on.protagonists[2] = &raider;
        ASSERT_TRUE(on.overlayScene()->renderEnabled());
        on.cursor().show();
        W4dSoundManager::instance().useEarModel(true);

        // This script has the word "conversation" before its brace and the other tests' scripts do
        // not; both forms load.
        auto pConversation = on.start("conversation\n{\ntime 0\n{\ncut_to p2\n}\n}\n");
        VLGuiConversationDescriptorI& conversation = *pConversation;
        EXPECT_FALSE(conversation.finished());
        EXPECT_NE(on.scene().pCamera(), &on.gameCamera()) << "a camera of its own";
        EXPECT_EQ(text(scenes.backgroundColour()), text(RenColour(0.0f, 0.0f, 0.0f, 1.0f)));
        EXPECT_FALSE(on.overlayScene()->renderEnabled());
        EXPECT_FALSE(on.cursor().isShown());
        EXPECT_FALSE(W4dSoundManager::instance().usesEarModel());
        EXPECT_EQ(SimManager::instance().simTime().rate(), 1.0);
        EXPECT_TRUE(VLLogScenario::instance().isFrozen());
        EXPECT_TRUE(goblin.hasConversationControl());
        EXPECT_EQ(wizard.activity(), VLLogActivityCode::CONVERSATION) << "the protagonists' races' wizards held";
        EXPECT_EQ(raider.activity(), VLLogActivityCode::CONVERSATION);
        screentest::picture("conversation_started");

        // The cut starts at 100.0 and is done at 100.1, yet the battle stays taken until the
        // update at 100.2 finds no further element.
        on.at(conversation, 100.0);
        on.at(conversation, 100.1);
        EXPECT_FALSE(conversation.finished()) << "the element is done; the next update gives the battle back";
        on.at(conversation, 100.2);
        EXPECT_TRUE(conversation.finished());
        EXPECT_EQ(on.scene().pCamera(), &on.gameCamera());
        EXPECT_EQ(text(scenes.backgroundColour()), text(RenColour(0.0f, 0.0f, 0.0f, 1.0f))) << "kept until the conversation goes";
        EXPECT_TRUE(on.overlayScene()->renderEnabled());
        EXPECT_TRUE(on.cursor().isShown());
        EXPECT_TRUE(W4dSoundManager::instance().usesEarModel());
        EXPECT_EQ(SimManager::instance().simTime().rate(), 3.0);
        EXPECT_FALSE(VLLogScenario::instance().isFrozen());
        EXPECT_FALSE(goblin.hasConversationControl());
        EXPECT_EQ(wizard.activity(), VLLogActivityCode::NONE);
        EXPECT_EQ(raider.activity(), VLLogActivityCode::NONE);
        // The background colour is the one thing that waits for the deletion; all the rest came
        // back with the end of the last element.
        pConversation.reset();
        // The colour of before, not the one that the subtitles' overlay set.
        EXPECT_EQ(text(scenes.backgroundColour()), text(grey));
        app.frame();
        screentest::picture("conversation_given_back");

        // A missing file: finished at once, nothing of the battle taken but the heads-up scene
        // and the cursor, which the conversation's deletion gives back.
        auto pMissing = std::make_unique<VLGuiConversationDescriptorI>();
        // No file of this name is written, so start fails to load it. The time of 200 keeps clear
        // of the first conversation's.
        pMissing->setFileName(string("none.cnv"));
        pMissing->setProtagonists(on.protagonists);
        pMissing = on.begin(std::move(pMissing), 200.0);
        EXPECT_TRUE(pMissing->finished());
        EXPECT_FALSE(VLLogScenario::instance().isFrozen());
        EXPECT_EQ(on.scene().pCamera(), &on.gameCamera());
        EXPECT_EQ(text(scenes.backgroundColour()), text(grey));
        // With no script loaded there are no subtitles either, so callers have to check the
        // pointer.
        EXPECT_EQ(pMissing->subtitles(), nullptr);
        EXPECT_FALSE(on.overlayScene()->renderEnabled());
        EXPECT_FALSE(on.cursor().isShown());
        pMissing.reset();
        EXPECT_TRUE(on.overlayScene()->renderEnabled());
        EXPECT_TRUE(on.cursor().isShown());
    });
}

// The elements at index 2 and 3 still take effect after a skip, seen by the changed disposition
// and the band. Those at 1 and 4 are dropped, one while under way and one before its turn.
TEST(VLGuiConversationDescriptor, ASkipDropsTheUnmarkedElementsAndPlaysTheMarkedOnes)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        VLLogScenario& scenario = VLLogScenario::instance();
        ASSERT_EQ(scenario.disposition(1, 2), Disposition::ENEMY);
        VLLogActor& wizard = *on.protagonists[0];
        auto pConversation = on.start("{\ntime 0\n{\ncut_to p1\nanimation p1 on_idle\n}\ntime 0\n{\nlook_at p2 time 3\n}\n"
                                      "time 0\n{\ncut_to p2\nanimation p1 cancel_conversation_animation\n"
                                      "disposition hero raiders allies\n}\ntime 0\n{\nwidescreen go_widescreen x 0\n}\n"
                                      "time 0\n{\ncut_to all\n}\n}\n");
        VLGuiConversationDescriptorI& conversation = *pConversation;
        // Start, finish and hand over; the further update at 100.2 starts the look, which would
        // last until 103.2.
        on.at(conversation, 100.0);
        on.at(conversation, 100.1);
        on.at(conversation, 100.2);
        ASSERT_EQ(conversation.currentElement(), 1u);
        on.at(conversation, 100.2);
        ASSERT_TRUE(on.element(conversation, 1).cameraMoving()) << "the look under way";

        // Skipped: the current element and the last are dropped unplayed, the marked ones play
        // without their camera shots.
        const MexPoint3d where = cameraAt(on.scene());
        // This only asks for the skip; the updates that follow carry it out.
        pConversation->setTerminating(true);
        double t = 100.3;
        // At most 20 updates, the last at 102.2 and so before the look's own end at 103.2. The
        // loop can therefore only finish the conversation if the look was really cut off.
        for (int i = 0; i < 20 && !conversation.finished(); ++i, t += 0.1)
            on.at(conversation, t);
        ASSERT_TRUE(conversation.finished());
        EXPECT_TRUE(on.element(conversation, 1).isSkipping());
        EXPECT_EQ(scenario.disposition(1, 2), Disposition::ALLY) << "both ways";
        EXPECT_EQ(scenario.disposition(2, 1), Disposition::ALLY);
        // Read after the conversation's end and a drawn frame: the band is still there while the
        // conversation object exists.
        EXPECT_EQ(on.scene().viewportState().viewportHeight(), 320) << "the marked band";
        EXPECT_TRUE(on.element(conversation, 4).isSkipping());
        // An untouched target transform, at the origin, shows that the dropped shot was not even
        // computed.
        EXPECT_EQ(on.element(conversation, 4).targetTransform().position(), MexPoint3d()) << "never placed";
        (void)where;
        (void)wizard;
        EXPECT_EQ(on.scene().pCamera(), &on.gameCamera());
        EXPECT_FALSE(VLLogScenario::instance().isFrozen());
    });
}

// The conversation is set up by hand and never started, so the emptied slot and the terminating
// flag come from the actor's deletion alone, without any update of the conversation.
TEST(VLGuiConversationDescriptor, ADeletedPrimeProtagonistIsForgottenAndCutsTheConversationShort)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        VLLogActor& goblin = *on.protagonists[1];
        const std::filesystem::path folder = std::filesystem::current_path();
        testsupport::writeFile(folder / "test.cnv", "{\ntime 0\n{\ncut_to p2\n}\ntime 0\n{\nprocess_on_early_termination\n}\n}\n");
        auto pConversation = std::make_unique<VLGuiConversationDescriptorI>();
        pConversation->setFileName(string("test.cnv"));
        pConversation->setProtagonists(on.protagonists);
        pConversation->setPrimeActor(&goblin);
        // Killed while the conversation waits; the world deletes the body.
        SimTime& clock = SimManager::instance().simTime();
        // The body is deleted some time after the death, so the clock runs at 20 times its rate to
        // get there in fewer frames.
        clock.rate(20.0);
        clock.maxFrameTime(0.25);
        // Updates the battle with the frames, without which the goblin would neither die nor be
        // removed. It has to live as long as the loop below.
        screentest::FrameResponder responder([&] { on.battle().update(); });
        goblin.takeDamage(goblin.hitPoints(), VLPhysRace::RACE_2, false);
        // Waits for the slot to empty and gives up after 4000 frames, so a failure ends in the
        // check below and not in a hang. Protagonists are counted from 1 here: 2 is the goblin at
        // index 1.
        for (int i = 0; i < 4000 && pConversation->protagonist(2); ++i)
            app.frame();
        ASSERT_EQ(pConversation->protagonist(2), nullptr) << "the slot emptied";
        EXPECT_EQ(pConversation->primeActor(), nullptr);
        EXPECT_TRUE(pConversation->terminating());
        EXPECT_EQ(pConversation->protagonist(1), on.protagonists[0]);
        // The conversation cleared its own slot but not the fixture's, which still points at the
        // deleted goblin.
        on.protagonists[1] = nullptr;
    });
}

// Deletes the conversation when it has the most to give back: its own camera in motion, the band
// in place, and the scenario frozen.
TEST(VLGuiConversationDescriptor, DeletedMidwayTheNextFrameDrawsTheGameCameraOverTheWholeView)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        // Differs from the rate of 1 a conversation sets, so the value read after the deletion
        // must have been restored.
        SimManager::instance().simTime().rate(2.0);
        auto pConversation = on.start("{\ntime 0\n{\ncut_to p1 distance 6 height_offset 2\nwidescreen go_widescreen x 0\n}\n"
                                      "time 0\n{\nscroll_camera p2 time 5\n}\n}\n");
        // The cut and the band start at 100.0, finish at 100.1 and hand over at 100.2; at 101.0
        // the scroll is under way, with some four of its 5 seconds left.
        on.at(*pConversation, 100.0);
        on.at(*pConversation, 100.1);
        on.at(*pConversation, 100.2);
        on.at(*pConversation, 101.0);
        ASSERT_TRUE(on.element(*pConversation, 1).cameraMoving());
        screentest::picture("conversation_before_deletion");
        pConversation.reset();
        EXPECT_EQ(on.scene().pCamera(), &on.gameCamera());
        EXPECT_FALSE(VLLogScenario::instance().isFrozen());
        EXPECT_EQ(SimManager::instance().simTime().rate(), 2.0);
        EXPECT_TRUE(on.overlayScene()->renderEnabled());
        EXPECT_TRUE(on.cursor().isShown());
        // The viewport's height is checked only after frames have been drawn with the game camera.
        app.frames(2);
        EXPECT_EQ(on.scene().viewportState().viewportHeight(), 480);
        const rentest::Frame frame = screentest::picture("conversation_deleted_midway");
        // Some of the battle may be black by itself, so fewer than half of the old top bar's
        // pixels is taken as proof that the bar is gone.
        EXPECT_LT(frame.count(0, 0, 640, 80, black), 640 * 80 / 2) << "no bar left";
    });
}

// The wizard held here is not a protagonist; it is held because the wolf is of its race. When the
// wolf is deleted, its empty slot no longer leads to that race, and the release at the end must
// still reach the wizard.
TEST(VLGuiConversationDescriptor, AProtagonistDeletedWhilePlayingStillHasItsRacesWizardReleasedAtTheEnd)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle on(app);
        VLLogActor& wolf = actor(2, "wolf");
        VLLogActor& raider = actor(2, "wizard_chaos");
        // Takes the goblin's place as p2, and must be set before start, which hands the list to
        // the conversation.
        on.protagonists[1] = &wolf;
        // At the battle's own time, which its updates go on from.
        auto pConversation = on.start("{\ntime 0\n{\nprocess_on_early_termination\n}\ntime 0\n{\ncut_to p2\n}\n}\n",
                                      W4dManager::instance().runningTime());
        ASSERT_EQ(raider.activity(), VLLogActivityCode::CONVERSATION);
        // The battle runs on at a raised rate while the conversation waits in its first element.
        SimTime& clock = SimManager::instance().simTime();
        // As above, a raised rate to shorten the wait for the body's deletion; it is set after
        // start because a conversation sets the rate to 1.
        clock.rate(20.0);
        clock.maxFrameTime(0.25);
        screentest::FrameResponder responder([&] { on.battle().update(); });
        wolf.takeDamage(wolf.hitPoints(), VLPhysRace::RACE_1, false);
        for (int i = 0; i < 4000 && pConversation->protagonist(2); ++i)
            app.frame();
        ASSERT_EQ(pConversation->protagonist(2), nullptr);
        // No prime actor was named here; losing a protagonist while playing is enough to end the
        // conversation early.
        EXPECT_TRUE(pConversation->terminating());
        for (int i = 0; i < 20 && !pConversation->finished(); ++i)
        {
            // Updated without setting the time, which the running battle moves on by itself;
            // setting it would jump the clock under the battle's updates.
            pConversation->update();
            app.frame();
        }
        ASSERT_TRUE(pConversation->finished());
        EXPECT_EQ(raider.activity(), VLLogActivityCode::NONE) << "the raiders' wizard released";
        EXPECT_EQ(on.protagonists[0]->activity(), VLLogActivityCode::NONE);
    });
}

