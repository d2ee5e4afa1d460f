#pragma once
// VLGuiChatHistoryEntry: one chat line of a multiplayer session as the data store keeps it: the
// sender's name, the text, and the colour markup of the sender's race (empty for a line without
// colour).

#include "containers/string.hpp"

#include <iosfwd>

class VLGuiChatHistoryEntry
{
public:
    VLGuiChatHistoryEntry() = default;
    VLGuiChatHistoryEntry(const string& name, const string& text, const string& colourMarkup = string());

    const string& name() const { return name_; }
    const string& text() const { return text_; }
    const string& colourMarkup() const { return colourMarkup_; }

    bool operator==(const VLGuiChatHistoryEntry&) const = default;

    // The start and end lines.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiChatHistoryEntry& entry);

private:
    string name_;
    string text_;
    string colourMarkup_;
};
