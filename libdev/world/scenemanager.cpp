/*
 * Draws an ordered list of scenes on one device and lets each scene's root sweep its timed
 * children afterwards. The order of the list is the drawing order, so the position given to
 * addScene() decides what is drawn over what. The background colour is kept by the device and only
 * passed through here.
 */
#include "world/scenemanager.hpp"

#include "render/device.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <algorithm>

struct W4dSceneManager::Impl
{
    std::unique_ptr<RenDevice> pDevice;
    ctl_pvector<W4dScene> scenes;
    double minTargetFrameRate = 20.0;
    double maxTargetFrameRate = 30.0;
    bool adaptive = false;
};

// The device must not be null, since rendering and the background colour both go through it.
W4dSceneManager::W4dSceneManager(RenDevice* pDevice) : pImpl_(std::make_unique<Impl>())
{
    pImpl_->pDevice.reset(pDevice);
    // Room for eight scenes up front, not a limit.
    pImpl_->scenes.reserve(8);
}

W4dSceneManager::~W4dSceneManager() = default;

void W4dSceneManager::render()
{
    RenDevice& device = *pImpl_->pDevice;
    for (W4dScene* pScene : pImpl_->scenes)
    {
        pScene->render(device);
        // Sweeping waits until the scene has been drawn, so the tree does not change under its
        // passes. A root shared by two scenes is swept twice a frame.
        pScene->pRoot()->sweepTimedChildren();
    }
}

void W4dSceneManager::addScene(std::size_t index, W4dScene* pScene)
{
    auto& scenes = pImpl_->scenes;
    // An index past the end is cut to the size, so index 10 in a list of three appends. Duplicates
    // are not filtered out.
    scenes.insert(scenes.begin() + std::ptrdiff_t(std::min(index, scenes.size())), pScene);
}

void W4dSceneManager::removeScene(W4dScene* pScene)
{
    auto& scenes = pImpl_->scenes;
    const auto it = std::find(scenes.begin(), scenes.end(), pScene);
    // A scene that is not in the list is ignored.
    if (it != scenes.end())
        scenes.erase(it);
}

const ctl_pvector<W4dScene>& W4dSceneManager::scenes() const
{
    return pImpl_->scenes;
}

RenDevice* W4dSceneManager::pDevice() const
{
    return pImpl_->pDevice.get();
}

void W4dSceneManager::backgroundColour(const RenColour& colour)
{
    pImpl_->pDevice->setBackgroundColour(colour);
}

const RenColour& W4dSceneManager::backgroundColour() const
{
    return pImpl_->pDevice->backgroundColour();
}

bool W4dSceneManager::isAdaptive() const
{
    return pImpl_->adaptive;
}

const double& W4dSceneManager::minTargetFrameRate() const
{
    return pImpl_->minTargetFrameRate;
}

const double& W4dSceneManager::maxTargetFrameRate() const
{
    return pImpl_->maxTargetFrameRate;
}
