// Strategy-queue updates of 500 actors with mixed orders: each queue keeps three orders queued,
// a turn-like timed order (0.25 s of world time), a be-destroyed animation (over at the next
// update) and an order running a timed sub-operation, refilled at the back as they end. Each
// iteration moves world time on by 0.1 s and updates every queue once. The anchor does the same
// with a std::deque of std::function orders that keep their own end times.
#include "game/logic/actors/animation.hpp"
#include "game/logic/actors/bedestroyedanimation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/helpers.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
constexpr int ACTORS = 500;
constexpr std::size_t QUEUED = 3;

class TimedAnimation : public VLLogAnimation
{
public:
    explicit TimedAnimation(double seconds) : seconds_(seconds) {}
    void print(std::ostream& out) const override { out << "timed\n"; }
    bool needsBroadcast() const override { return false; }
    void broadcast(std::int32_t) override {}
    double duration() override { return seconds_; }

private:
    double seconds_;
};

// An order that runs a timed sub-operation once and then ends.
class ParentOrder : public TimedAnimation
{
public:
    ParentOrder() : TimedAnimation(0.0) {}
    void doStart() override
    {
        TimedAnimation::doStart();
        if (!given_)
        {
            given_ = true;
            setSubOperation(new TimedAnimation(0.15));
        }
    }
    bool doIsFinished() override { return !hasSubOperation() && TimedAnimation::doIsFinished(); }

private:
    bool given_ = false;
};

VLLogOperation* makeOrder(int kind)
{
    switch (kind % 3)
    {
    case 0:
        return new TimedAnimation(0.25);
    case 1:
        return new VLLogBeDestroyedAnimation(nullptr);
    default:
        return new ParentOrder;
    }
}

double now = 10.0;

void advance()
{
    now += 0.1;
    W4dManager::instance().setTime(now);
    SimManager::instance().simTime().time(now);
}

void queueUpdates(benchmark::State& state)
{
    SimManager::instance().simTime().pause();
    std::vector<std::unique_ptr<VLLogIStrategyQueue>> queues;
    std::vector<int> nextKind(ACTORS);
    for (int a = 0; a < ACTORS; ++a)
    {
        queues.push_back(std::make_unique<VLLogIStrategyQueue>(nullptr));
        nextKind[a] = a;
        for (std::size_t i = 0; i < QUEUED; ++i)
            queues.back()->appendOrder(makeOrder(nextKind[a]++));
    }
    double sum = 0.0;
    for (auto _ : state)
    {
        advance();
        for (int a = 0; a < ACTORS; ++a)
        {
            VLLogIStrategyQueue& queue = *queues[a];
            sum += queue.update();
            while (queue.size() < QUEUED)
                queue.appendOrder(makeOrder(nextKind[a]++));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * ACTORS);
}

// One order of the anchor: its own start flag and end time, answering the update's delay.
struct AnchorOrder
{
    double seconds;
    double subSeconds;
    bool started = false;
    double end = 0.0;
    double subEnd = 0.0;
};

using AnchorQueue = std::deque<std::function<bool(double, double*)>>;

std::function<bool(double, double*)> makeAnchorOrder(int kind)
{
    AnchorOrder order{kind % 3 == 0 ? 0.25 : 0.0, kind % 3 == 2 ? 0.15 : 0.0};
    return [order](double t, double* pDelay) mutable {
        // True when the order is over.
        if (order.started && t > order.end && t > order.subEnd)
            return true;
        if (!order.started)
        {
            order.started = true;
            order.end = t + order.seconds;
            order.subEnd = order.subSeconds > 0.0 ? t + order.subSeconds : 0.0;
        }
        *pDelay = 0.0;
        return false;
    };
}

void dequeOfFunctions(benchmark::State& state)
{
    std::vector<AnchorQueue> queues(ACTORS);
    std::vector<int> nextKind(ACTORS);
    for (int a = 0; a < ACTORS; ++a)
    {
        nextKind[a] = a;
        for (std::size_t i = 0; i < QUEUED; ++i)
            queues[a].push_back(makeAnchorOrder(nextKind[a]++));
    }
    double sum = 0.0;
    double t = 10.0;
    for (auto _ : state)
    {
        t += 0.1;
        for (int a = 0; a < ACTORS; ++a)
        {
            AnchorQueue& queue = queues[a];
            double delay = 2.0;
            while (!queue.empty() && queue.front()(t, &delay))
                queue.pop_front();
            sum += delay;
            while (queue.size() < QUEUED)
                queue.push_back(makeAnchorOrder(nextKind[a]++));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * ACTORS);
}
} // namespace

BENCHMARK(queueUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(dequeOfFunctions)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
