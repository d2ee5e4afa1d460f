/*
 * Keeps the texture sets by name and decides which of them stay pinned. Locking a set only marks
 * it; releaseUnused later brings the pins into line with the marks. Loading, whether asked for by
 * loadSet or caused by a pin, runs with a flag raised that isLoadingSet shows to others. The list
 * of sets owns them, and the pinned list points into the same objects, so a set must leave both
 * before it is deleted.
 */
#include "render/texturesetmanager.hpp"

#include "render/textureset.hpp"

#include <algorithm>
#include <ostream>

class RenITextureSetManager
{
public:
    RenITextureSetManager()
    {
        sets_.reserve(16);
        pinned_.reserve(16);
    }
    ~RenITextureSetManager()
    {
        // The pinned list needs no deleting of its own, as its sets are among these.
        for (RenTextureSet* pSet : sets_)
            delete pSet;
    }

    // Searches in order of definition and gives the first set of that name, or null.
    RenTextureSet* find(const string& name) const
    {
        const auto found =
            std::find_if(sets_.begin(), sets_.end(), [&name](const RenTextureSet* pSet) { return pSet->name() == name; });
        return found == sets_.end() ? nullptr : *found;
    }

    // Raises the loading flag for the length of one set's loading.
    template <class F>
    bool whileLoading(F load)
    {
        // Simply lowered afterwards, not put back to its earlier value, so calls must not be
        // nested: the inner one would clear the flag for the rest of the outer.
        loading_ = true;
        const bool result = load();
        loading_ = false;
        return result;
    }

    ctl_vector<RenTextureSet*> sets_;
    // The pinned sets themselves, so that removing an earlier set leaves them valid.
    ctl_vector<RenTextureSet*> pinned_;
    bool loading_ = false;
};

RenTextureSetManager::RenTextureSetManager() : pImpl_(std::make_unique<RenITextureSetManager>()) {}

RenTextureSetManager::~RenTextureSetManager() = default;

// Lists the folders right away, which takes disk time. The name is not checked: a second set of
// the same name would stay hidden behind the first in find, so callers ask isDefined beforehand.
void RenTextureSetManager::defineSet(const string& name, const ctl_vector<string>& directories)
{
    pImpl_->sets_.push_back(new RenTextureSet(name, directories));
}

void RenTextureSetManager::removeSet(const string& name)
{
    RenTextureSet* pSet = pImpl_->find(name);
    if (!pSet)
        return;
    // Without this the pinned list would keep a pointer to the deleted set, and the next
    // releaseUnused would follow it.
    if (pSet->isPinned())
    {
        pSet->unpin();
        ctl_vector<RenTextureSet*>& pinned = pImpl_->pinned_;
        pinned.erase(std::remove(pinned.begin(), pinned.end(), pSet), pinned.end());
    }
    ctl_vector<RenTextureSet*>& sets = pImpl_->sets_;
    // The set came from this list, so the search cannot fail.
    sets.erase(std::find(sets.begin(), sets.end(), pSet));
    delete pSet;
}

bool RenTextureSetManager::isDefined(const string& name) const
{
    return pImpl_->find(name) != nullptr;
}

// Changes no pins until the next releaseUnused; an unknown name is ignored.
void RenTextureSetManager::setLocked(const string& name, bool locked)
{
    if (RenTextureSet* pSet = pImpl_->find(name))
        pSet->setLocked(locked);
}

bool RenTextureSetManager::releaseUnused()
{
    // Gathered first but pinned last, so that the unlocked sets give up their pins before new
    // textures are loaded or pinned.
    ctl_vector<RenTextureSet*> toPin;
    for (RenTextureSet* pSet : pImpl_->sets_)
        if (pSet->isLocked() && !pSet->isPinned())
            toPin.push_back(pSet);

    ctl_vector<RenTextureSet*>& pinned = pImpl_->pinned_;
    // Runs backwards, so that an erase shifts only entries already visited.
    for (std::size_t i = pinned.size(); i > 0; --i)
        if (!pinned[i - 1]->isLocked())
        {
            pinned[i - 1]->unpin();
            pinned.erase(pinned.begin() + std::ptrdiff_t(i - 1));
        }

    bool result = true;
    for (RenTextureSet* pSet : toPin)
    {
        // Listed whatever the pin returns, because a set counts itself as pinned even when some
        // folders failed; it can then be unpinned later.
        pinned.push_back(pSet);
        // A set pinned before it was loaded loads here: under the flag, or the texture manager
        // would refuse its files.
        if (!pImpl_->whileLoading([pSet] { return pSet->pin(); }))
            result = false;
    }
    return result;
}

bool RenTextureSetManager::loadSet(const string& name)
{
    RenTextureSet* pSet = pImpl_->find(name);
    return pSet && pImpl_->whileLoading([pSet] { return pSet->load(); });
}

bool RenTextureSetManager::isLoaded(const string& name) const
{
    const RenTextureSet* pSet = pImpl_->find(name);
    return pSet && pSet->isLoaded();
}

// The bytes listed at definition, available before loading and unchanged by it; 0 for an unknown
// name.
std::uint32_t RenTextureSetManager::setSize(const string& name) const
{
    const RenTextureSet* pSet = pImpl_->find(name);
    return pSet ? pSet->byteCount() : 0;
}

bool RenTextureSetManager::isLoadingSet() const
{
    return pImpl_->loading_;
}

// The pointer is good only until removeSet deletes the set or the manager is destroyed.
const RenTextureSet* RenTextureSetManager::set(const string& name) const
{
    return pImpl_->find(name);
}

std::uint32_t RenTextureSetManager::setCount() const
{
    return static_cast<std::uint32_t>(pImpl_->sets_.size());
}

// Includes sets whose pin failed in part.
std::uint32_t RenTextureSetManager::pinnedCount() const
{
    return static_cast<std::uint32_t>(pImpl_->pinned_.size());
}

std::ostream& operator<<(std::ostream& out, const RenTextureSetManager& manager)
{
    out << "RenTextureSetManager " << manager.pImpl_->sets_.size() << " sets, " << manager.pImpl_->pinned_.size()
        << " pinned" << (manager.pImpl_->loading_ ? ", loading" : "");
    for (const RenTextureSet* pSet : manager.pImpl_->sets_)
        out << "\n" << *pSet;
    return out;
}
