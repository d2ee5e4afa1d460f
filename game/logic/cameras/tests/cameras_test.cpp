// The camera service over the demo level: which camera is current as cameras are added and
// switched, the registry's zenith settings, following an actor, clearing, and the world's
// teardown.

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/tests/camerasfixture.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "devices/keyevent.hpp"
#include "maths/vec3.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/tests/readback.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/subject.hpp"
#include "world/tests/scenefixture.hpp"

#include <cmath>
#include <numbers>
#include <chrono>
#include <sstream>
#include <thread>

namespace
{
constexpr double PI = std::numbers::pi;

float degrees(double d)
{
    return float(d * PI / 180.0);
}

class Cameras : public camtest::CamerasTest
{
protected:
    VLLogCameras& cameras() { return VLLogCameras::instance(); }
    MexPoint2d middle() const { return MexPoint2d(float(pLevel_->xLength() / 2), float(pLevel_->yLength() / 2)); }
    VLLogVLZenithMotionConstraint& zenith()
    {
        return *dynamic_cast<VLLogVLZenithMotionConstraint*>(cameras().currentMotionConstraint());
    }
    MexEulerAngles anglesOf(const W4dEntity& entity) const
    {
        MexEulerAngles angles;
        entity.globalTransform().rotation(angles);
        return angles;
    }
    // Where the world point shows in the current camera's view, in a 640 x 480 window; or in
    // the view it would have from the transform.
    MexPoint2d onScreen(const MexPoint3d& world) { return onScreen(world, cameras().currentCamera().globalTransform()); }
    MexPoint2d onScreen(const MexPoint3d& world, const MexTransform3d& from)
    {
        MexPoint3d local = world;
        from.transformInverse(local);
        return cameras().currentCamera().pRenCamera().project(local, RenRect{0, 0, 640, 480});
    }
    // Frames of the service on the real clock that its controls read: the key (or, without one,
    // the command pulsed each frame, as the screen edges do) held for some, then let go for more.
    void hold(SDL_Scancode scancode, std::int32_t pulsed, int heldFrames, int releasedFrames, int frameMs)
    {
        if (scancode != SDL_SCANCODE_UNKNOWN)
            key(scancode, true);
        for (int i = 0; i < heldFrames + releasedFrames; ++i)
        {
            if (i == heldFrames && scancode != SDL_SCANCODE_UNKNOWN)
                key(scancode, false);
            if (i < heldFrames && scancode == SDL_SCANCODE_UNKNOWN)
                cameras().currentMotionControl().pulseCommand(pulsed);
            std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
            cameras().update();
        }
    }
};
} // namespace

TEST_F(Cameras, TheFirstZenithCameraBecomesCurrentAndOthersWaitForASwitch)
{
    EXPECT_EQ(cameras().nCameras(), 0u);
    EXPECT_EQ(cameras().currentCameraIndex(), -1);
    cameras().camera(0);
    EXPECT_EQ(cameras().currentCameraIndex(), -1) << "no camera to switch to";

    cameras().addCamera(VLLogCameras::FLIGHT_SIM, middle());
    EXPECT_EQ(cameras().nCameras(), 1u);
    EXPECT_EQ(cameras().currentCameraIndex(), -1);
    cameras().camera(0);
    EXPECT_EQ(cameras().currentCameraIndex(), -1) << "a switch without a current camera changes nothing";

    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    EXPECT_EQ(cameras().currentCameraIndex(), 1);
    EXPECT_EQ(pScene_->pCamera(), &cameras().currentCamera());
    VLLogKeyboardMotionControl& zenithControl = cameras().currentMotionControl();
    EXPECT_TRUE(zenithControl.isActive());

    cameras().addCamera(VLLogCameras::GROUND, middle());
    cameras().addCamera(static_cast<VLLogCameras::CameraType>(7), middle());
    EXPECT_EQ(cameras().nCameras(), 3u) << "an unknown type adds nothing";
    EXPECT_EQ(cameras().currentCameraIndex(), 1);
    EXPECT_TRUE(zenithControl.isActive());

    // The current index or one beyond the list: nothing moves.
    const MexTransform3d before = cameras().currentCamera().globalTransform();
    zenithControl.motionState().turn = 0.5;
    cameras().camera(1);
    cameras().camera(3);
    EXPECT_EQ(cameras().currentCameraIndex(), 1);
    EXPECT_EQ(zenithControl.motionState().turn, 0.5) << "no moveTo";
    EXPECT_TRUE(camtest::nearTransform(cameras().currentCamera().globalTransform(), before, 0.0f));

    // The flight camera comes to where the zenith camera was.
    cameras().camera(0);
    EXPECT_EQ(cameras().currentCameraIndex(), 0);
    EXPECT_EQ(pScene_->pCamera(), &cameras().currentCamera());
    EXPECT_FALSE(zenithControl.isActive());
    EXPECT_TRUE(cameras().currentMotionControl().isActive());
    EXPECT_EQ(cameras().currentMotionConstraint(), nullptr);
    EXPECT_TRUE(camtest::nearTransform(MexTransform3d(cameras().currentCamera().globalTransform().position()),
                                       MexTransform3d(before.position())));
    EXPECT_NEAR(cameras().currentCamera().yonClipDistance(), 2000.0, 1e-9);
    EXPECT_NEAR(dynamic_cast<W4dPerspectiveCamera&>(cameras().currentCamera()).verticalFieldOfView(), degrees(40),
                1e-6);
}

TEST_F(Cameras, ZenithCamerasTakeTheRegistryAnglesOnlyWithoutARotationOfTheirOwn)
{
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    EXPECT_NEAR(anglesOf(cameras().currentCamera()).azimuth(), degrees(-90), 1e-4);
    EXPECT_NEAR(anglesOf(cameras().currentCamera()).roll(), 0.0f, 1e-4);
    EXPECT_NEAR(zenith().heading(), degrees(-90), 1e-4);
    EXPECT_NEAR(cameras().viewHeading(), degrees(90), 1e-4);
    EXPECT_NEAR(cameras().currentCamera().yonClipDistance(), 1000.0, 1e-9);
    EXPECT_NEAR(dynamic_cast<W4dPerspectiveCamera&>(cameras().currentCamera()).verticalFieldOfView(), degrees(40),
                1e-6)
        << "a VFOV below 0.0001";

    const MexPoint2d m = middle();
    cameras().addCamera(VLLogCameras::VL_ZENITH,
                        MexTransform3d(MexEulerAngles(degrees(30), degrees(60), 0.0f), MexPoint3d(m.x(), m.y(), 0)));
    EXPECT_EQ(cameras().currentCameraIndex(), 1);
    EXPECT_TRUE(cameras().currentMotionControl().isActive());
    EXPECT_NEAR(zenith().heading(), degrees(30), 1e-4);
    EXPECT_NEAR(anglesOf(cameras().currentCamera()).azimuth(), degrees(30), 1e-4);

    cameras().clear();
    setting("Zenith azimuth", "0");
    setting("Zenith VFOV", "55");
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    EXPECT_NEAR(cameras().viewHeading(), float(PI), 1e-5) << "azimuth 0";
    EXPECT_NEAR(dynamic_cast<W4dPerspectiveCamera&>(cameras().currentCamera()).verticalFieldOfView(), degrees(55),
                1e-6);
}

TEST_F(Cameras, ZenithHeightsAreCorrectedFromTheRegistry)
{
    struct Case
    {
        const char* minHeight;
        const char* maxHeight;
        float expectedMin;
        float expectedMax;
    };
    for (const Case& k : {Case{"100", "60", 59, 60}, Case{"2", "", 6, 60}, Case{"", "0.00001", 6, 60},
                          Case{"12.5", "80", 12.5f, 80}})
    {
        setting("Zenith min height", k.minHeight);
        setting("Zenith max height", k.maxHeight);
        cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
        EXPECT_FLOAT_EQ(zenith().minHeight(), k.expectedMin) << k.minHeight << " " << k.maxHeight;
        EXPECT_FLOAT_EQ(zenith().maxHeight(), k.expectedMax) << k.minHeight << " " << k.maxHeight;
        cameras().clear();
    }
}

TEST_F(Cameras, AFollowedActorKeepsTheViewButTurningAndZoomingStillAct)
{
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    const MexPoint2d m = middle();
    auto* pEntity = new W4dEntity(pLevel_->domainAt(m.x() + 4, m.y()), MexTransform3d());
    pEntity->globalTransform(MexTransform3d(MexPoint3d(m.x() + 4, m.y(), 0)));
    auto* pActor = new W4dSubject(pEntity);
    cameras().follow(pActor);
    EXPECT_TRUE(cameras().isFollowingActor());
    EXPECT_TRUE(cameras().isFollowing(pActor));
    cameras().update();
    EXPECT_NEAR(zenith().targetX(), m.x() + 4, 1e-3);
    EXPECT_NEAR(zenith().targetY(), m.y(), 1e-3);

    key(SDL_SCANCODE_UP, true);
    key(SDL_SCANCODE_KP_7, true);
    const float heading = zenith().heading();
    // The zenith control runs on real time.
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cameras().update();
    }
    key(SDL_SCANCODE_UP, false);
    key(SDL_SCANCODE_KP_7, false);
    EXPECT_NEAR(zenith().targetX(), m.x() + 4, 1e-3) << "the pan keys have no lasting effect";
    EXPECT_NEAR(zenith().targetY(), m.y(), 1e-3);
    EXPECT_EQ(cameras().currentMotionControl().motionState().forward, 0.0);
    EXPECT_GT(cameras().currentMotionControl().motionState().turn, 0.0) << "turning still acts";
    EXPECT_GT(zenith().heading(), heading + 0.01f);

    // The actor goes: the service forgets it before it is deleted.
    pActor->notifyObservers(0);
    delete pActor;
    EXPECT_FALSE(cameras().isFollowingActor());
    cameras().update();

    auto* pOther = new W4dSubject(new W4dEntity(pLevel_->domainAt(m), MexTransform3d(MexPoint3d(m.x(), m.y(), 0))));
    cameras().follow(pOther);
    cameras().clear();
    EXPECT_FALSE(cameras().isFollowingActor()) << "clear forgets the actor";
    EXPECT_EQ(pOther->nObservers(), 0u);
    delete pOther;
}

TEST_F(Cameras, SuspendingTheControlStopsItsMotionUntilResumed)
{
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    VLLogKeyboardMotionControl& control = cameras().currentMotionControl();
    cameras().suspendMotionControl();
    EXPECT_FALSE(control.isActive());
    EXPECT_TRUE(control.isSuspended());
    EXPECT_EQ(VLLogCameraMotionControl::dispatchKeyEvent(DevKeyEvent(200, DevButtonEvent::PRESS, true)), 0);
    cameras().resumeMotionControl();
    EXPECT_TRUE(control.isActive());
    EXPECT_FALSE(control.isSuspended());

    W4dCamera* pClone = cameras().cloneCurrentCamera();
    EXPECT_EQ(pClone->pParent(), cameras().currentCamera().pParent());
    EXPECT_TRUE(camtest::nearTransform(pClone->localTransform(), cameras().currentCamera().localTransform(), 0.0f));
    EXPECT_NEAR(pClone->hitherClipDistance(), 0.5, 1e-6);
    EXPECT_NEAR(pClone->yonClipDistance(), 1000.0, 1e-9);
    delete pClone;
    EXPECT_EQ(cameras().nCameras(), 1u) << "the clone is not listed";

    std::ostringstream print;
    print << cameras();
    EXPECT_NE(print.str().find(" start"), std::string::npos);
    EXPECT_NE(print.str().find("VLLogCamerasImpl "), std::string::npos);
}

TEST_F(Cameras, TheWorldsTeardownRemovesEveryCameraAndKeepsTheIndex)
{
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    cameras().addCamera(VLLogCameras::FLIGHT_SIM, middle());
    cameras().addCamera(VLLogCameras::GROUND, middle());
    ASSERT_EQ(VLLogCameraMotionControl::controls().size(), 3u);
    VLLogScenario::instance().teardown();
    EXPECT_EQ(cameras().nCameras(), 0u);
    EXPECT_EQ(VLLogCameraMotionControl::controls().size(), 0u);
    EXPECT_EQ(VLLogCameraMotionControl::activeControl(), nullptr);
    EXPECT_EQ(cameras().currentCameraIndex(), 0);
    cameras().update();
    // The game data's level is cleared by the teardown; the next game gives it again.
    VLLogScenario::instance().gameData().setLevel(pLevel_.get());
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    EXPECT_EQ(cameras().currentCameraIndex(), 0);
}

TEST_F(Cameras, TheZenithCameraShowsTheTerrain)
{
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    cameras().currentCamera().setViewport(RenRect{0, 0, 64, 48});
    RenDevice& device = *pManager_->pDevice();
    pManager_->backgroundColour(RenColour(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(device.startFrame());
    W4dManager::instance().render();
    const rentest::Frame frame = rentest::readBack();
    device.endFrame();
    const auto background = [](std::uint32_t p) { return rentest::near(p, 255, 0, 255); };
    ASSERT_EQ(frame.width, 64u);
    EXPECT_EQ(frame.count(30, 24, 34, 28, background), 0) << "the target point in the middle of the view is ground";
    const int sky = frame.count(0, 0, frame.width, frame.height, background);
    EXPECT_GT(sky, 0) << "the small level ends within the view";
    EXPECT_LT(sky, int(frame.width * frame.height * 2 / 3)) << "the ground fills a good part of it";
}

// The picture shows the cameras' side axis (the motion state's, the way the side velocity moves)
// on the right of the screen. On that picture each camera's keys and the screen edges move the
// view the way they point: seen by where a fixed point of the world goes on the screen.
TEST_F(Cameras, TheSideAxisShowsOnTheRightAndTheKeysMoveTheViewTheWayTheyPoint)
{
    cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
    cameras().currentCamera().setViewport(RenRect{0, 0, 64, 48});
    RenDevice& device = *pManager_->pDevice();
    const auto draw = [&] {
        EXPECT_TRUE(device.startFrame());
        W4dManager::instance().render();
        rentest::Frame frame = rentest::readBack();
        device.endFrame();
        return frame;
    };
    {
        // A cube 25 ahead of the camera and 6 along its side axis, found by what it changes.
        const MexTransform3d& view = cameras().currentCamera().globalTransform();
        const MexVec3& side = cameras().currentMotionControl().motionState().sideAxis;
        MexPoint3d at(25.0f + 6.0f * side.x(), 6.0f * side.y(), 6.0f * side.z());
        view.transform(at);
        const rentest::Frame without = draw();
        auto* pCube = new W4dEntity(pLevel_->domainAt(at.x(), at.y()), MexTransform3d());
        pCube->globalTransform(MexTransform3d(at));
        pCube->physicalObject(w4dtest::cubeObject(2.0f, w4dtest::glowing(RenColour(1.0f, 0.0f, 1.0f))));
        const rentest::Frame with = draw();
        delete pCube;
        int changed = 0, right = 0;
        for (std::uint32_t y = 0; y < with.height; ++y)
            for (std::uint32_t x = 0; x < with.width; ++x)
                if (with.at(x, y) != without.at(x, y))
                    ++changed, right += x >= with.width / 2 ? 1 : 0;
        ASSERT_GT(changed, 4) << "the cube shows";
        EXPECT_EQ(right, changed) << "the side axis is drawn on the right";
    }

    // The zenith camera, looking at the middle of the small level each time. A pan moves the point
    // the view looks at across the picture the way the key points (measured in the picture seen
    // before); a turn swings a point ahead of it (up the picture) the other way.
    constexpr float MOVED = 5.0f;
    struct Case
    {
        const char* what;
        SDL_Scancode scancode;
        std::int32_t pulsed;
        // The view's way in the picture: +1 right or up, -1 left or down.
        float right, up;
    };
    const Case zenithCases[] = {{"Right arrow", SDL_SCANCODE_RIGHT, 0, 1, 0},
                                {"Left arrow", SDL_SCANCODE_LEFT, 0, -1, 0},
                                {"Up arrow", SDL_SCANCODE_UP, 0, 0, 1},
                                {"Down arrow", SDL_SCANCODE_DOWN, 0, 0, -1},
                                {"right edge", SDL_SCANCODE_UNKNOWN, 5, 1, 0},
                                {"left edge", SDL_SCANCODE_UNKNOWN, 4, -1, 0},
                                {"top edge", SDL_SCANCODE_UNKNOWN, 0, 0, 1},
                                {"bottom edge", SDL_SCANCODE_UNKNOWN, 1, 0, -1},
                                {"keypad 7 turns left", SDL_SCANCODE_KP_7, 0, -1, 0},
                                {"keypad 9 turns right", SDL_SCANCODE_KP_9, 0, 1, 0}};
    for (const Case& c : zenithCases)
    {
        SCOPED_TRACE(c.what);
        cameras().clear();
        cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
        cameras().currentMotionControl().moveTo(MexPoint3d(middle().x(), middle().y(), 0));
        const MexTransform3d start = cameras().currentCamera().globalTransform();
        const auto target = [&] { return MexPoint3d(zenith().targetX(), zenith().targetY(), 0); };
        const MexPoint3d looked = target();
        const float h = zenith().heading();
        const MexPoint3d ahead(looked.x() + 5.0f * std::cos(h), looked.y() + 5.0f * std::sin(h), 0);
        const MexPoint2d aheadBefore = onScreen(ahead);
        hold(c.scancode, c.pulsed, 8, 4, 20);
        const bool turn = c.scancode == SDL_SCANCODE_KP_7 || c.scancode == SDL_SCANCODE_KP_9;
        // Pixels grow to the right and down.
        const MexPoint2d from = turn ? aheadBefore : onScreen(looked, start);
        const MexPoint2d to = turn ? onScreen(ahead) : onScreen(target(), start);
        const float right = (turn ? -1.0f : 1.0f) * (to.x() - from.x()), up = from.y() - to.y();
        if (c.right != 0)
        {
            EXPECT_GT(c.right * right, MOVED) << "from " << from << " to " << to;
        }
        if (c.up != 0)
        {
            EXPECT_GT(c.up * up, MOVED) << "from " << from << " to " << to;
        }
    }

    // The flight camera, looking level along the world's x from where the zenith camera was, at
    // a point straight ahead. Its rates and velocities last until the keypad's 0 stops them.
    const Case flightCases[] = {{"Right arrow turns right", SDL_SCANCODE_RIGHT, 0, 1, 0},
                                {"Left arrow turns left", SDL_SCANCODE_LEFT, 0, -1, 0},
                                {"keypad 3", SDL_SCANCODE_KP_3, 0, 1, 0},
                                {"keypad 1", SDL_SCANCODE_KP_1, 0, -1, 0}};
    for (const Case& c : flightCases)
    {
        SCOPED_TRACE(c.what);
        cameras().clear();
        cameras().addCamera(VLLogCameras::FLIGHT_SIM, middle());
        cameras().addCamera(VLLogCameras::VL_ZENITH, middle());
        cameras().camera(0);
        MexPoint3d point(30, 0, 0);
        cameras().currentCamera().globalTransform().transform(point);
        const MexPoint2d before = onScreen(point);
        // A slow turn takes a few frames to show: the camera's target takes a transform only when
        // it differs by more than the maths tolerance.
        hold(c.scancode, 0, 20, 0, 30);
        hold(SDL_SCANCODE_KP_0, 0, 1, 0, 30);
        const MexPoint2d after = onScreen(point);
        EXPECT_GT(c.right * (before.x() - after.x()), MOVED) << "from " << before << " to " << after;
    }
}
