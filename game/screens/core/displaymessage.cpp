/*
 * Holds one message as raw text and as wrapped text, and builds the notices about players who
 * leave or drop out. prepare wraps the raw text for an area and marks the message prepared; rewrap
 * repeats this for another area, again from the raw text, so old line breaks do not pile up. The
 * notice makers choose a string by reason and hand it to makeNotice, which sets it into the common
 * line.
 */
#include "game/screens/core/displaymessage.hpp"

#include "game/screens/core/multilinetext.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"

#include <ostream>

namespace
{
constexpr std::uint32_t noticeLine = 10024;
constexpr std::uint32_t systemName = 10490;
constexpr std::uint32_t firstLeftNotice = 10487;
constexpr std::uint32_t connectionLost = 10491;
constexpr std::uint32_t droppedOut = 10492;

// A player's name as it was typed, never read as markup.
string plainName(const NetPlayerInfo& player)
{
    return GuiW4dText::plain(player.name().view());
}

void makeNotice(const string& notice, VLGuiDisplayMessage* pMessage)
{
    // The order counts: the system's name is the first argument of the line and the notice the
    // second. The assignment below replaces the whole message, which is then unprepared, with
    // expiry time 0.
    ctl_vector<string> arguments;
    arguments.push_back(GuiResourceString(systemName).text());
    arguments.push_back(notice);
    *pMessage = VLGuiDisplayMessage(GuiResourceString(noticeLine, arguments).text().view());
}
} // namespace

VLGuiDisplayMessage::VLGuiDisplayMessage(std::string_view text) : text_(text)
{
}

bool VLGuiDisplayMessage::prepare(const VLGuiMultiLineText& area)
{
    if (text_.empty())
        return prepared_;
    // The area wraps a copy, so text_ keeps its unwrapped form for rewrap.
    string wrapped = text_;
    lineCount_ = area.wrap(&wrapped);
    // This appends where rewrap replaces: a second call would add the text again, so a prepared
    // message goes through rewrap.
    displayText_ += wrapped;
    prepared_ = true;
    return prepared_;
}

void VLGuiDisplayMessage::rewrap(const VLGuiMultiLineText& area)
{
    if (!prepared_)
        return;
    string wrapped = text_;
    lineCount_ = area.wrap(&wrapped);
    displayText_ = wrapped;
}

bool VLGuiDisplayMessage::makePlayerLeftNotice(const NetPlayerInfo& player, std::uint32_t reason, bool,
                                               VLGuiDisplayMessage* pMessage)
{
    // The range check keeps the string id computed below within 10487 to 10489; reason 2, for
    // example, gives 10487 + 2 - 1 = 10488.
    if (reason < 1 || reason > 3 || player.id() == NetNetwork::instance().localPlayerId())
        return false;
    makeNotice(GuiResourceString(firstLeftNotice + reason - 1, plainName(player)).text(), pMessage);
    return true;
}

bool VLGuiDisplayMessage::makePlayerDroppedNotice(const NetPlayerInfo& player, std::uint32_t reason, bool flag,
                                                  VLGuiDisplayMessage* pMessage)
{
    // The flag takes precedence: the reason is then not looked at and the notice does not name the
    // player.
    if (flag)
        makeNotice(GuiResourceString(connectionLost).text(), pMessage);
    else if (reason == 1 || reason == 2)
        makeNotice(GuiResourceString(droppedOut, plainName(player)).text(), pMessage);
    else
        return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiDisplayMessage& message)
{
    baseWriteDebugStart(out, "VLGuiDisplayMessage", &message);
    out << "lines " << message.lineCount_ << " prepared " << message.prepared_ << " expiry " << message.expiryTime_
        << std::endl;
    baseWriteDebugEnd(out, "VLGuiDisplayMessage", &message);
    return out;
}
