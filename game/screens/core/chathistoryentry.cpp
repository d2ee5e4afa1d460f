/*
 * Stores the three strings of a chat line and prints an entry as its debug start and end lines,
 * without the strings.
 */
#include "game/screens/core/chathistoryentry.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiChatHistoryEntry::VLGuiChatHistoryEntry(const string& name, const string& text, const string& colourMarkup)
    : name_(name), text_(text), colourMarkup_(colourMarkup)
{
}

std::ostream& operator<<(std::ostream& out, const VLGuiChatHistoryEntry& entry)
{
    baseWriteDebugStart(out, "VLGuiChatHistoryEntry", &entry);
    baseWriteDebugEnd(out, "VLGuiChatHistoryEntry", &entry);
    return out;
}
