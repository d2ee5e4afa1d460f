/*
 * Queues objects with their delete functions and empties the queue from the last entry back,
 * through one routine that serves both the update and the destructor.
 */
#include "game/screens/core/deferreddeletion.hpp"

#include "base/debugprint.hpp"

#include <ostream>
#include <utility>

VLGuiDeferredDeletion& VLGuiDeferredDeletion::instance()
{
    static VLGuiDeferredDeletion deletion;
    return deletion;
}

VLGuiDeferredDeletion::~VLGuiDeferredDeletion()
{
    // Loops because a deletion may hand over further objects, which one pass would leave behind.
    while (!entries_.empty())
        deleteListed();
}

std::size_t VLGuiDeferredDeletion::pendingCount() const
{
    return entries_.size();
}

void VLGuiDeferredDeletion::add(void* pObject, void (*pDelete)(void*))
{
    entries_.push_back(Entry{pObject, pDelete});
}

void VLGuiDeferredDeletion::update()
{
    deleteListed();
}

void VLGuiDeferredDeletion::deleteListed()
{
    // Swapping the list out first means an add from a running destructor goes into entries_ and
    // cannot invalidate this iteration.
    ctl_vector<Entry> listed;
    std::swap(listed, entries_);
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
        it->pDelete(it->pObject);
}

std::ostream& operator<<(std::ostream& out, const VLGuiDeferredDeletion& deletion)
{
    baseWriteDebugStart(out, "VLGuiDeferredDeletion", &deletion);
    out << deletion.entries_.size() << " waiting" << std::endl;
    baseWriteDebugEnd(out, "VLGuiDeferredDeletion", &deletion);
    return out;
}
