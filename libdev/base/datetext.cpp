/*
 * Gives the current local time as text, raw or made fit for a message.
 */
#include "base/impl/datetext.hpp"

#include <cctype>
#include <ctime>

string baseDateText()
{
    const std::time_t now = std::time(nullptr);
    char text[32];
    if (now == static_cast<std::time_t>(-1) || !ctime_r(&now, text))
        return string();
    return string(text);
}

string baseDateTextForMessage()
{
    string text = baseDateText();
    if (text.empty())
        return string("Unknown");
    // The newline that ctime_r puts at the end becomes a blank here.
    for (char& c : text)
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = ' ';
    return text;
}
