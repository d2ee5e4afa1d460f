/*
 * Creates the battle's cameras, switches between them and moves them each frame. A camera, its
 * constraint and its motion control are stored at the same index of three parallel lists, and one
 * index selects the current trio. A zenith camera makes itself current when added; the other types
 * wait until camera() switches to them, which needs a current camera first. update() steps the
 * controls and then carries the current one to the followed actor. The public class forwards to
 * the implementation object, which is also the observer attached to that actor.
 */
#include "game/logic/cameras/cameras.hpp"

#include "game/logic/cameras/camerasettings.hpp"
#include "game/logic/cameras/freeconstraints.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/progressreporter.hpp"
#include "containers/pvector.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timesources.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/entitytransformtarget.hpp"
#include "world/manager.hpp"
#include "world/observer.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/soundmanager.hpp"
#include "world/subject.hpp"

#include <numbers>
#include <ostream>

namespace
{
// For example, 90 degrees give about 1.5708.
float radiansOfDegrees(double degrees)
{
    return float(degrees * std::numbers::pi / 180.0);
}

// Without an error reporter the message is dropped.
void report(const char* pText)
{
    if (hasErrorReporter())
        errorReporter().information(pText, 0);
}

// A missing or unreadable setting comes back as 0, which the callers below replace by a default
// where 0 makes no sense.
double settingNumber(std::string_view name)
{
    return vlLogCameraSettingNumber(vlLogCameraSettingText(name));
}

// The camera heights of the registry, corrected as the game needs them.
struct ZenithHeights
{
    float minHeight;
    float maxHeight;
    float minEarHeight;
    float maxEarHeight;
};

ZenithHeights zenithHeights()
{
    // Each maximum is settled before its minimum, because the minimum is corrected against it.
    // With nothing set the camera heights become 6 and 60. A minimum of 80 under a maximum of 60
    // becomes 59.
    ZenithHeights h{};
    double maxHeight = settingNumber("Zenith max height");
    if (maxHeight < 0.0001)
        maxHeight = 60.0;
    double minHeight = settingNumber("Zenith min height");
    if (minHeight < 6.0)
        minHeight = 6.0;
    // This comes after the floor of 6 and may go below it: a maximum of 5 raises the minimum to 6
    // first, then sets it to 4.
    if (!(minHeight < maxHeight))
        minHeight = maxHeight - 1.0;
    double maxEar = settingNumber("Zenith max ear height");
    if (maxEar < 0.0001)
        maxEar = 100.0;
    // The ear minimum has no floor of its own, so a missing setting leaves it at 0.
    double minEar = settingNumber("Zenith min ear height");
    if (!(minEar < maxEar))
        minEar = maxEar - 1.0;
    h.minHeight = float(minHeight);
    h.maxHeight = float(maxHeight);
    h.minEarHeight = float(minEar);
    h.maxEarHeight = float(maxEar);
    return h;
}

// The registry angle in degrees, or the default when its text is empty.
float zenithAngle(std::string_view name, double fallback)
{
    const string text = vlLogCameraSettingText(name);
    // The text is tested and not the number, so that a stored "0" stays an angle of 0 and does not
    // turn into the default. A text that is not a number also gives 0.
    return radiansOfDegrees(text.empty() ? fallback : vlLogCameraSettingNumber(text));
}
} // namespace

// Holds the state behind VLLogCameras. The three lists must grow and empty together, since one
// index is used for all of them.
class VLLogCamerasImpl : public W4dObserver
{
public:
    VLLogCamerasImpl()
    {
        cameras_.setPendingReserve(4);
        constraints_.setPendingReserve(4);
        motionControls_.setPendingReserve(4);
    }
    VLLogCamerasImpl(const VLLogCamerasImpl&) = delete;
    VLLogCamerasImpl& operator=(const VLLogCamerasImpl&) = delete;
    // The lists' storage only: the cameras of a game go at its teardown.
    ~VLLogCamerasImpl() override = default;

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t) override
    {
        if (event != 0)
            return true;
        // The pointer is dropped without a detach, so that update and stopFollowing no longer
        // touch the actor after event 0.
        if (pSubject == pFollowedActor_)
            pFollowedActor_ = nullptr;
        return false;
    }

    // Guards the unchecked list accesses. It is false before the first zenith camera and also
    // after clear, which keeps the index but empties the lists. The sign is tested first because
    // -1 cast to size_t would be a huge number.
    bool hasCurrent() const
    {
        return currentCameraIndex_ >= 0 && std::size_t(currentCameraIndex_) < cameras_.size();
    }

    void addCamera(VLLogCameras::CameraType type, const MexTransform3d& transform);
    void addZenith(W4dEntity* pParent, LevelInGame* pLevel, W4dScene* pScene, const MexTransform3d& transform);
    void addFree(VLLogCameras::CameraType type, W4dEntity* pParent, const MexTransform3d& transform);
    void camera(std::uint32_t i);
    void follow(W4dSubject* pActor);
    void stopFollowing();
    void update();
    void clear();

    ctl_pvector<W4dCamera> cameras_;
    // Holds null for a flight camera, which keeps the indices in step with the other lists.
    ctl_pvector<VLLogMotionConstraint> constraints_;
    ctl_pvector<VLLogKeyboardMotionControl> motionControls_;
    // Stays -1 until addZenith sets it; camera() changes it afterwards.
    std::int32_t currentCameraIndex_ = -1;
    // Not owned. While it is set, this object is attached to the actor as an observer.
    W4dSubject* pFollowedActor_ = nullptr;
};

namespace
{
W4dSceneManager* sceneManager()
{
    return W4dManager::instance().sceneManager();
}

// The scene that shows the game data's scene root, when the scene manager has one.
W4dScene* gameScene()
{
    const W4dEntity* pRoot = VLLogScenario::instance().gameData().sceneRoot();
    if (!pRoot || !sceneManager())
        return nullptr;
    // Scenes are matched by the identity of their root entity, with both pointers brought to the
    // same type for the comparison.
    for (W4dScene* pScene : sceneManager()->scenes())
        if (static_cast<const W4dEntity*>(pScene->pRoot()) == pRoot)
            return pScene;
    return nullptr;
}
} // namespace

void VLLogCamerasImpl::addCamera(VLLogCameras::CameraType type, const MexTransform3d& transform)
{
    if (type != VLLogCameras::GROUND && type != VLLogCameras::VL_ZENITH && type != VLLogCameras::FLIGHT_SIM)
        return;
    LevelInGame* pLevel = VLLogScenario::instance().gameData().level();
    if (!pLevel)
        return;
    // The domain at the camera's position becomes its parent entity; where the level has none, no
    // camera is added.
    W4dDomain* pParent = pLevel->domainAt(transform.position());
    if (!pParent)
        return;
    if (type == VLLogCameras::VL_ZENITH)
        addZenith(pParent, pLevel, gameScene(), transform);
    else
        addFree(type, pParent, transform);
}

void VLLogCamerasImpl::addZenith(W4dEntity* pParent, LevelInGame* pLevel, W4dScene* pScene,
                                 const MexTransform3d& transform)
{
    // Starts with an identity transform and gets its place through globalTransform below, once the
    // angles are known, so the placement is given in world terms whatever the parent's own
    // transform.
    auto* pCamera = new W4dPerspectiveCamera(sceneManager(), pParent, MexTransform3d());
    if (pScene)
        pScene->camera(pCamera);

    const MexPoint3d p = transform.position();
    MexEulerAngles angles;
    transform.rotation(angles);
    // Three zero angles mean that no view was asked for, as from the addCamera overload taking a
    // point, and the registry angles apply. A caller therefore cannot request exactly zero
    // rotation for a zenith camera.
    if (float(angles.azimuth()) == 0.0f && float(angles.elevation()) == 0.0f && float(angles.roll()) == 0.0f)
        angles = MexEulerAngles(zenithAngle("Zenith azimuth", -90.0), zenithAngle("Zenith elevation", 50.0),
                                zenithAngle("Zenith roll", 0.0));
    // The z of the given transform is ignored: over terrain at height 20 the camera starts at 35.
    pCamera->globalTransform(MexTransform3d(angles, MexPoint3d(p.x(), p.y(), pLevel->terrainHeight(p.x(), p.y()) + 15.0f)));

    double vfov = settingNumber("Zenith VFOV");
    if (vfov < 0.0001)
        vfov = 40.0;
    pCamera->verticalFieldOfView(radiansOfDegrees(vfov));
    pCamera->yonClipDistance(1000.0);
    pCamera->hitherClipDistance(0.5);

    const ZenithHeights heights = zenithHeights();
    auto* pConstraint =
        new VLLogVLZenithMotionConstraint(pCamera, pScene, pLevel, heights.minHeight, heights.maxHeight, true);
    // Control and constraint refer to each other. The control takes the constraint at
    // construction, so the constraint can only be told of the control afterwards, and both are
    // linked before the control is activated.
    auto* pControl =
        new VLLogZenithMotionControl(new W4dEntityTransformTarget(pCamera), pConstraint, &physRealTimeSource());
    pConstraint->setMotionControl(pControl);
    pControl->activate();

    // Read before the push, when the size equals the index the new camera is about to get.
    currentCameraIndex_ = std::int32_t(cameras_.size());
    cameras_.push_back(pCamera);
    constraints_.push_back(pConstraint);
    motionControls_.push_back(pControl);
    report("VL Zenith Camera added");

    // The ear heights were computed with the camera heights, but they matter only when a sound
    // manager exists.
    if (W4dSoundManager::exists())
    {
        W4dSoundManager& sound = W4dSoundManager::instance();
        sound.maxEarHeight(heights.maxEarHeight);
        sound.minEarHeight(heights.minEarHeight);
        sound.useEarModel(true);
    }
}

// The camera is stored without becoming current: the scene keeps its camera and the new control is
// not activated here.
void VLLogCamerasImpl::addFree(VLLogCameras::CameraType type, W4dEntity* pParent, const MexTransform3d& transform)
{
    auto* pCamera = new W4dPerspectiveCamera(sceneManager(), pParent, transform);
    pCamera->verticalFieldOfView(radiansOfDegrees(40.0));
    pCamera->yonClipDistance(2000.0);
    // Recorded runs stay deterministic either way: cameras never feed the logic.
    const DevTime* pSource = vlLogCameraSettingInteger("bind flight camera to simtime") != 0
                                 ? static_cast<const DevTime*>(&SimManager::instance().simTime())
                                 : &physRealTimeSource();
    // Stays null for the flight camera, whose control is built without a constraint; users of the
    // list must expect that.
    VLLogMotionConstraint* pConstraint = nullptr;
    VLLogKeyboardMotionControl* pControl = nullptr;
    if (type == VLLogCameras::FLIGHT_SIM)
    {
        auto* pFlight = new VLLogFlightMotionControl(new W4dEntityTransformTarget(pCamera), nullptr, pSource);
        pFlight->angularStep(10.0);
        pFlight->linearStep(2.0);
        pFlight->setTranslator(VLLogFlightMotionControl::gameKeySet());
        pControl = pFlight;
    }
    else
    {
        pConstraint = new VLLogFirstPersonMotionConstraint(pCamera);
        pControl = new VLLogFirstPersonMotionControl(new W4dEntityTransformTarget(pCamera), pConstraint, pSource);
    }
    cameras_.push_back(pCamera);
    constraints_.push_back(pConstraint);
    motionControls_.push_back(pControl);
    report(type == VLLogCameras::FLIGHT_SIM ? "Flight Sim style Camera added" : "First person Camera added");
}

// With camera 0 current among three, both camera(0) and camera(5) leave everything as it is.
void VLLogCamerasImpl::camera(std::uint32_t i)
{
    if (!hasCurrent() || i >= cameras_.size() || std::int32_t(i) == currentCameraIndex_)
        return;
    const std::size_t old = std::size_t(currentCameraIndex_);
    // Taken from the old camera before anything changes. The new control is moved there before the
    // scene shows its camera, so the view does not first appear at the place where that camera was
    // left.
    const MexPoint3d position = cameras_[old]->globalTransform().position();
    motionControls_[i]->moveTo(position);
    if (W4dScene* pScene = gameScene())
        pScene->camera(cameras_[i]);
    // The old control is deactivated before the new one is activated, so the two are not active
    // together during the switch.
    motionControls_[old]->deactivate();
    motionControls_[i]->activate();
    currentCameraIndex_ = std::int32_t(i);
}

void VLLogCamerasImpl::follow(W4dSubject* pActor)
{
    // Repeating the current actor must not attach this observer a second time.
    if (pActor == pFollowedActor_)
        return;
    // Detaches from the previous actor while its pointer is still known. A null actor then simply
    // ends the following.
    stopFollowing();
    pFollowedActor_ = pActor;
    if (pActor)
        pActor->attach(this);
}

void VLLogCamerasImpl::stopFollowing()
{
    if (pFollowedActor_)
        pFollowedActor_->detach(this);
    pFollowedActor_ = nullptr;
}

void VLLogCamerasImpl::update()
{
    // The controls step first, so the actor's position set below has the last word on where the
    // current camera stands this frame.
    VLLogCameraMotionControl::updateAll();
    if (!pFollowedActor_ || !hasCurrent())
        return;
    VLLogKeyboardMotionControl& control = *motionControls_[std::size_t(currentCameraIndex_)];
    // Turn and vertical velocity are saved across moveTo and written back, so the user can keep
    // turning and changing height while following. The other velocities stay as moveTo leaves
    // them.
    const double turn = control.motionState().turn;
    const double vertical = control.motionState().vertical;
    MexPoint3d position;
    pFollowedActor_->position(&position);
    control.moveTo(position);
    control.motionState().turn = turn;
    control.motionState().vertical = vertical;
}

void VLLogCamerasImpl::clear()
{
    // Comes first so that the actor does not keep this observer attached after the cameras are
    // gone.
    stopFollowing();
    // Each control deletes its target and its constraint.
    for (VLLogKeyboardMotionControl* pControl : motionControls_)
        delete pControl;
    for (W4dCamera* pCamera : cameras_)
        delete pCamera;
    motionControls_.clear();
    constraints_.clear();
    cameras_.clear();
}

// ---------------------------------------------------------------------------------------------

VLLogCameras& VLLogCameras::instance()
{
    // Built at the first call.
    static VLLogCameras cameras;
    return cameras;
}

VLLogCameras::VLLogCameras() : pImpl_(new VLLogCamerasImpl())
{
}

VLLogCameras::~VLLogCameras()
{
    delete pImpl_;
}

void VLLogCameras::addCamera(CameraType type, const MexPoint2d& point)
{
    // The height of 0 does not matter to a zenith camera, which is placed above the terrain, and
    // the zero angles make it use the registry view.
    addCamera(type, MexTransform3d(MexEulerAngles(0, 0, 0), MexPoint3d(point.x(), point.y(), 0)));
}

void VLLogCameras::addCamera(CameraType type, const MexTransform3d& transform)
{
    pImpl_->addCamera(type, transform);
}

std::uint32_t VLLogCameras::nCameras() const
{
    return std::uint32_t(pImpl_->cameras_.size());
}

void VLLogCameras::camera(std::uint32_t i)
{
    pImpl_->camera(i);
}

// Can be -1, and after clear it still names a camera that has been deleted, so it is no proof that
// a camera is current.
std::int32_t VLLogCameras::currentCameraIndex() const
{
    return pImpl_->currentCameraIndex_;
}

W4dCamera& VLLogCameras::currentCamera() const
{
    return *pImpl_->cameras_[std::size_t(pImpl_->currentCameraIndex_)];
}

VLLogMotionConstraint* VLLogCameras::currentMotionConstraint() const
{
    return pImpl_->constraints_[std::size_t(pImpl_->currentCameraIndex_)];
}

// The index is not checked here; suspendMotionControl and resumeMotionControl test hasCurrent
// before they call this.
VLLogKeyboardMotionControl& VLLogCameras::currentMotionControl() const
{
    return *pImpl_->motionControls_[std::size_t(pImpl_->currentCameraIndex_)];
}

// The clone shares the parent and local transform of the current camera but enters none of the
// lists, so clear does not delete it. Its near clip distance is fixed at 0.5 and not copied, and
// the field of view is copied only from a perspective camera.
W4dCamera* VLLogCameras::cloneCurrentCamera() const
{
    const W4dCamera& current = currentCamera();
    auto* pClone = new W4dPerspectiveCamera(sceneManager(), current.pParent(), current.localTransform());
    if (const auto* pPerspective = dynamic_cast<const W4dPerspectiveCamera*>(&current))
        pClone->verticalFieldOfView(pPerspective->verticalFieldOfView());
    pClone->yonClipDistance(current.yonClipDistance());
    pClone->hitherClipDistance(0.5);
    return pClone;
}

void VLLogCameras::suspendMotionControl()
{
    if (!pImpl_->hasCurrent())
        return;
    currentMotionControl().deactivate();
    currentMotionControl().suspend();
}

void VLLogCameras::resumeMotionControl()
{
    if (!pImpl_->hasCurrent())
        return;
    currentMotionControl().activate();
    currentMotionControl().resume();
}

void VLLogCameras::follow(W4dSubject* pActor)
{
    pImpl_->follow(pActor);
}

void VLLogCameras::stopFollowing()
{
    pImpl_->stopFollowing();
}

bool VLLogCameras::isFollowingActor() const
{
    return pImpl_->pFollowedActor_ != nullptr;
}

bool VLLogCameras::isFollowing(const W4dSubject* pActor) const
{
    // The null test keeps a null argument from matching when nobody is followed.
    return pActor && pImpl_->pFollowedActor_ == pActor;
}

void VLLogCameras::update()
{
    pImpl_->update();
}

// An azimuth of -pi/2 gives pi/2. Without a current camera the azimuth counts as 0 and the result
// is pi.
MexRadians VLLogCameras::viewHeading() const
{
    float azimuth = 0.0f;
    if (pImpl_->hasCurrent())
    {
        MexEulerAngles angles;
        currentCamera().globalTransform().rotation(angles);
        azimuth = angles.azimuth();
    }
    return float(azimuth + std::numbers::pi);
}

void VLLogCameras::clear()
{
    pImpl_->clear();
}

// Prints addresses only, none of the cameras' state.
std::ostream& operator<<(std::ostream& out, const VLLogCameras& cameras)
{
    out << "VLLogCameras " << static_cast<const void*>(&cameras) << " start" << std::endl;
    out << "pImpl_" << static_cast<const void*>(cameras.pImpl_) << std::endl;
    out << "VLLogCamerasImpl " << static_cast<const void*>(cameras.pImpl_) << " start" << std::endl;
    out << "VLLogCamerasImpl " << static_cast<const void*>(cameras.pImpl_) << " end" << std::endl;
    out << "VLLogCameras " << static_cast<const void*>(&cameras) << " end" << std::endl;
    return out;
}
