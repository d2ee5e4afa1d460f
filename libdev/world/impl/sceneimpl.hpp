#pragma once
// W4dSceneImpl: what a scene holds; the render passes write its domain lists and statistics.

#include "containers/list.hpp"
#include "containers/pvector.hpp"
#include "render/viewportstate.hpp"

#include "platform/system/frameshares.hpp"

#include <cstdint>
#include <memory>

class RenTimeAccumulator;
class W4dCamera;
class W4dDomain;
class W4dExtraObject;
class W4dRenderPass;
class W4dRoot;
class W4dSimpleEnvironment;
class W4dSubViewport;

class W4dSceneImpl
{
public:
    using DomainList = ctl_list<W4dDomain*>;

    explicit W4dSceneImpl(W4dRoot* pRoot);
    W4dSceneImpl(const W4dSceneImpl&) = delete;
    W4dSceneImpl& operator=(const W4dSceneImpl&) = delete;
    ~W4dSceneImpl();

    DomainList& thisFrameDomains() { return domainLists_[current_]; }
    DomainList& lastFrameDomains() { return domainLists_[1 - current_]; }
    // Last frame's list becomes this frame's, emptied.
    void exchangeDomainLists();
    void domainTraversed();
    void domainRendered();

    RenViewportState viewportState_;
    W4dRoot* pRoot_;
    W4dCamera* pCamera_ = nullptr;
    W4dCamera* pPreviousCamera_ = nullptr;
    W4dSimpleEnvironment* pEnvironment_ = nullptr;
    ctl_pvector<W4dExtraObject> extraObjects_;
    bool renderEnabled_ = true;
    std::unique_ptr<W4dSubViewport> pSubViewport_;
    DomainList domainLists_[2];
    int current_ = 0;
    ctl_pvector<W4dRenderPass> passes_;
    std::unique_ptr<RenTimeAccumulator> statistics_[4];
    bool viewCulling_ = true;
    // Read by the battle's diagnostics; nothing in the scene switches it.
    bool lightingEnabled_ = true;
    // This frame's domain counts, as the first two statistics receive them.
    std::uint32_t domainsTraversed_ = 0;
    std::uint32_t domainsRendered_ = 0;
    // Where the scene's frame goes in a benchmark's frame shares.
    platform::system::FrameShare frameShare_ = platform::system::FrameShare::traversal;
};
