#include "gui/manager.hpp"

#include "gui/updateresponder.hpp"

#include "devices/eventsource.hpp"

#include <ostream>
#include <set>

class GuiManagerImpl
{
public:
    std::set<GuiUpdateResponder*> responders;
    std::set<GuiUpdateResponder*> pendingAdditions;
    std::set<GuiUpdateResponder*> pendingRemovals;
    bool changesPending = false;
    GuiInputEventManager* pInputEventManager = nullptr;

    void flush()
    {
        for (GuiUpdateResponder* p : pendingRemovals)
            responders.erase(p);
        pendingRemovals.clear();
        responders.insert(pendingAdditions.begin(), pendingAdditions.end());
        pendingAdditions.clear();
        changesPending = false;
    }
};

GuiManager& GuiManager::instance()
{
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
    pImpl_->pendingAdditions.insert(pResponder);
    pImpl_->changesPending = true;
}

void GuiManager::removeUpdateResponder(GuiUpdateResponder* pResponder)
{
    if (pImpl_->pendingAdditions.erase(pResponder) == 0 && pImpl_->responders.count(pResponder))
        pImpl_->pendingRemovals.insert(pResponder);
    pImpl_->changesPending = true;
}

void GuiManager::update()
{
    if (pImpl_->pInputEventManager)
        pImpl_->pInputEventManager->dispatchEvents();
    else
        DevEventSource::instance().clear();

    if (pImpl_->changesPending)
        pImpl_->flush();
    // The walk goes over the set as it stands; changes made during it only touch the pending sets.
    for (GuiUpdateResponder* pResponder : pImpl_->responders)
        if (!pImpl_->pendingRemovals.count(pResponder))
            pResponder->update();
}

void GuiManager::setInputEventManager(GuiInputEventManager* pManager)
{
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
    GuiManager::instance().addUpdateResponder(this);
}

GuiUpdateResponder::~GuiUpdateResponder()
{
    GuiManager::instance().removeUpdateResponder(this);
}
