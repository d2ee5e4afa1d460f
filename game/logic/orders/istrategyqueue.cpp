#include "game/logic/orders/istrategyqueue.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/unheldforms.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <ostream>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

} // namespace

VLLogIStrategyQueue::VLLogIStrategyQueue(VLLogActor* pActor) : pActor_(pActor) {}

VLLogIStrategyQueue::VLLogIStrategyQueue(PerConstructor) {}

VLLogIStrategyQueue::~VLLogIStrategyQueue() = default;

double VLLogIStrategyQueue::update()
{
    return 2.0;
}

void VLLogIStrategyQueue::clear()
{
    ordersChanged();
}

void VLLogIStrategyQueue::stopAll()
{
    ordersChanged();
}

bool VLLogIStrategyQueue::hadUserOrderWithin(double seconds) const
{
    return simulationNow() - lastUserOrderTime_ < seconds;
}

bool VLLogIStrategyQueue::isBusyUninterruptible() const
{
    return false;
}

bool VLLogIStrategyQueue::isAttacking() const
{
    return false;
}

void VLLogIStrategyQueue::ordersChanged()
{
    if (pActor_)
        pActor_->markZonesStale();
}

void VLLogIStrategyQueue::print(std::ostream& out) const
{
    out << "Operations on queue: " << operations_.size() << '\n';
}

void perWrite(PerOstream& out, const VLLogIStrategyQueue& queue)
{
    out << vllogunheld::EmptyPVector{"strategy queue"} << queue.pActor_ << queue.lastUserOrderTime_;
}

void perRead(PerIstream& in, VLLogIStrategyQueue& queue)
{
    vllogunheld::EmptyPVector operations{"strategy queue"};
    in >> operations;
    perReadLinkPointer(in, queue.pActor_);
    in >> queue.lastUserOrderTime_;
    // Every queue read is stopped once the whole world is read, so its front order starts afresh.
    if (!in.failed())
        VLLogPersistence::instance().registerStrategyQueue(&queue);
}

std::ostream& operator<<(std::ostream& out, const VLLogIStrategyQueue& queue)
{
    out << "VLLogIStrategyQueue " << static_cast<const void*>(&queue) << " start\n";
    queue.print(out);
    out << "VLLogIStrategyQueue " << static_cast<const void*>(&queue) << " end\n";
    return out;
}
