/*
 * Numbers each write from one counter shared by all window streams and sends the text straight to
 * the viewer, with no target stream behind it.
 */
#include "base/windowstream.hpp"

#include "base/debugprint.hpp"

#include "platform/system/viewer.hpp"

#include <atomic>
#include <string_view>

namespace
{
std::atomic<int> gSequence{0};
}

BaseWindowStream::BaseWindowStream() : BaseForwardingStream(nullptr) {}

void BaseWindowStream::write(const char* pText, std::size_t length)
{
    int sequence = gSequence.load();
    int next = 0;
    // A failed exchange reloads sequence, so next is worked out again: 998 gives 999, 999 gives 0.
    do
        next = sequence + 1 > 999 ? 0 : sequence + 1;
    while (!gSequence.compare_exchange_weak(sequence, next));
    platform::system::sendToViewer(next, std::string_view(pText, length));
}

std::ostream& operator<<(std::ostream& out, const BaseWindowStream& stream)
{
    baseWriteDebugStart(out, "BaseWindowStream", &stream);
    baseWriteDebugEnd(out, "BaseWindowStream", &stream);
    return out;
}
