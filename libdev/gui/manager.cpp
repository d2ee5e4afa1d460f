/*
 * Runs the GUI's frame step. Responders register and unregister themselves through their base
 * class, and those changes are queued rather than applied at once. An update dispatches input
 * first, then merges the queued changes into the ordered list, then updates the responders on it.
 * The queue is what lets responders be created and destroyed during the walk without disturbing
 * the iteration.
 */
#include "gui/manager.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/updateresponder.hpp"

#include "devices/eventsource.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class GuiManagerImpl
{
public:
    // In registration order; registered holds the same pointers for lookups.
    std::vector<GuiUpdateResponder*> responders;
    std::unordered_set<GuiUpdateResponder*> registered;
    // Each with the sequence number taken when it registered.
    std::unordered_map<GuiUpdateResponder*, std::uint64_t> pendingAdditions;
    std::unordered_set<GuiUpdateResponder*> pendingRemovals;
    // Restores registration order in flush, since the map of pending additions has none.
    std::uint64_t nextSequence = 0;
    bool changesPending = false;
    GuiInputEventManager* pInputEventManager = nullptr;

    // Removals first, so an object deleted and another made at its address ends up registered. Every
    // pending addition registered after every responder in the list, so appending keeps the order.
    void flush()
    {
        if (!pendingRemovals.empty())
        {
            std::erase_if(responders, [this](GuiUpdateResponder* p) { return pendingRemovals.count(p) != 0; });
            for (GuiUpdateResponder* p : pendingRemovals)
                registered.erase(p);
            pendingRemovals.clear();
        }
        std::vector<std::pair<std::uint64_t, GuiUpdateResponder*>> additions;
        additions.reserve(pendingAdditions.size());
        for (const auto& [pResponder, sequence] : pendingAdditions)
            additions.emplace_back(sequence, pResponder);
        std::sort(additions.begin(), additions.end());
        // The insert fails for a responder already registered, so it does not enter the list
        // twice.
        for (const auto& addition : additions)
            if (registered.insert(addition.second).second)
                responders.push_back(addition.second);
        pendingAdditions.clear();
        changesPending = false;
    }
};

GuiManager& GuiManager::instance()
{
    // The responder base constructor calls this, so the manager is complete before a static
    // responder is, and is destroyed after it.
    static GuiManager manager;
    return manager;
}

GuiManager::GuiManager() : pImpl_(std::make_unique<GuiManagerImpl>()) {}

GuiManager::~GuiManager()
{
    delete pImpl_->pInputEventManager;
}

void GuiManager::addUpdateResponder(GuiUpdateResponder* pResponder)
{
    // A repeated request keeps its first number: A takes 0, B takes 1, and A again uses up 2 but
    // stays at 0.
    pImpl_->pendingAdditions.try_emplace(pResponder, pImpl_->nextSequence++);
    pImpl_->changesPending = true;
}

void GuiManager::removeUpdateResponder(GuiUpdateResponder* pResponder)
{
    // Dropping a pending addition leaves an earlier pending removal in place. So if a registered
    // object is deleted, and another made at its address and deleted too before the flush, the
    // address still leaves the list.
    if (pImpl_->pendingAdditions.erase(pResponder) == 0 && pImpl_->registered.count(pResponder))
        pImpl_->pendingRemovals.insert(pResponder);
    pImpl_->changesPending = true;
}

void GuiManager::update()
{
    if (pImpl_->pInputEventManager)
        pImpl_->pInputEventManager->dispatchEvents();
    else
        DevEventSource::instance().clear();

    GuiManagerImpl& impl = *pImpl_;
    // Responders made during input dispatch are thus updated this frame; those made during the
    // walk wait for the next. One destroyed during the walk stays in the list, but its pointer is
    // only compared, not followed.
    if (impl.changesPending)
        impl.flush();
    // The walk goes over the list as it stands; changes made during it only touch the pending sets.
    for (GuiUpdateResponder* pResponder : impl.responders)
        if (impl.pendingRemovals.empty() || !impl.pendingRemovals.count(pResponder))
            pResponder->update();
}

void GuiManager::setInputEventManager(GuiInputEventManager* pManager)
{
    // The manager installed before is not deleted here. The one installed last is deleted by the
    // destructor, so it must come from new.
    pImpl_->pInputEventManager = pManager;
}

GuiInputEventManager* GuiManager::inputEventManager() const
{
    return pImpl_->pInputEventManager;
}

std::ostream& operator<<(std::ostream& out, const GuiManager& manager)
{
    return out << "GuiManager start" << std::endl
               << " responders " << manager.pImpl_->responders.size() << " pending additions "
               << manager.pImpl_->pendingAdditions.size() << " pending removals "
               << manager.pImpl_->pendingRemovals.size() << std::endl
               << "GuiManager end" << std::endl;
}

GuiUpdateResponder::GuiUpdateResponder()
{
    // The derived part does not exist yet; queueing the registration keeps update() from being
    // called on it now.
    GuiManager::instance().addUpdateResponder(this);
}

GuiUpdateResponder::~GuiUpdateResponder()
{
    GuiManager::instance().removeUpdateResponder(this);
}
