/*
 * Switches the current resource behind one suspender that lives as long as the manager, so a
 * reference from resource() stays good across switches. The constructor's activate opens the first
 * activate and deactivate pair, setResource closes one and opens the next, and the destructor
 * closes the last.
 */
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/screens/ingame/noresource.hpp"
#include "game/screens/ingame/resourcesuspender.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiResourceManager::VLGuiResourceManager()
    : pNoResource_(std::make_unique<VLGuiNoResource>()),
      pSuspender_(std::make_unique<VLGuiResourceSuspender>(pNoResource_.get()))
{
    pSuspender_->activate();
}

VLGuiResourceManager::~VLGuiResourceManager()
{
    // Calls into the current resource, which must therefore still exist. The suspender then goes
    // before the no-resource it may point to.
    pSuspender_->deactivate();
    pSuspender_.reset();
    pNoResource_.reset();
}

void VLGuiResourceManager::setResource(VLGuiResource* pResource)
{
    if (&pSuspender_->current() == pResource)
        return;
    // The suspender forwards to whatever it holds, so this has to come before setCurrent, or the
    // new resource would receive the old one's deactivate.
    pSuspender_->deactivate();
    pSuspender_->setCurrent(pResource);
    pSuspender_->activate();
}

void VLGuiResourceManager::releaseResource(VLGuiResource* pResource)
{
    // A resource that is no longer current can release itself without disturbing its successor.
    if (&pSuspender_->current() == pResource)
        setResource(pNoResource_.get());
}

VLGuiResource& VLGuiResourceManager::resource() const
{
    return *pSuspender_;
}

void VLGuiResourceManager::suspend()
{
    pSuspender_->suspend();
}

void VLGuiResourceManager::resume()
{
    pSuspender_->resume();
}

bool VLGuiResourceManager::isSuspended() const
{
    return pSuspender_->isSuspended();
}

std::ostream& operator<<(std::ostream& out, const VLGuiResourceManager& manager)
{
    baseWriteDebugStart(out, "VLGuiResourceManager", &manager);
    out << "no resource current " << (&manager.pSuspender_->current() == manager.pNoResource_.get()) << std::endl
        << *manager.pSuspender_;
    baseWriteDebugEnd(out, "VLGuiResourceManager", &manager);
    return out;
}
