#include "game/screens/core/messagedisplay.hpp"

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/multilinetext.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "simulation/timesources.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

namespace
{
constexpr std::uint32_t chatEntryLine = 10562;
constexpr std::uint32_t noticeLine = 10024;
constexpr std::uint32_t systemName = 10490;
constexpr std::uint32_t firstLeftNotice = 10487;

struct Shared
{
    std::vector<VLGuiMessageDisplay*> displays;
    std::deque<std::pair<string, double>> log;
};

Shared& shared()
{
    static Shared state;
    return state;
}

double now()
{
    return physRealTime();
}

string withArguments(std::uint32_t id, std::initializer_list<string> values)
{
    ctl_vector<string> arguments;
    for (const string& value : values)
        arguments.push_back(value);
    return GuiResourceString(id, arguments).text();
}
} // namespace

VLGuiMessageDisplay::VLGuiMessageDisplay(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                         VLGuiDialogScaffold& scaffold)
    : dialog_(dialog), item_(item), scaffold_(scaffold)
{
    const VLGuiDialogItemData& textItem = dialog_.itemData(vlGuiFirstValue(item_, "MessageDisplayItemTag").view());
    pText_ = new VLGuiMultiLineText(textItem, scaffold_.root(), 0);
    float value = 0.0f;
    if (vlGuiFirstNumber(textItem, "MessageDuration", &value) && value > 0.0f)
        duration_ = value;
    if (vlGuiFirstNumber(textItem, "MaxLines", &value) && value >= 1.0f)
        maxLines_ = static_cast<std::uint32_t>(value);
    shared().displays.push_back(this);
    layout();
}

VLGuiMessageDisplay::~VLGuiMessageDisplay()
{
    std::vector<VLGuiMessageDisplay*>& displays = shared().displays;
    displays.erase(std::remove(displays.begin(), displays.end(), this), displays.end());
    detachChatHistory();
    detachChatLine();
}

bool VLGuiMessageDisplay::addMessage(std::string_view text)
{
    if (text.empty())
        return false;
    lines_.push_back({string(text), now() + duration_});
    dropExpired();
    while (lines_.size() > maxLines_)
        lines_.pop_front();
    shared().log.clear();
    for (const Line& line : lines_)
        shared().log.emplace_back(line.text, line.expiry);
    layout();
    return true;
}

void VLGuiMessageDisplay::refresh()
{
    lines_.clear();
    for (const auto& [text, expiry] : shared().log)
        lines_.push_back({text, expiry});
    dropExpired();
    layout();
}

void VLGuiMessageDisplay::clearMessageLog()
{
    shared().log.clear();
}

VLGuiMessageDisplay* VLGuiMessageDisplay::topDisplay()
{
    const std::vector<VLGuiMessageDisplay*>& displays = shared().displays;
    return displays.empty() ? nullptr : displays.back();
}

void VLGuiMessageDisplay::attachChatHistory(VLGuiMultiplayerDataStore& store)
{
    detachChatHistory();
    pStore_ = &store;
    entriesSeen_ = store.chatHistory().size();
    store.addListener(this);
}

void VLGuiMessageDisplay::detachChatHistory()
{
    if (pStore_)
        pStore_->removeListener(this);
    pStore_ = nullptr;
}

void VLGuiMessageDisplay::createChatLine(VLGuiKeyListenerCommandGroup& group, VLGuiMultiplayerDataStore& store)
{
    createChatLine(scaffold_, group, store);
}

void VLGuiMessageDisplay::createChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                                         VLGuiMultiplayerDataStore& store)
{
    const VLGuiDialogItemData& prompt = dialog_.itemData(vlGuiFirstValue(item_, "ChatPromptItemTag").view());
    const VLGuiDialogItemData& editBox = dialog_.itemData(vlGuiFirstValue(item_, "ChatEditBoxItemTag").view());
    detachChatLine();
    pChatLine_ = std::make_unique<VLGuiChatLine>(scaffold, group, dialog_, prompt, editBox, store);
    pChatLine_->addListener(this);
}

void VLGuiMessageDisplay::detachChatLine()
{
    if (!pChatLine_)
        return;
    pChatLine_->removeListener(this);
    if (ownsChatLine_)
        pChatLine_.reset();
    else
        static_cast<void>(pChatLine_.release());
    ownsChatLine_ = true;
}

bool VLGuiMessageDisplay::isDisplayRegistered(const VLGuiMessageDisplay* pDisplay)
{
    const std::vector<VLGuiMessageDisplay*>& displays = shared().displays;
    return std::find(displays.begin(), displays.end(), pDisplay) != displays.end();
}

void VLGuiMessageDisplay::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (!pStore_ || pWidget != static_cast<VLGuiNotifyingWidget*>(pStore_))
        return;
    const VLGuiMultiplayerDataStore::ChatHistory& history = pStore_->chatHistory();
    if (history.size() == entriesSeen_)
        return;
    entriesSeen_ = history.size();
    if (history.empty())
        return;
    // Only the newest of the entries that came since the last notification.
    const VLGuiChatHistoryEntry& entry = history.back();
    addMessage(withArguments(chatEntryLine, {entry.colourMarkup(), GuiW4dText::plain(entry.name().view()),
                                        GuiW4dText::plain(entry.text().view())})
                   .view());
}

bool VLGuiMessageDisplay::makePlayerLeftNotice(const NetPlayerInfo& player, std::uint32_t reason, bool,
                                               string* pText)
{
    if (reason < 1 || reason > 3 || player.id() == NetNetwork::instance().localPlayerId())
        return false;
    const string notice = withArguments(firstLeftNotice + reason - 1, {GuiW4dText::plain(player.name().view())});
    *pText = withArguments(noticeLine, {GuiResourceString(systemName).text(), notice});
    return true;
}

void VLGuiMessageDisplay::dropExpired()
{
    const double time = now();
    while (!lines_.empty() && lines_.front().expiry <= time)
        lines_.pop_front();
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [time](const Line& line) { return line.expiry <= time; }),
                 lines_.end());
}

void VLGuiMessageDisplay::layout()
{
    string text;
    for (const Line& line : lines_)
    {
        if (!text.empty())
            text.push_back('\n');
        text += line.text;
    }
    shown_ = text;
    pText_->setText(shown_.view());
}

std::ostream& operator<<(std::ostream& out, const VLGuiMessageDisplay& display)
{
    baseWriteDebugStart(out, "VLGuiMessageDisplay", &display);
    out << "lines " << display.lines_.size() << std::endl;
    baseWriteDebugEnd(out, "VLGuiMessageDisplay", &display);
    return out;
}
