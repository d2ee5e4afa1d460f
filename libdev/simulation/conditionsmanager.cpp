#include "simulation/conditionsmanager.hpp"

#include "simulation/action.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "simulation/variableholder.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"

#include <cstdint>
#include <ostream>

class SimConditionsManagerImpl
{
public:
    SimConditionsManagerImpl() { actions_.reserve(64); }
    explicit SimConditionsManagerImpl(PerConstructor) : SimConditionsManagerImpl() {}
    ~SimConditionsManagerImpl()
    {
        while (!actions_.empty())
        {
            delete actions_.back();
            actions_.pop_back();
        }
    }

    SimConditionsManagerImpl(const SimConditionsManagerImpl&) = delete;
    SimConditionsManagerImpl& operator=(const SimConditionsManagerImpl&) = delete;

    static const char* perClassName() { return "SimConditionsManagerImpl"; }
    friend void perWrite(PerOstream& out, const SimConditionsManagerImpl& impl)
    {
        out << impl.actions_ << impl.variables_ << impl.nextCheckTime_;
    }
    friend void perRead(PerIstream& in, SimConditionsManagerImpl& impl)
    {
        in >> impl.actions_ >> impl.variables_ >> impl.nextCheckTime_;
        for (auto it = impl.actions_.begin(); it != impl.actions_.end();)
            it = *it ? it + 1 : impl.actions_.erase(it);
    }

    ctl_pvector<SimAction> actions_;
    SimVariableHolder variables_;
    double nextCheckTime_ = 0.0;
};

SimConditionsManager::SimConditionsManager() : pImpl_(new SimConditionsManagerImpl) {}

SimConditionsManager::SimConditionsManager(PerConstructor) : pImpl_(nullptr) {}

SimConditionsManager::~SimConditionsManager()
{
    delete pImpl_;
    delete pRetired_;
}

void SimConditionsManager::add(SimAction* pAction)
{
    pImpl_->actions_.push_back(pAction);
}

void SimConditionsManager::update()
{
    const double now = SimManager::instance().simTime().time();
    if (now < pImpl_->nextCheckTime_ || updating_)
        return;
    pImpl_->nextCheckTime_ = now + 2.0;

    updating_ = true;
    SimConditionsManagerImpl* const pWalked = pImpl_;
    ctl_pvector<SimAction>& actions = pWalked->actions_;
    for (std::size_t i = 0; i < actions.size() && pRetired_ != pWalked;)
    {
        SimAction* pAction = actions[i];
        if (pAction->isEnabled() && pAction->checkAndPerform() && !pAction->remainsEvenIfFired() &&
            pRetired_ != pWalked)
        {
            actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
            delete pAction;
        }
        else
            ++i;
    }
    updating_ = false;
    delete pRetired_;
    pRetired_ = nullptr;
}

void SimConditionsManager::enableAction(const string& name)
{
    // By index: enabling may add actions.
    for (std::size_t i = 0; i < pImpl_->actions_.size(); ++i)
        if (pImpl_->actions_[i]->name() == name)
            pImpl_->actions_[i]->setEnabled(true);
}

void SimConditionsManager::disableAction(const string& name)
{
    for (SimAction* pAction : pImpl_->actions_)
        if (pAction->name() == name)
            pAction->setEnabled(false);
}

void SimConditionsManager::checkAtNextCycle()
{
    pImpl_->nextCheckTime_ = 0.0;
}

SimVariableHolder& SimConditionsManager::variables()
{
    return pImpl_->variables_;
}

void SimConditionsManager::clear()
{
    if (updating_ && !pRetired_)
        pRetired_ = pImpl_;
    else
        delete pImpl_;
    pImpl_ = new SimConditionsManagerImpl;
}

std::size_t SimConditionsManager::actionCount() const
{
    return pImpl_->actions_.size();
}

void perWrite(PerOstream& out, const SimConditionsManager& manager)
{
    out << static_cast<const SimConditionsManagerImpl*>(manager.pImpl_);
}

void perRead(PerIstream& in, SimConditionsManager& manager)
{
    delete manager.pImpl_;
    manager.pImpl_ = nullptr;
    perReadOwnedPointer(in, manager.pImpl_);
    if (!manager.pImpl_)
        manager.pImpl_ = new SimConditionsManagerImpl;
}

std::ostream& operator<<(std::ostream& out, const SimConditionsManager& manager)
{
    out << "SimConditionsManager next check " << manager.pImpl_->nextCheckTime_ << '\n';
    for (const SimAction* pAction : manager.pImpl_->actions_)
        pAction->print(out);
    out << manager.pImpl_->variables_;
    return out;
}

void writeSimVersion(PerOstream& out)
{
    perWriteRaw(out, static_cast<std::uint32_t>(263));
}
