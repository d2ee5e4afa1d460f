/*
 * Owns the scenario's actions and variables and walks the actions at intervals, performing those
 * that are due. The data sits in an implementation object that clear replaces whole. As an action
 * may call clear while it is being performed, the walked object is then set aside in pRetired_ and
 * deleted only after the walk. When a read fails, a step at the item's end deletes the actions and
 * the variables without a holder.
 */
#include "simulation/conditionsmanager.hpp"

#include "simulation/action.hpp"
#include "simulation/impl/modepvector.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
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
    // The body runs before the members are destroyed, so the actions go while the variables they
    // may point to still exist.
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
        // Each action is the manager's own. A condition may bring a variable before the holder
        // takes it: a read that fails in between would leave it with no one.
        SimMetaVariable::ReadLog log;
        simimpl::readOwnedPvector(in, impl.actions_);
        in >> impl.variables_ >> impl.nextCheckTime_;
        // The log ends with this function, but the variables are needed at the item's end, so they
        // are copied out.
        impl.readVariables_.assign(log.objects().begin(), log.objects().end());
        // The step keeps the address of impl, which must therefore stay valid until the item ends.
        Persistence::instance().atItemEnd(in, &SimConditionsManagerImpl::dropFailedRead, &impl);
    }

    // After the other steps at the end of the item (an action's own among them), when it failed:
    // the actions read go, and with them the variables that no holder of the item took.
    static void dropFailedRead(PerIstream& in, void* pContext)
    {
        auto& impl = *static_cast<SimConditionsManagerImpl*>(pContext);
        if (in.failed())
        {
            while (!impl.actions_.empty())
            {
                delete impl.actions_.back();
                impl.actions_.pop_back();
            }
            // Variables go after the actions that may point to them. A held one is left to its
            // holder, since deleting it here as well would free it twice.
            for (SimMetaVariable* pVariable : impl.readVariables_)
                if (!pVariable->isHeld())
                    delete pVariable;
        }
        // Cleared after a good read too, as the list would otherwise keep pointers to variables
        // that may be deleted later.
        impl.readVariables_.clear();
    }

    ctl_pvector<SimAction> actions_;
    SimVariableHolder variables_;
    double nextCheckTime_ = 0.0;
    // The variables read, until the end of the item.
    ctl_vector<SimMetaVariable*> readVariables_;
};

SimConditionsManager::SimConditionsManager() : pImpl_(new SimConditionsManagerImpl) {}

// Leaves no implementation until perRead supplies one; the other methods must not be called before
// that.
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
    // A walk at time 10.0 sets the next to 12.0, so a call at 11.9 returns at once. updating_
    // stops an action from starting a second walk inside the first.
    if (now < pImpl_->nextCheckTime_ || updating_)
        return;
    // Set before the walk, so that an action calling checkAtNextCycle during it is not overruled
    // afterwards.
    pImpl_->nextCheckTime_ = now + 2.0;

    updating_ = true;
    // pImpl_ may change during the walk, so the list being walked is held separately.
    SimConditionsManagerImpl* const pWalked = pImpl_;
    ctl_pvector<SimAction>& actions = pWalked->actions_;
    // The size is read again each turn because performing may add actions. The index moves only
    // when nothing is erased: after removing entry 1 of three, the former entry 2 is at 1 and
    // comes next.
    for (std::size_t i = 0; i < actions.size() && pRetired_ != pWalked;)
    {
        SimAction* pAction = actions[i];
        // pRetired_ is tested again after performing: if the action called clear, the retired
        // object still lists it and will delete it, so deleting it here would free it twice.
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
    // Only now is no action of the retired object still running.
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
    // No time from 0 up is below 0, so the next update walks the list without waiting out the
    // interval.
    pImpl_->nextCheckTime_ = 0.0;
}

SimVariableHolder& SimConditionsManager::variables()
{
    return pImpl_->variables_;
}

void SimConditionsManager::clear()
{
    // The first clear during a walk retires the walked object; a further one in the same walk
    // deletes the replacement, which nobody is walking.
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
    // The other methods use pImpl_ without a test, so a read that yields none gets an empty
    // implementation.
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
    // The cast fixes the width at 32 bits, whatever the type of the literal.
    perWriteRaw(out, static_cast<std::uint32_t>(263));
}
