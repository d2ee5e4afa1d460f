#pragma once
// Where the wall time of a frame goes, for the benchmarks that report a frame's shares. Off
// unless a benchmark switches it on; a scope then costs one test of a flag. While on, the time
// between two switches goes to the innermost open scope, so that nested shares are not counted
// twice and the shares with the time outside every scope (`other`) add up to the time measured.
// Main thread only.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform::system
{

enum class FrameShare : std::uint8_t
{
    other,
    logic,
    traversal,
    animation,
    overlay,
    submission,
    wait
};

inline constexpr std::size_t frameShareCount = 7;

namespace frameshares
{
using Clock = std::chrono::steady_clock;
inline constexpr int maxDepth = 32;

struct State
{
    bool on = false;
    int depth = 0;
    std::array<FrameShare, maxDepth> stack{};
    Clock::time_point last{};
    std::array<double, frameShareCount> totals{};
};

inline State state;
} // namespace frameshares

class FrameShares
{
public:
    using Seconds = std::array<double, frameShareCount>;

    // On, with every total at 0.
    static void start()
    {
        State& s = state();
        s.on = true;
        s.depth = 0;
        clear();
    }
    static void stop()
    {
        State& s = state();
        s.on = false;
        s.depth = 0;
    }
    static bool on() { return state().on; }
    // The totals since start or the last clear; the open scope's time so far not yet in them.
    static const Seconds& totals() { return state().totals; }
    static void clear()
    {
        State& s = state();
        s.totals.fill(0.0);
        s.last = Clock::now();
    }

    static void enter(FrameShare share)
    {
        State& s = state();
        charge(s);
        if (s.depth < maxDepth)
            s.stack[s.depth] = share;
        ++s.depth;
    }
    static void leave()
    {
        State& s = state();
        if (s.depth == 0)
            return;
        charge(s);
        --s.depth;
    }

private:
    using Clock = frameshares::Clock;
    static constexpr int maxDepth = frameshares::maxDepth;

    using State = frameshares::State;

    static State& state() { return frameshares::state; }
    static void charge(State& s)
    {
        const Clock::time_point now = Clock::now();
        const FrameShare current = s.depth == 0 ? FrameShare::other : s.stack[std::min(s.depth, maxDepth) - 1];
        s.totals[std::size_t(current)] += std::chrono::duration<double>(now - s.last).count();
        s.last = now;
    }
};

// Charges its lifetime to the share (less the scopes opened inside it) while the shares are on.
class FrameShareScope
{
public:
    explicit FrameShareScope(FrameShare share) : entered_(FrameShares::on())
    {
        if (entered_)
            FrameShares::enter(share);
    }
    ~FrameShareScope()
    {
        if (entered_ && FrameShares::on())
            FrameShares::leave();
    }
    FrameShareScope(const FrameShareScope&) = delete;
    FrameShareScope& operator=(const FrameShareScope&) = delete;

private:
    bool entered_;
};

} // namespace platform::system
