#pragma once
// W4dRenderPass: decides, for one scene and one frame, which entities of the tree are drawn and
// in which order, and hands each to its physical object with the culling camera and the squared
// distance from it. A scene runs its three passes from the last to the first until one draws the
// frame: the repeat pass (the camera has not moved: last frame's domains again), the portal pass
// (the domains seen through open portals from the camera's domain) and the tree pass (everything).

#include "containers/pvector.hpp"

#include <cstdint>

class W4dCamera;
class W4dDomain;
class W4dEntity;
class W4dRoot;
class W4dSceneImpl;

class W4dRenderPass
{
public:
    W4dRenderPass();
    W4dRenderPass(const W4dRenderPass&) = delete;
    W4dRenderPass& operator=(const W4dRenderPass&) = delete;
    virtual ~W4dRenderPass();

    virtual bool drawsThroughDomains() const = 0;
    // True when the pass drew the frame.
    bool run(W4dSceneImpl& scene, W4dCamera& cullingCamera, bool viewCulling);

    // The entity and its subtree; true when something was drawn or deferred.
    bool renderEntity(W4dEntity& entity, bool viewCulling);
    // The entity itself, its composite links and its held entities.
    bool drawEntity(W4dEntity& entity);
    // The domain's subtree and the entities that intersect it.
    bool renderDomain(W4dDomain& domain, bool viewCulling);
    void drawDeferred();

    std::uint32_t passStamp() const { return passStamp_; }

protected:
    virtual bool draw(W4dRoot& root, W4dCamera& camera, bool viewCulling) = 0;
    // Every child of the root that is not a domain.
    void renderRootEntities(W4dRoot& root, bool viewCulling);
    W4dSceneImpl& scene() const { return *pScene_; }

private:
    float squaredDistance(const W4dEntity& entity) const;
    // The composite's visible links at the level chosen for the distance; true when one counts.
    bool drawLinks(W4dEntity& entity, float distance, bool now);

    W4dCamera* pCamera_ = nullptr;
    W4dRoot* pRoot_ = nullptr;
    W4dSceneImpl* pScene_ = nullptr;
    bool lightingOn_ = true;
    std::uint32_t passStamp_ = 0;
    ctl_pvector<W4dEntity> deferred_;
    bool forcedImmediate_ = false;
};

class W4dTreeRenderPass : public W4dRenderPass
{
public:
    bool drawsThroughDomains() const override { return false; }

protected:
    bool draw(W4dRoot& root, W4dCamera& camera, bool viewCulling) override;
};

class W4dPortalRenderPass : public W4dRenderPass
{
public:
    static constexpr int DEPTH_LIMIT = 128;
    bool drawsThroughDomains() const override { return true; }

protected:
    bool draw(W4dRoot& root, W4dCamera& camera, bool viewCulling) override;

private:
    void recurse(W4dDomain& domain, int depth, W4dCamera& camera, bool viewCulling);
};

class W4dRepeatRenderPass : public W4dRenderPass
{
public:
    bool drawsThroughDomains() const override { return true; }

protected:
    bool draw(W4dRoot& root, W4dCamera& camera, bool viewCulling) override;
};
