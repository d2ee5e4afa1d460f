/*
 * Runs the life cycle shared by the orders and leaves the actual work to the virtual do-methods.
 * An update starts the operation if necessary, passes control down to a sub-operation or calls
 * doUpdate, and then tests for the end; finishing leads through stop and terminate to doFinish.
 * The started state and the finished flag are separate: stopping clears the first but not the
 * second, so an interrupted order can start again. The operation owns its sub-operation and its
 * waypoint marker. It also keeps the command id under which other players know the order.
 */
#include "game/logic/orders/operation.hpp"

#include "game/logic/orders/impl/operationimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/data/axismarker.hpp"
#include "maths/transform3d.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "world/entity.hpp"

#include <ostream>

VLLogOperationImpl::VLLogOperationImpl(VLLogOperationType type, std::int32_t constructionArgument)
    : type_(type), creationTime_(SimManager::instance().simTime().time()), constructionArgument_(constructionArgument)
{
}

void perWrite(PerOstream& out, const VLLogOperationImpl& impl)
{
    // The order must match perRead. The state, sub-operation and marker are left out, as reading
    // resets them.
    perWriteRaw(out, impl.reservedWord_);
    out << impl.creationTime_ << impl.constructionArgument_ << impl.finished_ << impl.networkCopy_;
    perWriteRaw(out, static_cast<std::int32_t>(impl.type_));
    out << impl.userOrder_ << impl.commandId_ << impl.hasCommandId_ << impl.followUntilDeathOrTermination_;
}

void perRead(PerIstream& in, VLLogOperationImpl& impl)
{
    perReadRaw(in, impl.reservedWord_);
    in >> impl.creationTime_ >> impl.constructionArgument_ >> impl.finished_ >> impl.networkCopy_;
    std::int32_t type = 0;
    perReadRaw(in, type);
    // EAT_CORPSE serves as the upper bound, so a type numbered after it is refused until this test
    // is changed.
    if (!in.failed() && (type < 0 || type > static_cast<std::int32_t>(VLLogOperationType::EAT_CORPSE)))
        in.fail("a saved operation has the unknown type " + std::to_string(type));
    impl.type_ = static_cast<VLLogOperationType>(type);
    in >> impl.userOrder_ >> impl.commandId_ >> impl.hasCommandId_ >> impl.followUntilDeathOrTermination_;
    // With state 0 the first update calls start, so doStart runs again after loading and has to
    // rebuild whatever the class did not save.
    impl.state_ = 0;
    impl.pSubOperation_ = nullptr;
    impl.pWaypointMarker_ = nullptr;
}

VLLogOperation::VLLogOperation(VLLogOperationType type, std::int32_t constructionArgument)
    : pImpl_(new VLLogOperationImpl(type, constructionArgument))
{
}

VLLogOperation::VLLogOperation(PerConstructor) : pImpl_(nullptr) {}

VLLogOperation::~VLLogOperation()
{
    if (pImpl_)
    {
        removeWaypoint();
        // The sub-operation is deleted directly, without stop, so its doFinish is not called from
        // here; owners who need that call stop first.
        delete pImpl_->pSubOperation_;
    }
    delete pImpl_;
}

bool VLLogOperation::beNotified(W4dSubject*, std::int32_t, std::int32_t)
{
    return true;
}

void VLLogOperation::displayWaypoint(std::int32_t) {}

VLLogOperationType VLLogOperation::type() const
{
    return pImpl_->type_;
}

bool VLLogOperation::isStarted() const
{
    return pImpl_->state_ == 1;
}

bool VLLogOperation::isFinished() const
{
    return pImpl_->finished_;
}

void VLLogOperation::setFinished(bool finished)
{
    // Only the flag changes. Stopping is left to the next checkFinished, and passing false makes
    // the operation ask doIsFinished again.
    pImpl_->finished_ = finished;
}

double VLLogOperation::creationTime() const
{
    return pImpl_->creationTime_;
}

std::int32_t VLLogOperation::constructionArgument() const
{
    return pImpl_->constructionArgument_;
}

bool VLLogOperation::hasSubOperation() const
{
    return pImpl_->pSubOperation_ != nullptr;
}

VLLogOperation* VLLogOperation::subOperation() const
{
    return pImpl_->pSubOperation_;
}

// The argument must not be null, because it is used right after being stored; deleteSubOperation
// is the way to clear it. Setting the operation already held does not delete it.
void VLLogOperation::setSubOperation(VLLogOperation* pOperation)
{
    if (pImpl_->pSubOperation_ && pImpl_->pSubOperation_ != pOperation)
        deleteSubOperation();
    pImpl_->pSubOperation_ = pOperation;
    // Broadcasting comes before the first update because that update may already find the
    // sub-operation finished and delete it.
    if (pOperation->needsBroadcast())
        pOperation->broadcast(3);
    // Callers should not rely on their pointer after this call: a sub-operation that tests as
    // finished is gone by now.
    updateSubOperation();
}

void VLLogOperation::deleteSubOperation()
{
    VLLogOperation* pOperation = pImpl_->pSubOperation_;
    if (!pOperation)
        return;
    if (pOperation->isStarted())
        pOperation->stop();
    // The pointer is cleared before the delete, so code running in the sub-operation's destructor
    // no longer finds it through its owner.
    pImpl_->pSubOperation_ = nullptr;
    delete pOperation;
}

void VLLogOperation::start()
{
    // The state changes only after doStart returns, so isStarted is still false inside it.
    doStart();
    pImpl_->state_ = 1;
}

// A finished operation that was stopped has state 0, and updating it would start it again. Callers
// therefore test for the end first, as updateSubOperation does.
double VLLogOperation::update()
{
    if (!isStarted())
        start();
    double result = 2.0;
    if (hasSubOperation())
        result = updateSubOperation();
    // The test is repeated because the call above may have deleted the sub-operation. Its 0.0 is
    // then replaced by doUpdate's answer, 2.0 for a move-to, and the parent carries on within the
    // same update.
    if (!hasSubOperation())
        result = doUpdate();
    // The end is tested even while a sub-operation runs; if the parent is finished, stop deletes
    // that sub-operation too. When doUpdate has set the flag itself, this is skipped and the stop
    // waits for the next checkFinished.
    if (!isFinished())
        checkFinished();
    return result;
}

// A sub-operation must exist. One that finishes inside its own update is stopped there but stays
// held; the following call deletes it and answers 0.0.
double VLLogOperation::updateSubOperation()
{
    VLLogOperation& sub = *pImpl_->pSubOperation_;
    sub.checkFinished();
    if (sub.isFinished())
    {
        deleteSubOperation();
        return 0.0;
    }
    return sub.update();
}

void VLLogOperation::stop()
{
    // The sub-operation ends first, so the parent's doFinish runs with nothing active below it. An
    // operation that was not started gets no doFinish and keeps its marker.
    if (hasSubOperation())
        deleteSubOperation();
    if (isStarted())
        terminate();
}

void VLLogOperation::terminate()
{
    removeWaypoint();
    // doFinish still sees isStarted as true, since the state is reset afterwards.
    doFinish();
    pImpl_->state_ = 0;
}

void VLLogOperation::checkFinished()
{
    // The flag latches: once set, doIsFinished is not asked again. Calling this repeatedly does no
    // harm, as stop finds no sub-operation and no started state the second time.
    if (!pImpl_->finished_)
        pImpl_->finished_ = doIsFinished();
    if (pImpl_->finished_)
        stop();
}

void VLLogOperation::showWaypoint(std::int32_t kind)
{
    // If kind 1 is shown and 0 is asked for, the old marker goes and a new one is made; asking for
    // 0 again then changes nothing. A class that makes no marker has displayWaypoint called at
    // each request.
    if (pImpl_->pWaypointMarker_ && pImpl_->waypointKind_ != kind)
        removeWaypoint();
    if (!pImpl_->pWaypointMarker_)
    {
        pImpl_->waypointKind_ = kind;
        displayWaypoint(kind);
    }
}

bool VLLogOperation::hasWaypoint() const
{
    return pImpl_->pWaypointMarker_ != nullptr;
}

const W4dEntity* VLLogOperation::waypointMarker() const
{
    return pImpl_->pWaypointMarker_;
}

bool VLLogOperation::axisMarkersWanted()
{
    return SysRegistry::instance().queryStringValue("in game options", "display waypoint axis markers",
                                                    SysRegistry::CURRENT_USER) == "yes";
}

W4dEntity* VLLogOperation::makeMarker(std::string_view circle, std::string_view arrow, const MexTransform3d& at,
                                      bool axisMarkers)
{
    W4dEntity* pCircle = VLLogActorMaker::makeEntityAtGivenHeight(circle, at);
    // Without the circle there is nothing to attach the arrow to, so the result is null, whereas a
    // failed arrow still leaves a usable circle.
    if (!pCircle)
        return nullptr;
    if (axisMarkers)
        new VLPhysAxisMarker(pCircle, MexTransform3d());
    if (!arrow.empty())
    {
        const MexPoint3d base = at.position();
        // The arrow's transform is built from the position alone, so a rotation in the given
        // transform reaches the circle but not the arrow.
        W4dEntity* pArrow = VLLogActorMaker::makeEntityAtGivenHeight(
            arrow, MexTransform3d(MexPoint3d(base.x(), base.y(), base.z() + 1.0f)));
        if (pArrow)
        {
            pArrow->attachTo(pCircle);
            if (axisMarkers)
                new VLPhysAxisMarker(pArrow, MexTransform3d());
        }
    }
    return pCircle;
}

void VLLogOperation::removeWaypoint()
{
    delete pImpl_->pWaypointMarker_;
    // Both terminate and the destructor come through here, so the pointer must be cleared to avoid
    // a second delete.
    pImpl_->pWaypointMarker_ = nullptr;
}

std::int32_t VLLogOperation::waypointKind() const
{
    return pImpl_->waypointKind_;
}

void VLLogOperation::setWaypointMarker(W4dEntity* pMarker)
{
    // Storing the same marker again must not delete it. Null is accepted and leaves no marker, as
    // when makeMarker fails.
    if (pImpl_->pWaypointMarker_ != pMarker)
        delete pImpl_->pWaypointMarker_;
    pImpl_->pWaypointMarker_ = pMarker;
}

bool VLLogOperation::isNetworkCopy() const
{
    return pImpl_->networkCopy_;
}

void VLLogOperation::setNetworkCopy(bool copy)
{
    pImpl_->networkCopy_ = copy;
}

const VLLogCommandId& VLLogOperation::commandId() const
{
    return pImpl_->commandId_;
}

bool VLLogOperation::hasCommandId() const
{
    return pImpl_->hasCommandId_;
}

void VLLogOperation::setCommandId(const VLLogCommandId& id)
{
    pImpl_->commandId_ = id;
    pImpl_->hasCommandId_ = true;
}

// The base destructor does not call this, so a derived class has to do so in its own destructor,
// as the move-to does.
void VLLogOperation::announceCommandId()
{
    // Without a session or an id there is no copy to end.
    if (!pImpl_->hasCommandId_ || !NetNetwork::instance().isSessionOpen())
        return;
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker())
        pBroker->sendOrderEnded(pImpl_->commandId_);
}

void VLLogOperation::markAsUserOrder()
{
    pImpl_->userOrder_ = true;
}

bool VLLogOperation::isUserOrder() const
{
    return pImpl_->userOrder_;
}

bool VLLogOperation::followUntilDeathOrTermination() const
{
    return pImpl_->followUntilDeathOrTermination_;
}

void VLLogOperation::setFollowUntilDeathOrTermination(bool on)
{
    pImpl_->followUntilDeathOrTermination_ = on;
}

// Called with depth 0 on an order whose sub-operation has one of its own, this prints just the
// innermost, as nesting level 2. An order without a sub-operation prints nothing at depth 0.
void VLLogOperation::printSubOperations(std::ostream& out, int depth) const
{
    if (pImpl_->pSubOperation_)
    {
        pImpl_->pSubOperation_->printSubOperations(out, depth + 1);
        return;
    }
    if (depth >= 1)
    {
        out << "Active subop (nesting level " << depth << ") :\n";
        print(out);
    }
}

void perWrite(PerOstream& out, const VLLogOperation& operation)
{
    out << static_cast<const W4dObserver&>(operation) << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogOperation& operation)
{
    in >> static_cast<W4dObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    if (!operation.pImpl_ && !in.failed())
        in.fail("a saved operation has no body");
}

std::ostream& operator<<(std::ostream& out, const VLLogOperation& operation)
{
    const void* address = &operation;
    out << "VLLogOperation " << address << " start\n";
    // Only the body's address is printed and it is not dereferenced, so a null body does no harm
    // here.
    out << "pImpl_ " << static_cast<const void*>(operation.pImpl_) << '\n';
    out << "VLLogOperationImpl " << static_cast<const void*>(operation.pImpl_) << " start\n";
    out << "VLLogOperationImpl " << static_cast<const void*>(operation.pImpl_) << " end\n";
    out << "VLLogOperation " << address << " end\n";
    return out;
}
