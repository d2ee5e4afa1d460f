/*
 * Passes text on to the target one character at a time, putting the prefix before the first
 * character of each line.
 */
#include "base/tasks/lineprefixstream.hpp"

#include "base/debugprint.hpp"

#include <ostream>

BaseLinePrefixStream::BaseLinePrefixStream(std::ostream& target, std::string_view prefix)
    : BaseForwardingStream(&target), prefix_(prefix), atLineStart_(true)
{
}

void BaseLinePrefixStream::setPrefix(std::string_view unit, std::size_t count)
{
    prefix_.clear();
    for (std::size_t i = 0; i < count; ++i)
        prefix_.append(unit);
}

void BaseLinePrefixStream::write(const char* pText, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        // The prefix waits for the line's first character, so text ending in a newline leaves no
        // stray prefix; an empty line still gets one. The flag lasts across calls, so a line may
        // arrive in pieces.
        if (atLineStart_)
        {
            writeToTarget(prefix_.c_str(), prefix_.size());
            atLineStart_ = false;
        }
        if (pText[i] == '\n')
            atLineStart_ = true;
        writeToTarget(pText + i, 1);
    }
}

std::ostream& operator<<(std::ostream& o, const BaseLinePrefixStream& stream)
{
    baseWriteDebugStart(o, "BaseLinePrefixStream", &stream);
    baseWriteDebugEnd(o, "BaseLinePrefixStream", &stream);
    return o;
}
