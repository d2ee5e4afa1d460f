/*
 * Keeps a process-wide list of text entries that record appends to while tracing is on. The list
 * and its mutex live in one shared state; the on/off flag is atomic and is read without the lock.
 */
#include "platform/gfx/trace.hpp"

#include <atomic>
#include <mutex>

namespace platform::gfx
{

namespace
{
struct TraceState
{
    std::mutex mutex;
    std::atomic<bool> enabled{false};
    std::vector<std::string> entries;
};

// Allocated once and never deleted, so objects destroyed at process exit can still record.
TraceState& state()
{
    static TraceState* pState = new TraceState();
    return *pState;
}
} // namespace

Trace& Trace::instance()
{
    static Trace trace;
    return trace;
}

void Trace::enable(bool on)
{
    state().enabled = on;
}

bool Trace::enabled() const
{
    return state().enabled;
}

void Trace::clear()
{
    std::lock_guard<std::mutex> guard(state().mutex);
    state().entries.clear();
}

std::vector<std::string> Trace::entries() const
{
    std::lock_guard<std::mutex> guard(state().mutex);
    return state().entries;
}

std::size_t Trace::count(std::string_view prefix) const
{
    std::lock_guard<std::mutex> guard(state().mutex);
    std::size_t n = 0;
    // substr stops at the entry's end, so a longer prefix simply fails to match, and an empty one
    // counts every entry.
    for (const std::string& e : state().entries)
        if (std::string_view(e).substr(0, prefix.size()) == prefix)
            ++n;
    return n;
}

void Trace::record(std::string entry)
{
    if (!state().enabled)
        return;
    std::lock_guard<std::mutex> guard(state().mutex);
    state().entries.push_back(std::move(entry));
}

} // namespace platform::gfx
