/*
 * Keeps the world's clock, its frame and render-pass counters, and the name and attribute sets
 * that the rest of the world code shares. One instance is built on first use and registers block
 * sizes with the allocator before entities are made through it. Rendering passes to the scene
 * manager, if any, and then advances the frame.
 */
#include "world/manager.hpp"


#include "base/allocator.hpp"
#include "base/debugprint.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/stringset.hpp"
#include "world/entityplan.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/deletiontracker.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/impl/entityplanimpl.hpp"
#include "world/root.hpp"
#include "world/scenemanager.hpp"

#include <ostream>

W4dManager& W4dManager::instance()
{
    // Held by pointer, so no destructor runs at exit and other static objects can still use the
    // manager while they are destroyed.
    static W4dManager* pManager = new W4dManager();
    return *pManager;
}

W4dManager::W4dManager() : pNameSet_(new UtlStringSet()), pAttributeMaskSet_(new UtlAttributeMaskSet())
{
    // Entities and their plans are made in great numbers: give their blocks classes of their own.
    baseMarkBlockSize(sizeof(W4dEntityImpl));
    baseMarkBlockSize(sizeof(W4dEntityPlanImpl));
    baseMarkBlockSize(sizeof(W4dIAttachmentDataEntry));
    W4dDeletionTracker::instance();
}

W4dManager::~W4dManager()
{
    delete pAttributeMaskSet_;
    delete pNameSet_;
}

void W4dManager::freeze(double seconds)
{
    // The running time is left alone and can go on advancing through setTime, so time() may jump
    // on unfreezing.
    frozenTime_ = seconds;
    frozen_ = true;
}

void W4dManager::unfreeze()
{
    frozen_ = false;
}

void W4dManager::render()
{
    if (pSceneManager_)
        pSceneManager_->render();
    ++frameNumber_;
}

W4dRoot& W4dManager::defaultRoot()
{
    if (!pDefaultRoot_)
        pDefaultRoot_ = new W4dRoot(777);
    return *pDefaultRoot_;
}

void W4dManager::attributeMaskSet(UtlAttributeMaskSet* pSet)
{
    // Without this check, passing the current set would delete it and keep a dangling pointer.
    if (pSet == pAttributeMaskSet_)
        return;
    delete pAttributeMaskSet_;
    pAttributeMaskSet_ = pSet;
}

std::ostream& operator<<(std::ostream& out, const W4dManager& manager)
{
    baseWriteDebugStart(out, "W4dManager", &manager);
    out << "running time " << manager.runningTime_ << " frozen time " << manager.frozenTime_ << " frozen "
        << manager.frozen_ << '\n';
    out << "frame " << manager.frameNumber_ << " render pass " << manager.renderPassNumber_ << '\n';
    baseWriteDebugEnd(out, "W4dManager", &manager);
    return out;
}
