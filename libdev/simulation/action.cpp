#include "simulation/action.hpp"

#include "simulation/condition.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimAction::SimAction(SimCondition* pCondition, bool enabled)
    : name_(pCondition->keyName()), pCondition_(pCondition),
      nextCallbackTime_(SimManager::instance().simTime().time()), enabled_(enabled)
{
    pCondition_->addUser();
}

SimAction::~SimAction()
{
    SimCondition::release(pCondition_);
}

bool SimAction::checkAndPerform()
{
    // A damaged saved game may leave it without its condition: it never fires.
    if (!enabled_ || !pCondition_)
        return false;
    if (pCondition_->isSatisfied())
    {
        perform();
        return true;
    }
    nextCallbackTime_ = pCondition_->callbackInterval() + SimManager::instance().simTime().time();
    return false;
}

void SimAction::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        return;
    if (pCondition_)
        pCondition_->reset();
    onEnable();
    SimManager::instance().pConditionsManager()->checkAtNextCycle();
}

void SimAction::print(std::ostream& out) const
{
    out << "SimAction " << name_ << ' ' << static_cast<const void*>(this) << " Enabled " << enabled_
        << " remainsEvenifFired " << remainsEvenIfFired_.value() << " NextCallBackTime " << nextCallbackTime_
        << '\n'
        << " Condition: ";
    if (pCondition_)
        pCondition_->print(out);
    out << '\n';
}

void perWrite(PerOstream& out, const SimAction& action)
{
    out << action.name_ << static_cast<const SimCondition*>(action.pCondition_) << action.nextCallbackTime_
        << action.enabled_ << action.remainsEvenIfFired_ << action.winCheatMode_;
}

void perRead(PerIstream& in, SimAction& action)
{
    in >> action.name_;
    // A condition counts the users that the item reads for it (never one read later), so that
    // it goes with the last of them whatever the file says or where a read stops.
    perReadCountedPointer(in, action.pCondition_);
    if (action.pCondition_)
        action.pCondition_->addUser();
    in >> action.nextCallbackTime_ >> action.enabled_ >> action.remainsEvenIfFired_ >> action.winCheatMode_;
    if (!action.pCondition_ && !in.failed())
        in.fail("an action without its condition");
}
