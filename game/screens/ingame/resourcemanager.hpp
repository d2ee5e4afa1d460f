#pragma once
// VLGuiResourceManager: holds the battle's current resource. Callers act through resource(), the
// suspender, and never see the current resource itself. At any time exactly one resource is
// current: the no-resource at the start and whenever the current one releases itself. Every
// resource that can become current releases itself from its destructor, so the manager never
// holds a deleted one. Switching runs whether or not the world is frozen or the manager suspended.
// The in-game command group owns the manager.

#include <iosfwd>
#include <memory>

class VLGuiNoResource;
class VLGuiResource;
class VLGuiResourceSuspender;

class VLGuiResourceManager
{
public:
    // The no-resource current and activated.
    VLGuiResourceManager();
    // Deactivates the current resource, which it does not delete.
    ~VLGuiResourceManager();
    VLGuiResourceManager(const VLGuiResourceManager&) = delete;
    VLGuiResourceManager& operator=(const VLGuiResourceManager&) = delete;

    // Nothing when the resource is current already; else the current one's deactivate, then the
    // resource's activate.
    void setResource(VLGuiResource* pResource);
    // The no-resource becomes current when the resource is current; otherwise nothing changes.
    void releaseResource(VLGuiResource* pResource);

    VLGuiResource& resource() const;

    // A flag, not a count: suspending twice and resuming once leaves the manager resumed.
    void suspend();
    void resume();
    bool isSuspended() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiResourceManager& manager);

private:
    std::unique_ptr<VLGuiNoResource> pNoResource_;
    std::unique_ptr<VLGuiResourceSuspender> pSuspender_;
};
