#pragma once
// W4dScene: one view of one entity tree: a root, a current camera, the renderer's per-viewport
// settings with the viewport rectangle, an optional environment, the three render passes that
// decide what is drawn, and overlay objects drawn after the tree. W4dSceneManager renders every
// scene once per frame.

#include "maths/point3d.hpp"

#include <memory>

class MexPoint2d;
class RenColour;
class RenDevice;
class RenViewportState;
class W4dCamera;
class W4dDomainFinder;
class W4dRoot;
class W4dSceneImpl;
class W4dSimpleEnvironment;
class W4dSubViewport;

// An overlay drawn after the tree while the scene's viewport is active.
class W4dExtraObject
{
public:
    virtual ~W4dExtraObject() = default;
    virtual void render() = 0;
};

class W4dScene
{
public:
    explicit W4dScene(W4dRoot* pRoot);
    W4dScene(const W4dScene&) = delete;
    W4dScene& operator=(const W4dScene&) = delete;
    // The root, the cameras, the environment and the extra objects are not deleted.
    ~W4dScene();

    // One frame of this scene.
    void render(RenDevice& device);
    void camera(W4dCamera* pCamera);
    W4dCamera* pCamera() const;
    // The camera that culls and selects lights: the current one unless the view is detached.
    W4dCamera* pCullingCamera() const;
    // Detaches the view from the culling camera (a frozen clone), or attaches it again.
    void switchCamera();
    W4dRoot* pRoot() const;
    void ambientColour(const RenColour& colour);
    void environment(W4dSimpleEnvironment* pEnvironment);
    W4dSimpleEnvironment* environment() const;
    void domainFinder(W4dDomainFinder* pFinder);
    W4dDomainFinder* domainFinder() const;
    // The camera-space point under the window point at the depth (0: the near clip distance).
    MexPoint3d& projectThroughCamera(MexPoint3d& out, const MexPoint2d& windowPoint, double depth) const;
    void addExtraObject(W4dExtraObject* pObject);
    void removeExtraObject(W4dExtraObject* pObject);
    void renderEnabled(bool on);
    bool renderEnabled() const;
    // Replaces any pending change; the scene owns it.
    void subViewport(W4dSubViewport* pChange);
    void viewCulling(bool on);
    // The scene's lighting switch, on from construction.
    void lightingEnabled(bool on);
    bool lightingEnabled() const;

    RenViewportState& viewportState() const;
    W4dSceneImpl& impl() const { return *pImpl_; }

private:
    std::unique_ptr<W4dSceneImpl> pImpl_;
};
