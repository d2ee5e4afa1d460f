/*
 * Walks an entity tree for one frame and hands what is visible to its physical objects, either at
 * once or through a list that is sorted and drawn at the end. Each run takes a new pass number,
 * and an entity already stamped with it is not rendered again, however many domains lead to it.
 * The derived passes choose only where the walk starts: at the root, at the camera's domain and on
 * through open portals, or at last frame's domains. Lighting and the forced immediate mode are
 * shared by the whole walk, so whichever entity changes them restores them after its subtree.
 */
#include "world/renderpass.hpp"

#include "maths/transform3d.hpp"
#include "render/device.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/portal.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/impl/sceneimpl.hpp"
#include "world/locallightlist.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"
#include "world/root.hpp"
#include "world/viewvolume.hpp"

#include <algorithm>

namespace
{
// The current device is dereferenced untested, so one must exist before a pass runs.
RenDevice& device()
{
    return *RenDevice::current();
}
} // namespace

W4dRenderPass::W4dRenderPass()
{
    deferred_.reserve(256);
}

W4dRenderPass::~W4dRenderPass() = default;

bool W4dRenderPass::run(W4dSceneImpl& scene, W4dCamera& cullingCamera, bool viewCulling)
{
    // lightingOn_ follows the device's state during the walk, so it has to start from what the
    // device reports.
    lightingOn_ = device().isLightingEnabled();
    // The new number must be taken before draw, because it is what makes the entities and portals
    // count as not yet visited.
    passStamp_ = W4dManager::instance().nextRenderPassNumber();
    pCamera_ = &cullingCamera;
    pScene_ = &scene;
    // The top is found by climbing from the camera. The cast pointer is used only if isRoot
    // confirms it; a camera outside a rooted tree makes run return false with nothing drawn.
    W4dEntity* pTop = &cullingCamera;
    while (pTop->pParent())
        pTop = pTop->pParent();
    pRoot_ = static_cast<W4dRoot*>(pTop);
    const bool drawn = pTop->isRoot() && draw(*pRoot_, cullingCamera, viewCulling);
    // Deferred entities still need pCamera_ for their distance, so they are drawn before the
    // pointers are cleared.
    if (!deferred_.empty())
        drawDeferred();
    pCamera_ = nullptr;
    pRoot_ = nullptr;
    pScene_ = nullptr;
    return drawn;
}

void W4dRenderPass::renderRootEntities(W4dRoot& root, bool viewCulling)
{
    // Domains are left out because the passes that call this reach them through renderDomain.
    for (W4dEntity* pChild = root.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (!pChild->isDomain())
            renderEntity(*pChild, viewCulling);
}

float W4dRenderPass::squaredDistance(const W4dEntity& entity) const
{
    return pCamera_->globalTransform().position().sqrEuclideanDistance(entity.globalTransform().position());
}

bool W4dRenderPass::renderEntity(W4dEntity& entity, bool viewCulling)
{
    // The stamp is set before the visibility test, so an entity that intersects several domains is
    // looked at once, even when it is hidden.
    if (entity.lastRenderPass() == passStamp_)
        return false;
    entity.lastRenderPass(passStamp_);
    // Returning here hides the whole subtree, since the children are visited further down.
    if (!entity.visible())
        return false;

    bool switchedLightingOff = false;
    W4dLocalLightList* pLights = nullptr;
    bool setForced = false;
    // Lighting goes off for the entity and everything below it. A nested unlit entity finds
    // lightingOn_ already false and changes nothing, so only the one that switched it off turns it
    // on again.
    if (entity.doNotLight() && lightingOn_)
    {
        device().disableLighting();
        lightingOn_ = false;
        switchedLightingOff = true;
    }
    else if (entity.hasLocalLightList())
    {
        pLights = &entity.localLightList();
        pLights->switchOn();
    }
    // The changed light state lasts only while this subtree is walked, so nothing in it may be
    // deferred. setForced marks the entity that raised the flag, so that a nested one does not
    // clear it too early.
    if ((switchedLightingOff || pLights) && !forcedImmediate_)
        forcedImmediate_ = setForced = true;

    bool drawn = false;
    if (entity.isComposite() || entity.hasPhysicalObject())
    {
        if (viewCulling)
        {
            // Being outside the view skips only the entity's own drawing; its children are still
            // walked below.
            if (pCamera_->viewVolume().entityTest(entity, true) != W4dViewVolume::OUTSIDE)
            {
                if (lightingOn_)
                    pRoot_->switchDynamicLightsFor(entity);
                drawn = drawEntity(entity);
            }
        }
        else
            drawn = drawEntity(entity);
    }

    // The flag is raised after the clipper itself has been handled, so it forces only the children
    // to draw at once.
    const bool clipper = entity.isClipper();
    if (clipper && !forcedImmediate_)
        forcedImmediate_ = setForced = true;

    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (renderEntity(*pChild, viewCulling))
            drawn = true;

    // Undoes just what this call changed, after the last child has been walked.
    if (switchedLightingOff)
    {
        device().enableLighting();
        lightingOn_ = true;
    }
    else if (pLights)
        pLights->switchOff();
    if (setForced)
        forcedImmediate_ = false;
    return drawn;
}

bool W4dRenderPass::drawLinks(W4dEntity& entity, float distance, bool now)
{
    // The level is chosen once, from the most detailed link's object and the squared distance, and
    // shared by all the links so that they match. If no level fits the distance, nothing is drawn.
    W4dIComposite& composite = entity.composite();
    const W4dEntityImpl* pOwner = composite.mostDetailedLink();
    if (!pOwner || !pOwner->pPhysicalObject_)
        return false;
    std::uint32_t level = 0;
    if (!pOwner->pPhysicalObject_->levelForDistance(distance, level))
        return false;
    bool drawn = false;
    for (W4dEntity* pLink : composite.links())
    {
        W4dPhysicalObject* pObject = pLink->physicalObject();
        if (!pObject || !pObject->isRenderable())
            continue;
        if (!pLink->visible())
            continue;
        // When the entity is to be deferred, one visible link is enough to know it must be listed.
        // drawDeferred calls again with now set and draws them all.
        drawn = true;
        if (!now)
            break;
        // Stamping the link keeps renderEntity from drawing it a second time in this pass.
        pLink->lastRenderPass(passStamp_);
        // Lighting is off for this one link only, so lightingOn_ needs no change.
        const bool unlit = pLink->doNotLight() && lightingOn_;
        if (unlit)
            device().disableLighting();
        pObject->renderAtLevel(*pCamera_, level, *pLink);
        if (unlit)
            device().enableLighting();
    }
    return drawn;
}

bool W4dRenderPass::drawEntity(W4dEntity& entity)
{
    // An externalId of 0 draws on the spot. Any other value waits for drawDeferred, unless an
    // entity above has forced immediate drawing.
    const bool now = forcedImmediate_ || entity.externalId() == 0;
    const float distance = squaredDistance(entity);
    bool drawn = false;
    if (W4dPhysicalObject* pObject = entity.physicalObject(); pObject && pObject->isRenderable())
    {
        if (now)
            pObject->render(*pCamera_, distance, entity);
        drawn = true;
    }
    if (entity.isComposite())
    {
        if (drawLinks(entity, distance, now))
            drawn = true;
        // Held entities are rendered without view culling, but still pass the stamp test and may
        // be deferred in their own right.
        if (const W4dEntity::Entities* pHeld = entity.composite().registeredEntities())
            for (W4dEntity* pHeldEntity : *pHeld)
                if (renderEntity(*pHeldEntity, false))
                    drawn = true;
    }
    // Listed once even if both the object and the links count, as drawDeferred draws both.
    if (drawn && !now)
        deferred_.push_back(&entity);
    return drawn;
}

bool W4dRenderPass::renderDomain(W4dDomain& domain, bool viewCulling)
{
    // renderEntity deals with lights for the domain's own subtree. They are switched on again
    // below for the intersecting entities, which are reached from the domain's list.
    bool drawn = renderEntity(domain, viewCulling);
    W4dLocalLightList* pLights = domain.hasLocalLightList() ? &domain.localLightList() : nullptr;
    if (pLights)
        pLights->switchOn();
    for (W4dEntity* pEntity : domain.intersectingEntities())
        if (renderEntity(*pEntity, viewCulling))
            drawn = true;
    if (pLights)
        pLights->switchOff();
    // The domain is recorded even when nothing in it was drawn.
    pScene_->thisFrameDomains().push_back(&domain);
    return drawn;
}

void W4dRenderPass::drawDeferred()
{
    // Highest externalId first: ids 3, 7 and 5 are drawn as 7, 5, 3. Entities with equal ids come
    // in no fixed order.
    std::sort(deferred_.begin(), deferred_.end(),
              [](const W4dEntity* a, const W4dEntity* b) { return a->externalId() > b->externalId(); });
    for (W4dEntity* pEntity : deferred_)
    {
        W4dEntity& entity = *pEntity;
        const float distance = squaredDistance(entity);
        const bool unlit = entity.doNotLight() && lightingOn_;
        W4dLocalLightList* pLights = !unlit && entity.hasLocalLightList() ? &entity.localLightList() : nullptr;
        if (unlit)
            device().disableLighting();
        else if (pLights)
            pLights->switchOn();
        if (W4dPhysicalObject* pObject = entity.physicalObject(); pObject && pObject->isRenderable())
            pObject->render(*pCamera_, distance, entity);
        // With now set, drawLinks draws in place and adds nothing to deferred_, so the list does
        // not change under the loop.
        if (entity.isComposite())
            drawLinks(entity, distance, true);
        if (unlit)
            device().enableLighting();
        else if (pLights)
            pLights->switchOff();
    }
    deferred_.clear();
}

// Passes

bool W4dTreeRenderPass::draw(W4dRoot& root, W4dCamera&, bool viewCulling)
{
    // The result is ignored: this pass reports the frame as drawn even if the tree shows nothing.
    renderEntity(root, viewCulling);
    return true;
}

bool W4dPortalRenderPass::draw(W4dRoot& root, W4dCamera& camera, bool viewCulling)
{
    // A camera in no domain gives no starting point, so the pass reports that it drew nothing.
    W4dDomain* pDomain = camera.containingDomain();
    if (!pDomain)
        return false;
    recurse(*pDomain, 0, camera, viewCulling);
    renderRootEntities(root, viewCulling);
    return true;
}

void W4dPortalRenderPass::recurse(W4dDomain& domain, int depth, W4dCamera& camera, bool viewCulling)
{
    // Depth starts at 0, so domains at depths 0 to 128 are rendered; one at 129 is counted as
    // traversed and goes no further.
    scene().domainTraversed();
    if (depth > DEPTH_LIMIT)
        return;
    if (renderDomain(domain, viewCulling))
        scene().domainRendered();
    for (W4dPortal* pPortal : domain.portals())
    {
        // A portal closed from this side is left unstamped, so it can still be crossed from the
        // other.
        if (!pPortal->isOpenFrom(&domain) || pPortal->passStamp() == passStamp())
            continue;
        // Stamped before the recursion and whether or not it is seen, so a portal is tested once
        // per pass and the walk cannot turn back through it.
        pPortal->passStamp(passStamp());
        W4dDomain* pOther = pPortal->otherSide(&domain);
        if (pOther->lastRenderPass() != passStamp() && camera.seesPolygon(pPortal->worldAperture()))
            recurse(*pOther, depth + 1, camera, viewCulling);
    }
}

bool W4dRepeatRenderPass::draw(W4dRoot& root, W4dCamera& camera, bool viewCulling)
{
    W4dSceneImpl::DomainList& last = scene().lastFrameDomains();
    // The old list holds only for a camera that has not moved. Otherwise false is returned before
    // anything is drawn.
    if (last.empty() || camera.hasMoved())
        return false;
    for (W4dDomain* pDomain : last)
        renderDomain(*pDomain, viewCulling);
    renderRootEntities(root, viewCulling);
    return true;
}
