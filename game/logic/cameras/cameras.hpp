#pragma once
// VLLogCameras: the cameras of the running battle. Each is a perspective camera entity under the
// terrain domain where it stands, with a motion constraint and the motion control that moves it.
// Exactly one camera is current once a zenith camera exists: it is the scene's camera and its
// control is the active one. The service follows an actor, switches between cameras and steps
// every control once per frame. Main thread only.

#include "maths/radians.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint2d;
class MexTransform3d;
class VLLogCamerasImpl;
class VLLogKeyboardMotionControl;
class VLLogMotionConstraint;
class W4dCamera;
class W4dSubject;

class VLLogCameras
{
public:
    enum CameraType : std::int32_t
    {
        GROUND = 0,
        VL_ZENITH = 1,
        FLIGHT_SIM = 2
    };

    static VLLogCameras& instance();
    VLLogCameras(const VLLogCameras&) = delete;
    VLLogCameras& operator=(const VLLogCameras&) = delete;

    // At the point on the ground plane, without rotation.
    void addCamera(CameraType type, const MexPoint2d& point);
    // Nothing for an unknown type, or while the game has no level.
    void addCamera(CameraType type, const MexTransform3d& transform);
    std::uint32_t nCameras() const;
    // Makes camera i current where it can look from where the current one was; nothing for the
    // current index, an index not below nCameras, or while no camera is current.
    void camera(std::uint32_t i);
    std::int32_t currentCameraIndex() const;
    // Valid while a camera is current.
    W4dCamera& currentCamera() const;
    // Null for a flight camera.
    VLLogMotionConstraint* currentMotionConstraint() const;
    VLLogKeyboardMotionControl& currentMotionControl() const;
    // A new camera like the current one, owned by the caller.
    W4dCamera* cloneCurrentCamera() const;
    void suspendMotionControl();
    void resumeMotionControl();

    // The actor is observed and forgotten when it is deleted.
    void follow(W4dSubject* pActor);
    void stopFollowing();
    bool isFollowingActor() const;
    bool isFollowing(const W4dSubject* pActor) const;

    void update();
    // The current camera's azimuth plus pi.
    MexRadians viewHeading() const;
    // Deletes every camera and control; forgets the followed actor, keeps the current index.
    void clear();

    friend std::ostream& operator<<(std::ostream& out, const VLLogCameras& cameras);

private:
    VLLogCameras();
    ~VLLogCameras();

    VLLogCamerasImpl* pImpl_;
};
