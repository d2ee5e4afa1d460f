/*
 * Runs the chat input line: a prompt naming the recipient, followed by an edit box that shares one
 * fixed width with it. Key commands open the line and step through the recipients, which are
 * single remote players, groups by disposition, and everybody. When the edit box notifies, the
 * text is sent through the store's message broker and the line closes. The players come from the
 * data store, whose notifications keep the dispositions up to date. The dispositions and the saved
 * state are static, shared by all chat lines, so a new line can take up where a destroyed one
 * stopped.
 */
#include "game/screens/core/chatline.hpp"

#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/logic/scenario/scenario.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"

#include <iterator>
#include <ostream>

namespace
{
constexpr std::uint32_t promptTextId = 10352;
constexpr std::uint32_t unreachable = 10137;
constexpr std::uint32_t notSent = 10534;

// What saveState leaves for restoreState, kept outside the object so that it outlives the line
// that wrote it.
struct SavedState
{
    bool focus = false;
    bool open = false;
    string text;
    std::int32_t mode = 0;
    std::uint32_t recipientId = 0;
};

SavedState& saved()
{
    static SavedState state;
    return state;
}

// Looked up on the first call and kept from then on, a null result included, which is why
// processKeyEvent tests it.
const GuiTranslator* commands()
{
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("ChatCommands");
    return pTranslator;
}

bool isRemoteHuman(const VLGuiMultiplayerPlayerData& record)
{
    return record.isAI == 0 && record.id != NetNetwork::instance().localPlayerId();
}

// The width comes from another item of the dialog, the one whose tag the edit box's item gives as
// its TextItemTag.
double lineWidth(const VLGuiDialogData& dialog, const VLGuiDialogItemData& editBoxItem)
{
    return vlGuiNumberOr(dialog.itemData(vlGuiFirstValue(editBoxItem, "TextItemTag").view()), "Width", 0.0);
}
} // namespace

VLGuiChatLine::VLGuiChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                             const VLGuiDialogData& dialog, const VLGuiDialogItemData& promptItem,
                             const VLGuiDialogItemData& editBoxItem, VLGuiMultiplayerDataStore& store)
    : scaffold_(scaffold),
      group_(group),
      store_(store),
      pListeners_(std::make_unique<VLGuiNotifyingWidgetHelper>()),
      width_(lineWidth(dialog, editBoxItem)),
      x_(promptItem.position().position().x()),
      y_(promptItem.position().position().y()),
      promptDepth_(promptItem.depth())
{
    pPrompt_ = std::make_unique<VLGuiDialogText>(promptItem, scaffold.root(), "");
    pEditBox_ = std::make_unique<VLGuiEditBox>(dialog, editBoxItem, scaffold);
    pEditBox_->addListener(this);
    // Disabled box and empty prompt together make a closed line, which is how each one starts.
    pEditBox_->setDisabled(true);
    group_.addListener(this);
    store_.addListener(this);
    store_.messageBroker().addListener(this);
}

// The line unhooks itself from the edit box before deleting it, then from the group, broker and
// store. Those three are held by reference, so they must outlive the line.
VLGuiChatLine::~VLGuiChatLine()
{
    pListeners_.reset();
    pEditBox_->removeListener(this);
    pEditBox_.reset();
    pPrompt_.reset();
    group_.removeListener(this);
    store_.messageBroker().removeListener(this);
    store_.removeListener(this);
}

void VLGuiChatLine::setPosition(const MexPoint2d& position)
{
    x_ = position.x();
    y_ = position.y();
    pPrompt_->localTransform(scaffold_.root().itemTransform(MexTransform2d(position), float(promptDepth_)));
    layout();
}

double VLGuiChatLine::height() const
{
    return pEditBox_->clipView().height();
}

// Both conditions are needed: while a command is opening the line the box is already enabled, but
// the line does not count as open until updatePrompt has filled the prompt.
bool VLGuiChatLine::isOpen() const
{
    return !pEditBox_->isDisabled() && !pPrompt_->text().empty();
}

bool VLGuiChatLine::hasFocus() const
{
    return pEditBox_->hasFocus();
}

bool VLGuiChatLine::hasText() const
{
    return !pEditBox_->isDisabled() && !pEditBox_->text().empty();
}

const string& VLGuiChatLine::promptText() const
{
    return pPrompt_->text();
}

VLGuiChatLine::Dispositions& VLGuiChatLine::chatDispositions()
{
    static Dispositions dispositions;
    return dispositions;
}

// The saved text is wiped too, so that a later restoreState does not bring back a line already
// sent or dropped. The mode and recipient stay, so the next opening addresses the same one.
// Listeners are told last and find the line closed.
void VLGuiChatLine::close()
{
    pEditBox_->setText("");
    saved().text = string();
    pEditBox_->setDisabled(true);
    pPrompt_->setText("");
    pListeners_->notifyListeners(this);
}

void VLGuiChatLine::clear()
{
    close();
}

// The first press on a closed line opens it with the recipient it had, stepping on only if that
// one can't be reached. On an open line without focus it just takes the focus back, again if the
// recipient is reachable. Otherwise it moves to the next or previous recipient.
void VLGuiChatLine::recipientCommand(bool forward)
{
    const auto step = [this, forward] { forward ? nextRecipient() : previousRecipient(); };
    if (!isOpen())
    {
        pEditBox_->setDisabled(false);
        if (!canReachRecipient())
            step();
        if (!pEditBox_->hasFocus())
            pEditBox_->gainFocus();
        updatePrompt();
        pListeners_->notifyListeners(this);
    }
    else if (!pEditBox_->hasFocus() && canReachRecipient())
        pEditBox_->gainFocus();
    else
    {
        step();
        updatePrompt();
        layout();
    }
}

void VLGuiChatLine::nextRecipientCommand()
{
    recipientCommand(true);
}

void VLGuiChatLine::previousRecipientCommand()
{
    recipientCommand(false);
}

void VLGuiChatLine::everybodyCommand()
{
    mode_ = EVERYBODY;
    // With the id at 0, a later step to single players starts from the first or last of them.
    recipientId_ = 0;
    if (pEditBox_->isDisabled())
        pEditBox_->setDisabled(false);
    if (!pEditBox_->hasFocus())
        pEditBox_->gainFocus();
    updatePrompt();
    pListeners_->notifyListeners(this);
}

// Finds the nearest remote human after or before the id in the ordered player map; 0 as input
// means start from the end of the map, and 0 as result means none is left. With remote humans 3, 5
// and 9, going forward from 5 gives 9 and backward gives 3. An id no longer in the session also
// gives 0.
std::uint32_t VLGuiChatLine::neighbourPlayer(std::uint32_t id, bool forward) const
{
    const VLGuiMultiplayerDataStore::Players& players = store_.players();
    if (id != 0 && players.count(id) == 0)
        return 0;
    if (forward)
    {
        for (auto it = id == 0 ? players.begin() : players.upper_bound(id); it != players.end(); ++it)
            if (isRemoteHuman(it->second))
                return it->first;
    }
    else
    {
        // A reverse iterator made from lower_bound(id) refers to the element before it, so the
        // search starts below the id and skips the id itself.
        for (auto it = id == 0 ? players.rbegin() : std::make_reverse_iterator(players.lower_bound(id));
             it != players.rend(); ++it)
            if (isRemoteHuman(it->second))
                return it->first;
    }
    return 0;
}

// The cycle runs through the single players, then the groups with a member, then everybody, and
// round again. With remote humans 3 and 5 and only enemies, it goes 3, 5, enemies, everybody, 3.
void VLGuiChatLine::nextRecipient()
{
    if (mode_ == EVERYBODY)
        mode_ = ONE_PLAYER;
    if (mode_ != ONE_PLAYER)
    {
        nextDisposition();
        return;
    }
    recipientId_ = neighbourPlayer(recipientId_, true);
    if (recipientId_ != 0)
        return;
    mode_ = ENEMIES;
    if (!canReachRecipient())
        nextDisposition();
}

// Moves at least one mode on and passes over groups without members. It ends at everybody at the
// latest, which can always be reached.
void VLGuiChatLine::nextDisposition()
{
    do
        ++mode_;
    while (mode_ < EVERYBODY && !canReachRecipient());
}

// The same cycle backwards. The step from enemies to single players finds the id at 0 and so
// begins with the last player; going back from the first player leads to everybody.
void VLGuiChatLine::previousRecipient()
{
    if (mode_ == ENEMIES)
        mode_ = ONE_PLAYER;
    if (mode_ != ONE_PLAYER)
    {
        previousDisposition();
        return;
    }
    recipientId_ = neighbourPlayer(recipientId_, false);
    if (recipientId_ == 0)
        mode_ = EVERYBODY;
}

void VLGuiChatLine::previousDisposition()
{
    do
        --mode_;
    while (mode_ > ONE_PLAYER && !canReachRecipient());
    if (mode_ == ONE_PLAYER)
    {
        // On from the last player; none left is everybody.
        recipientId_ = neighbourPlayer(0, false);
        if (recipientId_ == 0)
            mode_ = EVERYBODY;
    }
}

// Not const, because the group test also drops entries of players who have left. For a group, the
// mode less one is its disposition: mode 1 stands for disposition 0.
bool VLGuiChatLine::canReachRecipient()
{
    if (mode_ == EVERYBODY)
        return true;
    if (mode_ >= ENEMIES && mode_ <= PARTY)
        return hasDispositionMember(static_cast<Disposition>(mode_ - 1));
    return recipientId_ != 0 && store_.players().count(recipientId_) != 0;
}

// Removes departed players on its way, so that they don't make a group look reachable. It stops at
// the first match, so entries after that one are not looked at.
bool VLGuiChatLine::hasDispositionMember(Disposition disposition)
{
    Dispositions& dispositions = chatDispositions();
    for (auto it = dispositions.begin(); it != dispositions.end();)
    {
        if (store_.players().count(it->first) == 0)
            it = dispositions.erase(it);
        else if (it->second == disposition)
            return true;
        else
            ++it;
    }
    return false;
}

// The group names follow the prompt's own text in the resources: mode 1 takes 10352 + 1 = 10353.
// The name found is then put into text 10352.
void VLGuiChatLine::updatePrompt()
{
    string name;
    if (mode_ >= ENEMIES && mode_ <= EVERYBODY)
        name = GuiResourceString(promptTextId + std::uint32_t(mode_)).text();
    else
        // A peer's name shows as it was typed, never read as markup.
        name = GuiW4dText::plain(NetNetwork::instance().playerName(recipientId_).view());
    pPrompt_->setText(GuiResourceString(promptTextId, name).text().view());
}

// Prompt and edit box share width_: at x 10 with width 200 and a prompt of 30, the box gets 170.
// The view is placed by its centre, so a view 170 wide goes to 10 + 30 + 85 = 125, and half its
// height below y.
void VLGuiChatLine::layout()
{
    const double promptWidth = pPrompt_->width();
    pEditBox_->setWidth(width_ - promptWidth);
    VLGuiClipView& view = pEditBox_->clipView();
    view.moveTo(MexPoint2d(float(x_ + promptWidth + view.width() / 2.0), float(y_ - view.height() / 2.0)));
}

void VLGuiChatLine::sendText(const string& text)
{
    VLGuiMessageBroker& broker = store_.messageBroker();
    // The recipient may have left since the line was opened, so this is tested again at sending,
    // and the user gets a system chat line instead.
    if (!canReachRecipient())
    {
        broker.showSystemChat(GuiResourceString(unreachable).text());
        return;
    }
    bool sent = false;
    if (mode_ == ONE_PLAYER)
        sent = broker.sendChatToPlayer(recipientId_, text);
    else if (mode_ == EVERYBODY)
        sent = broker.sendChatToAll(text);
    else
    {
        VLGuiMessageBroker::PlayerIds ids;
        for (const auto& [id, disposition] : chatDispositions())
            if (disposition == static_cast<Disposition>(mode_ - 1))
                ids.push_back(id);
        sent = broker.sendChatToPlayers(ids, text);
    }
    if (!sent)
        broker.showSystemChat(GuiResourceString(notSent).text());
}

void VLGuiChatLine::saveState() const
{
    SavedState& state = saved();
    state.focus = hasFocus();
    state.open = isOpen();
    state.text = pEditBox_->text();
    state.mode = mode_;
    state.recipientId = recipientId_;
}

// Mode and recipient come back in every case. A line that was open with focus, or a forced
// restore, gets its text and then runs the command given by how, numbered as in processKeyEvent;
// since a new line is closed, commands 1 and 2 keep a reachable recipient. A line open without
// focus is reopened without taking it, provided the recipient can still be reached.
void VLGuiChatLine::restoreState(int how, bool force)
{
    const SavedState state = saved();
    mode_ = state.mode;
    recipientId_ = state.recipientId;
    if ((state.open && state.focus) || force)
    {
        pEditBox_->setText(state.text.view());
        if (how == 1)
            previousRecipientCommand();
        else if (how == 2)
            nextRecipientCommand();
        else if (how == 3)
            everybodyCommand();
    }
    else if (state.open && canReachRecipient())
    {
        pEditBox_->setText(state.text.view());
        pEditBox_->setDisabled(false);
        updatePrompt();
        pListeners_->notifyListeners(this);
    }
}

// Does nothing once the scenario has a level, so entries are then no longer added here.
void VLGuiChatLine::updateDispositions()
{
    if (VLLogScenario::instance().hasLevel())
        return;
    Dispositions& dispositions = chatDispositions();
    const VLGuiMultiplayerDataStore::Players& players = store_.players();
    for (const auto& [id, record] : players)
        if (isRemoteHuman(record))
            dispositions.emplace(id, Disposition::ENEMY);
    std::erase_if(dispositions, [&players](const auto& entry) { return players.count(entry.first) == 0; });
}

void VLGuiChatLine::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // The casts make both sides pointers to the same base, the type in which the sender arrives.
    // Any widget other than the store and the edit box is ignored.
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(&store_))
    {
        updateDispositions();
        return;
    }
    if (pWidget != static_cast<VLGuiNotifyingWidget*>(pEditBox_.get()))
        return;
    // Enter: the text goes to the recipient and the line closes.
    const string text = pEditBox_->text();
    sendText(text);
    // The line closes even when the text could not be sent, so the text is gone and only the
    // system chat line tells of it.
    close();
}

// Returns true only for the three chat commands; any other key is reported as not handled.
bool VLGuiChatLine::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    if (!commands() || !commands()->translate(event, &command))
        return false;
    switch (command)
    {
    case 1:
        previousRecipientCommand();
        return true;
    case 2:
        nextRecipientCommand();
        return true;
    case 3:
        everybodyCommand();
        return true;
    default:
        return false;
    }
}

bool VLGuiChatLine::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

void VLGuiChatLine::addListener(VLGuiWidgetListener* pListener)
{
    pListeners_->addListener(pListener);
}

void VLGuiChatLine::removeListener(VLGuiWidgetListener* pListener)
{
    pListeners_->removeListener(pListener);
}

// Takes the player out at once, also during a level, when updateDispositions no longer does so.
void VLGuiChatLine::playerLeft(const NetPlayerInfo& player, std::uint32_t, bool)
{
    chatDispositions().erase(player.id());
}

// The dispositions are static and would otherwise carry over into the next session.
void VLGuiChatLine::sessionLost()
{
    chatDispositions().clear();
}

std::ostream& operator<<(std::ostream& out, const VLGuiChatLine& line)
{
    baseWriteDebugStart(out, "VLGuiChatLine", &line);
    out << "open " << line.isOpen() << " focus " << line.hasFocus() << " mode " << line.mode_ << " recipient "
        << line.recipientId_ << " width " << line.width_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiChatLine", &line);
    return out;
}
