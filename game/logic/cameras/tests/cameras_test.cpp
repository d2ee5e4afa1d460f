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
