#include "simulation/manager.hpp"

#include "simulation/anyallcondition.hpp"
#include "simulation/assignstringtovariableaction.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/enableactionaction.hpp"
#include "simulation/eventdiary.hpp"
#include "simulation/metavariablecondition.hpp"
#include "simulation/modifymetavariableaction.hpp"
#include "simulation/notcondition.hpp"
#include "simulation/simstats.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timercondition.hpp"
#include "simulation/timesources.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <cstdlib>
#include <ostream>

class SimManagerImpl
{
public:
    SimManagerImpl()
    {
        variableHolders_.setPendingReserve(16);
        Persistence& persistence = Persistence::instance();
        persistence.registerClass<SimAnyAllCondition>();
        persistence.registerClass<SimEnableActionAction>();
        persistence.registerClass<SimMetaVariableCondition>();
        persistence.registerClass<SimModifyMetaVariableAction>();
        persistence.registerClass<SimNotCondition>();
        persistence.registerClass<SimTimerCondition>();
        persistence.registerClass<SimTrueCondition>();
        persistence.registerClass<SimAssignStringToVariableAction>();
    }

    SimManagerImpl(const SimManagerImpl&) = delete;
    SimManagerImpl& operator=(const SimManagerImpl&) = delete;

    double lastCycleTime_ = 0.0;
    SimEventDiary diary_;
    SimTime simTime_;
    SimConditionsManager* pConditionsManager_ = nullptr;
    ctl_pvector<SimVariableHolder> variableHolders_;
};

namespace
{
SimManager* gpInstance = nullptr;
} // namespace

SimManager& SimManager::instance()
{
    // Not a function-local static: the conditions manager's holder registers with the manager
    // while the manager is being made.
    if (!gpInstance)
    {
        gpInstance = new SimManager;
        gpInstance->initialise();
        std::atexit(&SimManager::tearDown);
    }
    return *gpInstance;
}

SimManager::SimManager() : pImpl_(new SimManagerImpl) {}

SimManager::~SimManager() = default;

void SimManager::initialise()
{
    pImpl_->pConditionsManager_ = new SimConditionsManager;
    pImpl_->simTime_.synchronise();
}

void SimManager::tearDown()
{
    // The holders unregister while the manager goes: it stays reachable until then.
    delete gpInstance->pImpl_->pConditionsManager_;
    gpInstance->pImpl_->pConditionsManager_ = nullptr;
    SimManagerImpl* pImpl = gpInstance->pImpl_;
    pImpl->diary_.clear();
    delete pImpl;
    gpInstance->pImpl_ = nullptr;
    delete gpInstance;
    gpInstance = nullptr;
}

void SimManager::advanceTime()
{
    SimTime& clock = pImpl_->simTime_;
    if (clock.isPaused())
        return;
    clock.update();
}

void SimManager::cycle()
{
    SimTime& clock = pImpl_->simTime_;
    if (clock.isPaused())
    {
        pImpl_->lastCycleTime_ = clock.time();
        return;
    }
    const double now = clock.time();
    executeDueEvents();
    pImpl_->pConditionsManager_->update();
    (void)now;
    pImpl_->lastCycleTime_ = clock.time();
}

void SimManager::executeDueEvents()
{
    pImpl_->diary_.executeDueEvents(pImpl_->simTime_.time());
}

void SimManager::add(const SimDiscreteEvent::Ptr& event)
{
    pImpl_->diary_.add(event);
}

void SimManager::remove(const SimDiscreteEvent::Ptr& event)
{
    pImpl_->diary_.remove(event);
}

void SimManager::clearEvents()
{
    pImpl_->diary_.clear();
}

std::size_t SimManager::eventCount() const
{
    return pImpl_->diary_.size();
}

SimTime& SimManager::simTime()
{
    return pImpl_->simTime_;
}

void SimManager::add(SimVariableHolder* pHolder)
{
    pImpl_->variableHolders_.push_back(pHolder);
}

void SimManager::remove(SimVariableHolder* pHolder)
{
    ctl_pvector<SimVariableHolder>& holders = pImpl_->variableHolders_;
    const auto it = std::find(holders.begin(), holders.end(), pHolder);
    if (it != holders.end())
        holders.erase(it);
}

bool SimManager::isVariableDefined(const string& name) const
{
    for (const SimVariableHolder* pHolder : pImpl_->variableHolders_)
        if (pHolder->contains(name))
            return true;
    return false;
}

SimMetaVariable* SimManager::variable(const string& name) const
{
    SimMetaVariable* pVariable = nullptr;
    for (const SimVariableHolder* pHolder : pImpl_->variableHolders_)
        if (pHolder->contains(name))
            pVariable = pHolder->variable(name);
    return pVariable;
}

void SimManager::addAction(SimAction* pAction)
{
    pImpl_->pConditionsManager_->add(pAction);
}

void SimManager::enableAction(const string& name)
{
    pImpl_->pConditionsManager_->enableAction(name);
}

void SimManager::disableAction(const string& name)
{
    pImpl_->pConditionsManager_->disableAction(name);
}

SimConditionsManager* SimManager::pConditionsManager()
{
    return pImpl_->pConditionsManager_;
}

void SimManager::deleteAll()
{
    pImpl_->pConditionsManager_->clear();
}

void perWrite(PerOstream&, const SimManager&)
{
}

void perRead(PerIstream&, SimManager&)
{
}

std::ostream& operator<<(std::ostream& out, const SimManager& manager)
{
    out << "SimManager last cycle " << manager.pImpl_->lastCycleTime_ << '\n'
        << manager.pImpl_->simTime_ << manager.pImpl_->diary_;
    if (manager.pImpl_->pConditionsManager_)
        out << *manager.pImpl_->pConditionsManager_;
    return out;
}
