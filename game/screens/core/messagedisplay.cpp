/*
 * Keeps timed lines of text on screen, joined into one text widget, with an optional chat line
 * beneath them and an optional panel behind. A new message is prepared against the text widget,
 * stamped with an expiry time, trimmed along with the older ones by age and line count, copied to
 * a log and laid out. Chat arrives through widget notifications and takes the same path as other
 * messages, while update removes expired lines at intervals. The log and the clock are common to
 * the displays, so an expiry time stamped by one still holds when another takes the log over.
 */
#include "game/screens/core/messagedisplay.hpp"

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/multilinetext.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/scale.hpp"
#include "simulation/timesources.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

namespace
{
constexpr std::uint32_t chatEntryLine = 10562;
constexpr double defaultDuration = 10.0;
constexpr double defaultMaxLines = 5.0;
constexpr double defaultInterval = 1.0;

struct Shared
{
    // Not owned: the constructor appends and the destructor erases, so the order is that of
    // creation.
    std::vector<VLGuiMessageDisplay*> displays;
    VLGuiMessageDisplay::Messages log;
    // Read only when the clock is built; null selects the physical real-time source.
    const DevTime* pClockSource = nullptr;
    std::unique_ptr<PhysTimer> pClock;
};

// The state is built on the first call, so it doesn't depend on the order in which other statics
// are initialised.
Shared& shared()
{
    static Shared state;
    return state;
}

// Recurses through children and siblings so that the alpha reaches each entity of the model, not
// just its root.
void setAlpha(W4dEntity& entity, float alpha)
{
    entity.meshInstanceAlpha(alpha);
    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        setAlpha(*pChild, alpha);
}

std::uint32_t readMaxLines(const VLGuiDialogItemData& item)
{
    const double lines = vlGuiNumberOr(item, "MaxLines", defaultMaxLines);
    // The range is checked before the cast because converting a double that doesn't fit the
    // integer is undefined. A fraction is cut off, so 3.7 gives 3, while -1 gives the warning and
    // 5.
    if (lines >= 0.0 && lines <= double(UINT32_MAX))
        return static_cast<std::uint32_t>(lines);
    vlGuiWarnAboutItem(item) << " gives MaxLines " << lines << ": " << defaultMaxLines << " is used" << std::endl;
    return static_cast<std::uint32_t>(defaultMaxLines);
}
} // namespace

VLGuiMessageDisplay::VLGuiMessageDisplay(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                         const VLGuiScaffoldRootBase& root)
    : dialog_(dialog), item_(item), root_(root)
{
    // The timing, line limit, width and border are read from this text item, not from the
    // display's own item.
    const VLGuiDialogItemData& textItem = dialog_.itemData(vlGuiFirstValue(item_, "MessageDisplayItemTag").view());
    pText_ = std::make_unique<VLGuiMultiLineText>(textItem, root_, 0);
    duration_ = vlGuiNumberOr(textItem, "MessageDuration", defaultDuration);
    maxLines_ = readMaxLines(textItem);
    updateInterval_ = vlGuiNumberOr(textItem, "UpdateInterval", defaultInterval);
    // Reading the clock here starts it if nothing has yet, so a clock source has to be given
    // before the first display is made.
    nextUpdate_ = clockTime() + updateInterval_;
    textX_ = textItem.position().position().x();
    textY_ = textItem.position().position().y();

    if (item_.hasProperty("MessageDisplayBackgroundItemTag"))
    {
        const VLGuiDialogItemData& backgroundItem =
            dialog_.itemData(vlGuiFirstValue(item_, "MessageDisplayBackgroundItemTag").view());
        pBackground_ = std::make_unique<VLGuiDialogArt>(backgroundItem, root_);
        setAlpha(*pBackground_, float(vlGuiNumberOr(backgroundItem, "SafeMeshAlpha", 1.0)));
        backgroundDepth_ = backgroundItem.depth();
        const double width = vlGuiNumberOr(textItem, "Width", 0.0);
        // The panel is placed by its centre, the text by its left edge. With the text at x 10, a
        // width of 200 and a border of 4, the centre is 110 and the panel 208 wide.
        backgroundX_ = textX_ + width / 2.0;
        border_ = vlGuiNumberOr(textItem, "WidthBorder", 0.0);
        backgroundWidth_ = width + 2.0 * border_;
    }
    shared().displays.push_back(this);
    layout();
}

VLGuiMessageDisplay::VLGuiMessageDisplay(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                         VLGuiDialogScaffold& scaffold)
    : VLGuiMessageDisplay(dialog, item, scaffold.root())
{
    pScaffold_ = &scaffold;
}

VLGuiMessageDisplay::~VLGuiMessageDisplay()
{
    // Erasing keeps the order of the rest, so the display made before this one becomes the top
    // display again.
    std::vector<VLGuiMessageDisplay*>& displays = shared().displays;
    displays.erase(std::remove(displays.begin(), displays.end(), this), displays.end());
    detachChatHistory();
    pBackground_.reset();
    pText_.reset();
    // A line that was released belongs to someone else and lives on, so it must only stop
    // notifying this display.
    if (ownsChatLine_)
        deleteChatLine();
    else
        detachChatLine();
}

bool VLGuiMessageDisplay::useClockSource(const DevTime& source)
{
    Shared& state = shared();
    if (state.pClock)
        return false;
    state.pClockSource = &source;
    return true;
}

// Builds the clock on demand and counts from its start, so the first reading is near zero. Expiry
// times and update times are both on this scale.
double VLGuiMessageDisplay::clockTime()
{
    Shared& state = shared();
    if (!state.pClock)
        state.pClock =
            std::make_unique<PhysTimer>(state.pClockSource ? state.pClockSource : &physRealTimeSource());
    return state.pClock->time() - state.pClock->startTime();
}

bool VLGuiMessageDisplay::addMessage(VLGuiDisplayMessage message)
{
    // A message shown before keeps the text it was prepared with.
    if (!message.isPrepared() && !message.prepare(*pText_))
        return false;
    const double now = clockTime();
    message.setExpiryTime(now + duration_);
    messages_.push_back(message);
    // Expired lines go first, so that they don't take up room in the line count and push out lines
    // still due to be shown.
    dropExpiredMessages();
    dropOverflowingMessages();
    copyToLog();
    layout();
    return true;
}

// Counts wrapped lines, not messages, and recounts after each removal. With messages of 2, 3 and 1
// lines and a maximum of 5, the total of 6 drops the first and leaves 4. A message that alone
// exceeds the maximum is dropped too.
void VLGuiMessageDisplay::dropOverflowingMessages()
{
    const auto lines = [this] {
        std::uint64_t total = 0;
        for (const VLGuiDisplayMessage& shown : messages_)
            total += shown.lineCount();
        return total;
    };
    while (!messages_.empty() && lines() > maxLines_)
        messages_.pop_front();
}

bool VLGuiMessageDisplay::addMessage(std::string_view text)
{
    return addMessage(VLGuiDisplayMessage(text));
}

void VLGuiMessageDisplay::refresh()
{
    // The copies keep their expiry times, so moving to a new display doesn't give a line more
    // time.
    messages_ = shared().log;
    dropExpiredMessages();
    // The log's lines were wrapped for the display that wrote them: they take this one's width.
    for (VLGuiDisplayMessage& message : messages_)
        message.rewrap(*pText_);
    // Must follow the rewrap: a narrower width can turn one line into two, which changes the
    // total.
    dropOverflowingMessages();
    layout();
}

void VLGuiMessageDisplay::clearMessageLog()
{
    shared().log.clear();
}

bool VLGuiMessageDisplay::anyDisplay()
{
    return !shared().displays.empty();
}

bool VLGuiMessageDisplay::isDisplayRegistered(const VLGuiMessageDisplay* pDisplay)
{
    // Only addresses are compared and the given display is never read, so the answer is also
    // available for one already destroyed.
    const std::vector<VLGuiMessageDisplay*>& displays = shared().displays;
    return std::find(displays.begin(), displays.end(), pDisplay) != displays.end();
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
    // Entries already in the history count as seen. With 12 entries at this point, the 13th is the
    // first to be shown.
    entriesSeen_ = store.chatHistory().size();
    store.addListener(this);
}

void VLGuiMessageDisplay::detachChatHistory()
{
    if (pStore_)
        pStore_->removeListener(this);
    pStore_ = nullptr;
}

void VLGuiMessageDisplay::createChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                                         VLGuiMultiplayerDataStore& store)
{
    // The former line goes before the new one is made, so two lines never notify this display at
    // once.
    if (ownsChatLine_)
        deleteChatLine();
    else
        detachChatLine();
    const VLGuiDialogItemData& prompt = dialog_.itemData(vlGuiFirstValue(item_, "ChatPromptItemTag").view());
    const VLGuiDialogItemData& editBox = dialog_.itemData(vlGuiFirstValue(item_, "ChatEditBoxItemTag").view());
    pChatLine_ = new VLGuiChatLine(scaffold, group, dialog_, prompt, editBox, store);
    ownsChatLine_ = true;
    pChatLine_->addListener(this);
}

void VLGuiMessageDisplay::createChatLine(VLGuiKeyListenerCommandGroup& group, VLGuiMultiplayerDataStore& store)
{
    if (pScaffold_)
        createChatLine(*pScaffold_, group, store);
}

void VLGuiMessageDisplay::detachChatLine()
{
    if (pChatLine_)
        pChatLine_->removeListener(this);
    pChatLine_ = nullptr;
    ownsChatLine_ = false;
}

void VLGuiMessageDisplay::deleteChatLine()
{
    VLGuiChatLine* pLine = pChatLine_;
    // Clears the pointer and stops listening before the delete, so nothing the line does while it
    // is destroyed comes back to this display.
    detachChatLine();
    delete pLine;
}

bool VLGuiMessageDisplay::isBackgroundShown() const
{
    return pBackground_ && pBackground_->visible();
}

bool VLGuiMessageDisplay::dropExpiredMessages()
{
    const double now = clockTime();
    const std::size_t before = messages_.size();
    // The limit is inclusive: a line added at 3 seconds with a duration of 10 is gone once the
    // clock reads 13.
    std::erase_if(messages_, [now](const VLGuiDisplayMessage& message) { return message.expiryTime() <= now; });
    return messages_.size() != before;
}

void VLGuiMessageDisplay::copyToLog() const
{
    // Replaces the whole log, so it holds the lines of whichever display wrote last.
    shared().log = messages_;
}

void VLGuiMessageDisplay::update()
{
    const double now = clockTime();
    if (now < nextUpdate_)
        return;
    // Counted from now, not from the time that was due, so a long pause brings one check and not a
    // series. A line can outstay its expiry by about an interval: one expiring at 13.5 with checks
    // at 13.2 and 14.2 goes at 14.2.
    nextUpdate_ = now + updateInterval_;
    if (dropExpiredMessages())
    {
        layout();
        copyToLog();
    }
}

// Rebuilds the joined text, then stacks downwards from textY_, with y falling. It has to run after
// each change to the messages or to the chat line's state.
void VLGuiMessageDisplay::layout()
{
    string text;
    bool coloured = false;
    for (const VLGuiDisplayMessage& message : messages_)
    {
        // A line's colour ends with it: the next one starts in the font's own.
        if (coloured)
            text += "<colour:off>";
        if (!text.empty())
            text.push_back('\n');
        text += message.displayText();
        coloured = message.displayText().view().find("<colour:") != std::string_view::npos;
    }
    shown_ = text;
    pText_->setText(shown_.view());

    // Without messages the text takes no room, whatever height the widget reports, so an open chat
    // line moves up to textY_.
    double used = messages_.empty() ? 0.0 : pText_->height();
    if (pChatLine_ && pChatLine_->isOpen())
    {
        pChatLine_->setPosition(MexPoint2d(float(textX_), float(textY_ - used)));
        used += pChatLine_->height();
    }
    if (!pBackground_)
        return;
    if (used > 0.0)
    {
        // The border is added on both sides. With textY_ at 100, 40 used and a border of 2, the
        // panel is 44 high and centred at 80.
        const MexVec3 scale(float(backgroundWidth_), float(used + 2.0 * border_), 1.0f);
        pBackground_->scale(root_.itemScale(scale), true);
        pBackground_->localTransform(root_.itemTransform(
            MexTransform2d(MexPoint2d(float(backgroundX_), float(textY_ - used / 2.0))), float(backgroundDepth_)));
        pBackground_->visible(true);
    }
    else
        pBackground_->visible(false);
}

void VLGuiMessageDisplay::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // The display listens to both the chat line and the store, and the sender's address tells them
    // apart. The chat line only needs a new layout, since it may have opened or closed.
    if (pChatLine_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pChatLine_))
    {
        layout();
        return;
    }
    if (!pStore_ || pWidget != static_cast<VLGuiNotifyingWidget*>(pStore_))
        return;
    const VLGuiMultiplayerDataStore::ChatHistory& history = pStore_->chatHistory();
    // The store may notify about other things; an unchanged count means there is no new chat to
    // show.
    if (history.size() == entriesSeen_)
        return;
    // Updated even when the history has been emptied, so counting starts again from zero.
    entriesSeen_ = history.size();
    if (history.empty())
        return;
    // Only the newest of the entries that came since the last notification; what a player typed
    // shows as typed.
    const VLGuiChatHistoryEntry& entry = history.back();
    ctl_vector<string> arguments;
    // The colour markup goes in as it is, while name and text pass through plain so that markup
    // typed by a player isn't acted on.
    arguments.push_back(entry.colourMarkup());
    arguments.push_back(GuiW4dText::plain(entry.name().view()));
    arguments.push_back(GuiW4dText::plain(entry.text().view()));
    addMessage(GuiResourceString(chatEntryLine, arguments).text().view());
}

bool VLGuiMessageDisplay::makePlayerLeftNotice(const NetPlayerInfo& player, std::uint32_t reason, bool flag,
                                               string* pText)
{
    VLGuiDisplayMessage message;
    // On failure the caller's string is left untouched.
    if (!VLGuiDisplayMessage::makePlayerLeftNotice(player, reason, flag, &message))
        return false;
    *pText = message.text();
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiMessageDisplay& display)
{
    baseWriteDebugStart(out, "VLGuiMessageDisplay", &display);
    out << "messages " << display.messages_.size() << " max lines " << display.maxLines_ << " duration "
        << display.duration_ << " interval " << display.updateInterval_ << " chat line " << display.hasChatLine()
        << std::endl;
    baseWriteDebugEnd(out, "VLGuiMessageDisplay", &display);
    return out;
}
