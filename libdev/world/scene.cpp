/*
 * Draws one view of an entity tree and keeps the settings for it between frames. render() advances
 * a pending viewport change, updates the cameras, prepares the lights and opens the viewport; then
 * it runs the passes and the extra objects, closes the viewport and switches the lights off. The
 * viewing and the culling camera are the same object while the view is attached, and comparing the
 * two pointers is how the other methods tell which state they are in. The setters store a value in
 * the shared W4dSceneImpl or pass it to the root, so their effect shows at a later render().
 */
#include "world/scene.hpp"

#include "maths/point2d.hpp"
#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/statistics.hpp"
#include "world/camera.hpp"
#include "world/impl/sceneimpl.hpp"
#include "world/manager.hpp"
#include "world/renderpass.hpp"
#include "world/root.hpp"
#include "world/simpleenvironment.hpp"
#include "world/subviewport.hpp"
#include "world/viewvolume.hpp"

#include <algorithm>

W4dSceneImpl::W4dSceneImpl(W4dRoot* pRoot) : pRoot_(pRoot)
{
    // Without a current device the viewport rectangle is left at its defaults and no accumulators
    // are made, which is why the counting methods test theirs for null.
    if (RenDevice* pDevice = RenDevice::current())
        viewportState_.setViewport(0, 0, int(pDevice->windowWidth()), int(pDevice->windowHeight()));
    viewportState_.fog_ = false;
    passes_.reserve(3);
    // The order decides priority: render() starts from the back, so the repeat pass is tried
    // first, then the portal pass, and the tree pass is the last resort. The pointers are owned
    // and deleted in the destructor.
    passes_.push_back(new W4dTreeRenderPass());
    passes_.push_back(new W4dPortalRenderPass());
    passes_.push_back(new W4dRepeatRenderPass());
    if (RenDevice* pDevice = RenDevice::current(); pDevice && pDevice->statistics())
    {
        // Indices 0 and 1 belong to the accumulators fed by domainTraversed() and
        // domainRendered(), so the order of the labels must match those methods.
        static const char* const labels[4] = {"domains: traversed=%.0f, ", "rendered=%.0f; ",
                                              "entities: traversed=%.0f, ", "rendered=%.0f\n "};
        for (int i = 0; i < 4; ++i)
            statistics_[i] = std::make_unique<RenTimeAccumulator>(*pDevice->statistics(), labels[i], 1.0, 0);
    }
}

W4dSceneImpl::~W4dSceneImpl()
{
    for (W4dRenderPass* pPass : passes_)
        delete pPass;
}

void W4dSceneImpl::exchangeDomainLists()
{
    // The index flips between 0 and 1 and only the newly current list is cleared, so the list of
    // the frame before stays readable until the next exchange.
    current_ = 1 - current_;
    domainLists_[current_].clear();
}

void W4dSceneImpl::domainTraversed()
{
    ++domainsTraversed_;
    if (statistics_[0])
        statistics_[0]->add(1);
}

void W4dSceneImpl::domainRendered()
{
    ++domainsRendered_;
    if (statistics_[1])
        statistics_[1]->add(1);
}

W4dScene::W4dScene(W4dRoot* pRoot) : pImpl_(std::make_unique<W4dSceneImpl>(pRoot))
{
}

W4dScene::~W4dScene() = default;

void W4dScene::render(RenDevice& device)
{
    W4dSceneImpl& impl = *pImpl_;
    const double now = W4dManager::instance().time();
    // A pending viewport change is not advanced on this path. As it is timed from its start time,
    // it is found further on, or already over, when rendering resumes.
    if (!impl.renderEnabled_ || !impl.pCamera_)
        return;
    const platform::system::FrameShareScope share(impl.frameShare_);

    if (W4dSubViewport* pChange = impl.pSubViewport_.get(); pChange && pChange->startTime() < now)
    {
        const double elapsed = now - pChange->startTime();
        if (elapsed <= pChange->duration())
            pChange->update(elapsed);
        else
        {
            // A frame rarely falls exactly on the end, so the last update is given the full
            // duration. With start time 10 and duration 2, a frame at 11 updates with 1 and a
            // frame at 12.5 updates with 2, after which the change is deleted.
            pChange->update(pChange->duration());
            impl.pSubViewport_.reset();
        }
    }

    RenViewportState& state = impl.viewportState_;
    W4dCamera& camera = *impl.pCamera_;
    W4dCamera& culling = impl.pPreviousCamera_ ? *impl.pPreviousCamera_ : camera;
    // The rectangle is passed on before the camera is updated, and after any viewport change
    // above, so that the update works with this frame's values.
    camera.setViewport(RenRect{float(state.viewportX()), float(state.viewportY()), float(state.viewportWidth()),
                               float(state.viewportHeight())});
    camera.update();
    culling.update();
    // Fog has to be in the state before startViewport() receives it.
    if (impl.pEnvironment_)
        impl.pEnvironment_->applyFog(&state);
    impl.pRoot_->prepareLights(device, &culling);
    camera.applyEnvironment(impl.pEnvironment_);
    device.startViewport(state, camera.pRenCamera());
    // The list exchange and the counter resets come before the passes, so that they start this
    // frame with an empty current list and zero counts.
    impl.exchangeDomainLists();
    impl.domainsTraversed_ = 0;
    impl.domainsRendered_ = 0;
    // The first pass whose run() returns true ends the search; a pass returning false leaves the
    // frame to the one before it in the list.
    for (auto it = impl.passes_.rbegin(); it != impl.passes_.rend(); ++it)
        if ((*it)->run(impl, culling, impl.viewCulling_))
            break;
    for (W4dExtraObject* pObject : impl.extraObjects_)
        pObject->render();
    camera.recordStamp();
    culling.recordStamp();
    device.endViewport(state, camera.pRenCamera());
    // Counted before the lights are switched off below, while this frame's selection still stands.
    if (device.statistics() && device.statistics()->isShown())
        impl.pRoot_->countLightsForStatistics();
    // Scenes are rendered one after another on the same device, so the lights of this one must not
    // stay on for the next.
    impl.pRoot_->switchAllLightsOff();
}

void W4dScene::camera(W4dCamera* pCamera)
{
    W4dSceneImpl& impl = *pImpl_;
    // While the view is attached the culling camera follows the new one. While it is detached the
    // frozen clone goes on culling and only the viewing camera changes.
    if (impl.pCamera_ == impl.pPreviousCamera_)
        impl.pPreviousCamera_ = pCamera;
    impl.pCamera_ = pCamera;
    if (pCamera)
    {
        // The same placement under a new change stamp, so that the view volume is rebuilt.
        MexTransform3d same = pCamera->localTransform();
        same.setPosition(same.position());
        pCamera->localTransform(same);
    }
}

W4dCamera* W4dScene::pCamera() const
{
    return pImpl_->pCamera_;
}

W4dCamera* W4dScene::pCullingCamera() const
{
    return pImpl_->pPreviousCamera_;
}

void W4dScene::switchCamera()
{
    W4dSceneImpl& impl = *pImpl_;
    if (!impl.pCamera_)
        return;
    // Equal pointers mean the view is attached, so this branch detaches it. The clone takes over
    // culling and shows its view volume.
    if (impl.pCamera_ == impl.pPreviousCamera_)
    {
        W4dCamera* pClone = impl.pCamera_->clone();
        pClone->viewVolume().displayOn(true);
        impl.pPreviousCamera_ = pClone;
        // The viewing camera sees three times as far, for example 300 instead of 100, so that it
        // can look at the frozen volume from outside. The clone's own far distance is left alone,
        // because attaching restores from it.
        impl.pCamera_->yonClipDistance(3.0 * pClone->farDistance());
        return;
    }
    W4dCamera* pClone = impl.pPreviousCamera_;
    // Attaching puts the viewing camera back at the clone's placement and far distance, so
    // movement made while detached is dropped. Both values must be read before the clone is
    // deleted.
    impl.pCamera_->localTransform(pClone->localTransform());
    impl.pCamera_->yonClipDistance(pClone->farDistance());
    delete pClone;
    impl.pPreviousCamera_ = impl.pCamera_;
}

W4dRoot* W4dScene::pRoot() const
{
    return pImpl_->pRoot_;
}

void W4dScene::ambientColour(const RenColour& colour)
{
    pImpl_->viewportState_.ambient_ = colour;
}

void W4dScene::environment(W4dSimpleEnvironment* pEnvironment)
{
    pImpl_->pEnvironment_ = pEnvironment;
}

W4dSimpleEnvironment* W4dScene::environment() const
{
    return pImpl_->pEnvironment_;
}

void W4dScene::domainFinder(W4dDomainFinder* pFinder)
{
    // The finder is kept by the root, so scenes that share a root also share the finder.
    pImpl_->pRoot_->domainFinder(pFinder);
}

W4dDomainFinder* W4dScene::domainFinder() const
{
    return pImpl_->pRoot_->domainFinder();
}

MexPoint3d& W4dScene::projectThroughCamera(MexPoint3d& out, const MexPoint2d& windowPoint, double depth) const
{
    const RenViewportState& state = pImpl_->viewportState_;
    const RenRect viewport{float(state.viewportX()), float(state.viewportY()), float(state.viewportWidth()),
                           float(state.viewportHeight())};
    // A current camera must be set before this is called. The rectangle is the one now in the
    // viewport state, and the result is written to the caller's point, which is also returned.
    out = pImpl_->pCamera_->pRenCamera().pointAt(windowPoint, viewport, depth);
    return out;
}

void W4dScene::addExtraObject(W4dExtraObject* pObject)
{
    pImpl_->extraObjects_.push_back(pObject);
}

void W4dScene::removeExtraObject(W4dExtraObject* pObject)
{
    auto& objects = pImpl_->extraObjects_;
    // Removes the first match only and keeps the drawing order of the rest. An object added twice
    // is drawn twice and needs two removals; an unknown one is ignored.
    const auto it = std::find(objects.begin(), objects.end(), pObject);
    if (it != objects.end())
        objects.erase(it);
}

void W4dScene::renderEnabled(bool on)
{
    pImpl_->renderEnabled_ = on;
}

bool W4dScene::renderEnabled() const
{
    return pImpl_->renderEnabled_;
}

void W4dScene::subViewport(W4dSubViewport* pChange)
{
    // Deletes the change it replaces, even one still in progress; null just cancels it.
    pImpl_->pSubViewport_.reset(pChange);
}

void W4dScene::viewCulling(bool on)
{
    pImpl_->viewCulling_ = on;
}

void W4dScene::lightingEnabled(bool on)
{
    pImpl_->lightingEnabled_ = on;
}

bool W4dScene::lightingEnabled() const
{
    return pImpl_->lightingEnabled_;
}

RenViewportState& W4dScene::viewportState() const
{
    // The caller gets the live state, so changes made through this reference are used by the next
    // render().
    return pImpl_->viewportState_;
}
