/*
 * Converts names one code unit at a time, so only values below 0x100 survive a round trip; longer
 * names are cut.
 */
#pragma once
// Names travel as char16_t; the game keeps 8-bit text of at most 259 characters.

#include "containers/string.hpp"
#include "platform/session/session.hpp"

#include <string>
#include <string_view>

inline string netNarrow(const std::u16string& wide)
{
    string text;
    for (std::size_t i = 0; i < wide.size() && i < platform::session::maximumNameLength; ++i)
        text += static_cast<char>(wide[i] < 0x100 ? wide[i] : u'?');
    return text;
}

inline std::u16string netWiden(std::string_view text)
{
    std::u16string wide;
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (std::size_t i = 0; i < text.size() && i < platform::session::maximumNameLength; ++i)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    return wide;
}
