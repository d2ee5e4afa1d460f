#pragma once
// W4dSceneManager: the top of the rendering half of the scene graph. It owns the renderer device
// and holds the ordered list of scenes, and renders every scene in turn once per frame, when the
// world manager renders.

#include "containers/pvector.hpp"

#include <memory>

class RenColour;
class RenDevice;
class W4dScene;

class W4dSceneManager
{
public:
    // Takes the device.
    explicit W4dSceneManager(RenDevice* pDevice);
    W4dSceneManager(const W4dSceneManager&) = delete;
    W4dSceneManager& operator=(const W4dSceneManager&) = delete;
    // Deletes the device; the scenes are not deleted.
    ~W4dSceneManager();

    void render();
    // Before position index (0 puts it first).
    void addScene(std::size_t index, W4dScene* pScene);
    void removeScene(W4dScene* pScene);
    const ctl_pvector<W4dScene>& scenes() const;
    RenDevice* pDevice() const;
    void backgroundColour(const RenColour& colour);
    const RenColour& backgroundColour() const;
    bool isAdaptive() const;
    const double& minTargetFrameRate() const;
    const double& maxTargetFrameRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};
