#pragma once
// VLGuiDisplayMessage: one line of a message display: the text given, the text as shown once it
// is prepared (wrapped by the display's text area), the lines it takes there and when it expires
// on the message clock. The notices about a player who left are made here.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class NetPlayerInfo;
class VLGuiMultiLineText;

class VLGuiDisplayMessage
{
public:
    VLGuiDisplayMessage() = default;
    explicit VLGuiDisplayMessage(std::string_view text);

    // A text not empty is wrapped by the area and appended to the display text: whether the
    // message is prepared.
    bool prepare(const VLGuiMultiLineText& area);
    // A prepared message wrapped again, from its text, by another area: its display text and line
    // count become that area's.
    void rewrap(const VLGuiMultiLineText& area);

    const string& text() const { return text_; }
    const string& displayText() const { return displayText_; }
    std::uint32_t lineCount() const { return lineCount_; }
    bool isPrepared() const { return prepared_; }
    double expiryTime() const { return expiryTime_; }
    void setExpiryTime(double time) { expiryTime_ = time; }

    // For a player other than the local one who lost the connection (1), left as the session
    // ended (2) or was removed (3): strings 10487 to 10489 inside 10024 after the system's name
    // (10490). False, and the message untouched, otherwise.
    static bool makePlayerLeftNotice(const NetPlayerInfo& player, std::uint32_t reason, bool flag,
                                     VLGuiDisplayMessage* pMessage);
    // With the flag, string 10491; without it, for reasons 1 and 2, 10492 naming the player;
    // inside 10024 after the system's name. False, and the message untouched, otherwise.
    static bool makePlayerDroppedNotice(const NetPlayerInfo& player, std::uint32_t reason, bool flag,
                                        VLGuiDisplayMessage* pMessage);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDisplayMessage& message);

private:
    string text_;
    string displayText_;
    std::uint32_t lineCount_ = 0;
    bool prepared_ = false;
    double expiryTime_ = 0.0;
};
