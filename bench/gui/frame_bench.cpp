// One GUI frame: GuiManager::update with 1,000 update responders and 20 key events dispatched
// through the active command group of 100 key handlers (the focused one and the unhandled hook see
// every event), against the same 1,000 calls from a std::vector of std::function. gui_bench_std
// (VL2_BENCH_ANCHOR_ONLY) holds the standard side alone, on glibc's malloc.

#ifndef VL2_BENCH_ANCHOR_ONLY
#include "gui/commandgroup.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/keyhandler.hpp"
#include "gui/manager.hpp"
#include "gui/updateresponder.hpp"

#include "devices/buttonevent.hpp"
#include "devices/eventqueue.hpp"
#include "devices/keyevent.hpp"
#endif

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
constexpr int RESPONDERS = 1000;
constexpr int EVENTS = 20;
constexpr int HANDLERS = 100;

// Shared sink of every callback. Passing each addition through DoNotOptimize keeps the compiler
// from dropping the calls' work.
std::uint64_t gWork = 0;

// The baseline: each call adds its index, the same work as Responder::update, so the difference to
// the GUI side lies in how the calls are reached.
void stdFunctionCalls(benchmark::State& state)
{
    std::vector<std::function<void()>> calls;
    calls.reserve(RESPONDERS);
    for (int i = 0; i < RESPONDERS; ++i)
        calls.emplace_back([i] { benchmark::DoNotOptimize(gWork += static_cast<std::uint64_t>(i)); });
    for (auto _ : state)
        for (const std::function<void()>& call : calls)
            call();
    state.SetItemsProcessed(state.iterations() * RESPONDERS);
}
BENCHMARK(stdFunctionCalls);

#ifndef VL2_BENCH_ANCHOR_ONLY
class Responder : public GuiUpdateResponder
{
public:
    explicit Responder(int index) : index_(index) {}
    void update() override { benchmark::DoNotOptimize(gWork += static_cast<std::uint64_t>(index_)); }

private:
    int index_;
};

class Handler : public GuiKeyHandler
{
public:
    explicit Handler(GuiCommandGroup* pGroup) : GuiKeyHandler(pGroup) {}

protected:
    // False declines the event, even in the focused handler, so it goes on to the group's
    // unhandledKeyEvent.
    bool doProcessKeyEvent(const DevKeyEvent& event) override
    {
        benchmark::DoNotOptimize(gWork += static_cast<std::uint64_t>(event.scanCode()));
        return false;
    }
};

class Group : public GuiCommandGroup
{
protected:
    // Accepts whatever the handlers declined, and clears playSound so that no sound is asked for.
    bool unhandledKeyEvent(const DevKeyEvent&, bool& playSound) override
    {
        playSound = false;
        return true;
    }
    bool findCursorTarget(GuiCursorTarget*&, const GuiCursor&) override { return false; }
};

// Set up from the outside in: the input event manager is installed, the group made active, and a
// handler in the middle (50 of 100) given the focus. The first update stays outside the clock.
void guiFrame(benchmark::State& state)
{
    std::vector<std::unique_ptr<Responder>> responders;
    for (int i = 0; i < RESPONDERS; ++i)
        responders.push_back(std::make_unique<Responder>(i));
    auto* pManager = new GuiInputEventManager;
    GuiManager::instance().setInputEventManager(pManager);
    auto pGroup = std::make_unique<Group>();
    std::vector<Handler*> handlers;
    for (int i = 0; i < HANDLERS; ++i)
        handlers.push_back(new Handler(pGroup.get()));
    pManager->setActiveCommandGroup(pGroup.get());
    handlers[HANDLERS / 2]->gainFocus();
    GuiManager::instance().update(); // registers the responders

    DevEventQueue& queue = DevEventQueue::instance();
    for (auto _ : state)
    {
        // Filling the queue is part of the timed frame. The first argument runs from 16 to 35, so
        // the 20 events of a frame differ from each other.
        for (int e = 0; e < EVENTS; ++e)
            queue.push(DevButtonEvent(16 + e, DevButtonEvent::PRESS, false, false, false, false, 0.0, 0, 0, 1));
        GuiManager::instance().update();
    }
    // Only responder calls count as items, so the cost of the key events is spread over the 1,000
    // of them.
    state.SetItemsProcessed(state.iterations() * RESPONDERS);

    // Taken down in reverse: the group is deactivated before it is destroyed, and the manager is
    // uninstalled before it is deleted, so neither is left referenced by a dangling pointer.
    pManager->clearActiveCommandGroup();
    pGroup.reset();
    GuiManager::instance().setInputEventManager(nullptr);
    delete pManager;
}
BENCHMARK(guiFrame);

// The responder walk alone: no input event manager, no events.
void guiResponders(benchmark::State& state)
{
    std::vector<std::unique_ptr<Responder>> responders;
    for (int i = 0; i < RESPONDERS; ++i)
        responders.push_back(std::make_unique<Responder>(i));
    // An untimed pass that registers the new responders, so that the loop times only the walk over
    // them.
    GuiManager::instance().update();
    for (auto _ : state)
        GuiManager::instance().update();
    state.SetItemsProcessed(state.iterations() * RESPONDERS);
}
BENCHMARK(guiResponders);
#endif
} // namespace

BENCHMARK_MAIN();
