/*
 * Lets the local player edit his dispositions and chat recipients on rows of widgets and applies
 * them in one go. The constructor takes a snapshot of the entries and fills the rows from it;
 * update() then watches for the end of the battle and refreshes the other side's dispositions.
 * widgetNotified() routes the two buttons, the store and the chat line. The choices stay in the
 * rows until accept() writes them to the scenario and the shared recipients map, and compares them
 * with the snapshot to decide whom to tell.
 */
#include "game/screens/frontend/diplomacysetupscreen.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/frontend/diplomacycontrols.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "network/network.hpp"
#include "simulation/timesources.hpp"
#include "system/registry.hpp"

#include <algorithm>

namespace
{
constexpr std::int32_t cancelCommand = 1;
constexpr std::uint32_t titleString = 10302;
// Paired by index with headingItems, whose size drives the constructor's loop: a heading added to
// one array needs its counterpart in the other.
constexpr std::uint32_t headingStrings[] = {10303, 10304, 10305, 10306, 10307};
constexpr const char* headingItems[] = {"PartyMember_Heading_Text", "Ally_Heading_Text", "Neutral_Heading_Text",
                                        "Enemy_Heading_Text", "Receive_Chat_Heading_Text"};
// The names of the dispositions 0 (enemy) to 3 (party member) in an announcement.
constexpr std::uint32_t dispositionNames[] = {10440, 10439, 10438, 10437};
constexpr std::uint32_t sameAsTheirs = 10511;
constexpr std::uint32_t theyAreEnemies = 10512;
constexpr std::uint32_t nowEnemies = 10513;
constexpr std::uint32_t otherwise = 10514;
constexpr const char* registrySection = "DiplomacySetupScreen";
constexpr const char* registryValue = "updateInterval (ms)";

const GuiTranslator* menuShortcuts()
{
    // Looked up once and kept, a null result included; processKeyEvent() then handles no key.
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("MenuShortcuts");
    return pTranslator;
}

// Entries and buttons hold dispositions as plain integers; accept() casts them back for the
// scenario.
std::int32_t dispositionValue(Disposition disposition)
{
    return static_cast<std::int32_t>(disposition);
}

// The string that tells a player of the change: the first condition that holds, in this order.
std::uint32_t announcementString(std::int32_t oldDisposition, std::int32_t newDisposition, std::int32_t theirs)
{
    // The change brings both sides level: from 1 to 2 while theirs is 2 gives 10511.
    if (newDisposition == theirs)
        return sameAsTheirs;
    // The two differed before and still do: from 1 to 3 while theirs is 2 gives 10514.
    if (oldDisposition != theirs)
        return otherwise;
    // From here on the old disposition equalled theirs and the new one departs from it. With
    // theirs at 0, a move from 0 to 1 gives 10512.
    if (theirs == dispositionValue(Disposition::ENEMY))
        return theyAreEnemies;
    // From 2 to 0 while theirs is 2 gives 10513. Another departure, such as 1 to 2 while theirs is
    // 1, falls through to 10514.
    if (newDisposition == dispositionValue(Disposition::ENEMY))
        return nowEnemies;
    return otherwise;
}
} // namespace

VLGuiDiplomacySetupScreen::VLGuiDiplomacySetupScreen(VLGuiMultiplayerDataStore& store, const DevTime* pClock)
    : VLGuiMenuScreen("Diplomacy_Setup_Screen", this), store_(store)
{
    const VLGuiDialogData& dialog = this->dialog();
    VLGuiScaffoldRoot& root = scaffold().root();
    addArt("Background_Art");
    new VLGuiScroll(dialog.itemData("Background_Scroll"), root);
    addWatchfulHead("Watchful_Head");

    NetNetwork& network = NetNetwork::instance();
    VLGuiDialogText* pTitle = addText("Menu_Title_Static_Text", "");
    // Only the name is cut, before it goes into the title string as an argument, so the words
    // around it stay whole.
    const string name = vlGuiTruncatedText(*pTitle, network.playerName(network.localPlayerId()),
                                           vlGuiReadTextTruncation(dialog, "Player_Name_Truncation"));
    title_ = GuiResourceString(titleString, name).text();
    pTitle->setText(title_.view());

    const VLGuiMultiplayerDataStore::Players& players = store.players();
    const auto local = players.find(network.localPlayerId());
    pPortrait_ = makePortraitModel(root, dialog.itemData("Player_Portrait"));
    pRing_ = makeRingModel(root, dialog.itemData("Player_Portrait"));
    // If the store has no record of the local player, the portrait and ring stay as they were
    // made.
    if (local != players.end())
    {
        const string texture = vlGuiWizardPortraitTexture(local->second.wizardMesh);
        if (!texture.empty())
            pPortrait_->setTexture(texture.view());
        pRing_->setRace(local->second.race <= 8 ? int(local->second.race) : 0);
    }
    for (std::size_t i = 0; i < std::size(headingItems); ++i)
        addText(headingItems[i], GuiResourceString(headingStrings[i]).text().view());

    pCancel_ = addButton("Cancel_Button");
    pAccept_ = addButton("Accept_Changes_Button");

    // Must exist before the session popup below, whose callback for a leaving player goes to
    // pChat_.
    pChat_ = std::make_unique<VLGuiSessionChat>(dialog, scaffold(), *keyGroup(), store);
    listenTo(pCancel_);
    listenTo(pAccept_);
    listenTo(&store);
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->addListener(this);
    // Both callbacks capture this screen, so the popup must not outlive it or pChat_; the
    // destructor therefore resets it first.
    pSession_ = std::make_unique<VLGuiSessionPopup>(
        store.messageBroker(), [this] { finish(SESSION_GONE); },
        [this](const NetPlayerInfo& player, std::uint32_t reason, bool flag) { pChat_->playerLeft(player, reason, flag); },
        pClock);

    pTimer_ = std::make_unique<PhysTimer>(pClock ? pClock : &physRealTimeSource());
    SysRegistry& registry = SysRegistry::instance();
    // A result of 0 leaves interval_ at its initial 1.0. Dividing by 1000.0 keeps fractions: 250
    // gives 0.25 s, where an integer division would give 0.
    const std::uint32_t milliseconds = registry.queryIntegerValue(registrySection, registryValue, SysRegistry::CURRENT_USER);
    if (milliseconds != 0)
        interval_ = milliseconds / 1000.0;
    else
        registry.setIntegerValue(registrySection, registryValue, 1000, SysRegistry::CURRENT_USER);
    // The first refresh is due a full interval from now, as the rows are about to be filled with
    // current values.
    nextRefresh_ = pTimer_->time() + interval_;

    // The snapshot is not updated afterwards: accept() measures each change against it.
    startEntries_ = collectEntries();
    fillRows(startEntries_);
}

VLGuiDiplomacySetupScreen::~VLGuiDiplomacySetupScreen()
{
    // Goes first, because its callbacks use pChat_ and call finish() on this screen.
    pSession_.reset();
    // The chat line holds this screen as a listener, so it is taken off while pChat_ still exists.
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->removeListener(this);
    // Saves the chat line's state for the next screen.
    pChat_.reset();
    for (std::unique_ptr<VLGuiDiplomacyControls>& pRow : rows_)
        pRow.reset();
}

// Gives 0 when the store has no record of the local player.
std::int32_t VLGuiDiplomacySetupScreen::localRace() const
{
    const VLGuiMultiplayerDataStore::Players& players = store_.players();
    const auto local = players.find(NetNetwork::instance().localPlayerId());
    return local == players.end() ? 0 : static_cast<std::int32_t>(local->second.race);
}

// Builds the entries afresh from three sources: the store for the records, the scenario for the
// dispositions, and the chat line's shared map for the recipients. The constructor uses them to
// fill the rows, widgetNotified() to see who is still there.
std::vector<VLGuiDiplomacyEntry> VLGuiDiplomacySetupScreen::collectEntries() const
{
    std::vector<VLGuiDiplomacyEntry> entries;
    const std::uint32_t localId = NetNetwork::instance().localPlayerId();
    const std::int32_t mine = localRace();
    const VLLogScenario& scenario = VLLogScenario::instance();
    const VLGuiChatLine::Dispositions& recipients = VLGuiChatLine::chatDispositions();
    for (const auto& [id, record] : store_.players())
    {
        // Computer players and the local player himself get no entry, and so no row.
        if (record.isAI || id == localId)
            continue;
        VLGuiDiplomacyEntry entry;
        entry.record = record;
        const std::int32_t theirs = static_cast<std::int32_t>(record.race);
        // Dispositions have a direction: how this race regards the other and how the other regards
        // it are separate values and may differ.
        entry.myDisposition = dispositionValue(scenario.disposition(mine, theirs));
        entry.theirDisposition = dispositionValue(scenario.disposition(theirs, mine));
        entry.receivesChat = recipients.count(id) != 0;
        entries.push_back(entry);
    }
    return entries;
}

void VLGuiDiplomacySetupScreen::fillRows(const std::vector<VLGuiDiplomacyEntry>& entries)
{
    // Players beyond the seventh get no row.
    for (std::size_t i = 0; i < nRows; ++i)
    {
        // Slots past the last entry are emptied: with three entries, rows 0 to 2 are filled and 3
        // to 6 are null. Code that walks rows_ must therefore test each pointer.
        if (i >= entries.size())
        {
            rows_[i].reset();
            continue;
        }
        if (!rows_[i])
            rows_[i] = std::make_unique<VLGuiDiplomacyControls>(int(i), dialog(), scaffold());
        rows_[i]->setEntry(entries[i]);
    }
}

// The battle's outcome is checked on every call, while the dispositions are read only when the
// refresh is due.
void VLGuiDiplomacySetupScreen::update()
{
    if (isFinished())
        return;
    const VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
    // Without a score sheet the battle counts as still running.
    if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
    {
        finish(BATTLE_ENDED);
        return;
    }
    const double now = pTimer_->time();
    if (now < nextRefresh_)
        return;
    // Counted from now and not from the missed due time, so a late call causes no burst of
    // refreshes: with an interval of 1 s, due at 5.0 and called at 7.3, the next is at 8.3.
    nextRefresh_ = now + interval_;
    const std::int32_t mine = localRace();
    const VLLogScenario& scenario = VLLogScenario::instance();
    for (const std::unique_ptr<VLGuiDiplomacyControls>& pRow : rows_)
    {
        if (!pRow || pRow->isEmpty())
            continue;
        // Only the ghosting is brought up to date below; a choice the local player has made but
        // not yet accepted stays selected.
        const VLGuiDiplomacyEntry entry = pRow->entry();
        const std::int32_t theirs =
            dispositionValue(scenario.disposition(static_cast<std::int32_t>(entry.record.race), mine));
        if (theirs != entry.theirDisposition)
            pRow->showTheirDisposition(theirs);
    }
}

void VLGuiDiplomacySetupScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once finished, late notifications are ignored, so a second click cannot accept again or
    // change the exit code.
    if (isFinished())
        return;
    if (pWidget == pCancel_)
        finish(BACK_TO_BATTLE);
    else if (pWidget == pAccept_)
        accept();
    else if (pWidget == &store_)
    {
        // A change in the store only takes players away here. Rows whose player is no longer
        // listed are cleared in place, the others keep their slot and unsaved choices, and a
        // newcomer gets no row.
        const std::vector<VLGuiDiplomacyEntry> entries = collectEntries();
        for (const std::unique_ptr<VLGuiDiplomacyControls>& pRow : rows_)
        {
            if (!pRow || pRow->isEmpty())
                continue;
            const std::uint32_t id = pRow->entry().record.id;
            if (std::none_of(entries.begin(), entries.end(),
                             [id](const VLGuiDiplomacyEntry& entry) { return entry.record.id == id; }))
                pRow->clear();
        }
    }
    else if (VLGuiChatLine* pLine = pChat_->chatLine(); pLine && pWidget == static_cast<VLGuiNotifyingWidget*>(pLine))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pLine->hasText() && !pLine->isOpen())
            pAccept_->gainFocus();
    }
}

// Applies the rows to the scenario and the recipients, then leaves with the same exit code as
// Cancel.
void VLGuiDiplomacySetupScreen::accept()
{
    std::vector<VLGuiDiplomacyEntry> entries;
    // Cleared rows are left out, so a player who has gone gets neither a new disposition nor a
    // place among the recipients.
    for (const std::unique_ptr<VLGuiDiplomacyControls>& pRow : rows_)
        if (pRow && !pRow->isEmpty())
            entries.push_back(pRow->entry());

    VLGuiChatLine::Dispositions& recipients = VLGuiChatLine::chatDispositions();
    // Emptied and built again from the rows, which drops whoever was deselected or has left.
    recipients.clear();
    const std::int32_t mine = localRace();
    VLLogScenario& scenario = VLLogScenario::instance();
    for (const VLGuiDiplomacyEntry& entry : entries)
    {
        const auto disposition = static_cast<Disposition>(entry.myDisposition);
        // Set for each row, changed or not; only the announcement below depends on a change.
        scenario.setDisposition(mine, static_cast<std::int32_t>(entry.record.race), disposition);
        if (entry.receivesChat)
            recipients[entry.record.id] = disposition;
        const auto start = std::find_if(startEntries_.begin(), startEntries_.end(),
                                        [&](const VLGuiDiplomacyEntry& old) { return old.record.id == entry.record.id; });
        // Only the net change counts: a row that began at 1 and was clicked to 3 and back to 1
        // announces nothing.
        if (start != startEntries_.end() && start->myDisposition != entry.myDisposition)
            announce(entry, start->myDisposition);
    }
    finish(BACK_TO_BATTLE);
}

void VLGuiDiplomacySetupScreen::announce(const VLGuiDiplomacyEntry& entry, std::int32_t oldDisposition)
{
    // The disposition indexes dispositionNames below, so a value outside 0 to 3 must not get past
    // this point.
    if (entry.myDisposition < 0 || entry.myDisposition >= VLGuiDiplomacyControls::nDispositions)
        return;
    NetNetwork& network = NetNetwork::instance();
    // The order matters to the strings: the local player's name first, then the name of the new
    // disposition. A move from 1 to 2 while theirs is 1 sends string 10514 with string 10438 as
    // the second argument.
    const ctl_vector<string> arguments{
        network.playerName(network.localPlayerId()),
        GuiResourceString(dispositionNames[entry.myDisposition]).text()};
    // Their disposition is the one update() last showed, so it can lag behind the scenario by up
    // to a refresh interval.
    const std::uint32_t id = announcementString(oldDisposition, entry.myDisposition, entry.theirDisposition);
    // The line is sent as finished text, composed from this machine's resource strings.
    store_.messageBroker().sendSystemChatToPlayer(entry.record.id, GuiResourceString(id, arguments).text(), false);
}

bool VLGuiDiplomacySetupScreen::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = menuShortcuts();
    // Keys that give no command or another command are reported as unhandled.
    if (!pTranslator || !pTranslator->translate(event, &command) || command != cancelCommand)
        return false;
    // With the chat line focused, the first press only closes the line, and it takes another to
    // leave the screen; both count as handled.
    if (!pChat_->clearFocusedLine())
        finish(BACK_TO_BATTLE);
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiDiplomacySetupScreen");
    return out;
}
