/*
 * Keeps the lobby's widgets and the multiplayer data store in step. On the host, a change in a
 * list or slider is written to the store and then broadcast; on a client the flow runs the other
 * way, from a store notification into the disabled widgets. Two tables tie each list and slider to
 * its dialog tag and its store accessors, so building, showing and storing are plain loops over an
 * index. Slots and the Proceed button are recomputed from the player records at each store
 * notification. All ways out go through finish() with an exit code that the context interprets.
 */
#include "game/screens/frontend/qbmpoptionsmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpplayerslot.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "network/network.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "simulation/timesources.hpp"
#include "system/helpers.hpp"

#include <string>

namespace
{
constexpr std::uint32_t hostTitle = 10246;
constexpr std::uint32_t clientTitle = 10247;
constexpr std::uint32_t startText = 10248;
constexpr std::uint32_t readyText = 10249;
constexpr std::uint32_t viewMapsText = 10251;
constexpr std::uint32_t waitingText = 10252;
constexpr std::uint32_t notReadyText = 10560;
constexpr std::uint32_t hostLeaveQuestion = 10548;
constexpr std::uint32_t clientLeaveQuestion = 10549;
constexpr std::uint32_t sessionLostText = 10015;
constexpr std::uint32_t hostGoneText = 10491;
constexpr std::uint32_t removedText = 10544;
constexpr std::int32_t cancelCommand = 1;
constexpr double hostWaitSeconds = 60.0;
constexpr double hostWaitStepMs = 50.0;
constexpr std::uint32_t readyStatus = 1;
// The index of the third entry of the magic items list. With it selected, applySliderRules() turns
// off the magic items and talisman sliders.
constexpr std::uint32_t noItemsType = 2;

using Store = VLGuiMultiplayerDataStore;

// One settings list: its dialog tags, caption, entry strings and the store accessors. The store
// keeps the selected index, so the order of the entries is the meaning of the stored value.
struct ListItems
{
    const char* tag;
    const char* staticTag;
    std::uint32_t staticText;
    std::initializer_list<std::uint32_t> entries;
    std::uint32_t (Store::*get)() const;
    void (Store::*set)(std::uint32_t);
};

// Rows are reached by the same index as lists_, so they must stay in the order of the enum List.
const ListItems listItems[VLGuiQBMPOptionsMenu::N_LISTS] = {
    {"Magic_Items_List_Box", "Magic_Items_List_Box_Static_Text", 10163, {10156, 10157, 10158}, &Store::magicItemsType,
     &Store::setMagicItemsType},
    {"Statistics_And_Talisman_List_Box", "Statistics_And_Talisman_List_Box_Static_Text", 10164, {10159, 10160},
     &Store::statisticsAndTalisman, &Store::setStatisticsAndTalisman},
    {"Win_Conditions_List_Box", "Win_Conditions_List_Box_Static_Text", 10165, {10161, 10162}, &Store::winConditions,
     &Store::setWinConditions},
};

// One settings slider: its dialog tag, the general data setting that gives its range, and the
// store accessors for its value.
struct SliderItems
{
    const char* tag;
    const VLPhysOptionSetting& (VLPhysGeneralData::*setting)() const;
    std::uint32_t (Store::*get)() const;
    void (Store::*set)(std::uint32_t);
};

// The rows must follow the enum Slider: the loops use the row number, while applySliderRules()
// picks sliders by enumerator. A swapped row would make the rules disable the wrong slider.
const SliderItems sliderItems[VLGuiQBMPOptionsMenu::N_SLIDERS] = {
    {"Experience_Points_Slider", &VLPhysGeneralData::experiencePointsSetting, &Store::xps, &Store::setXps},
    {"Magic_Items_Slider", &VLPhysGeneralData::magicItemsSetting, &Store::magicItems, &Store::setMagicItems},
    {"Lives_Slider", &VLPhysGeneralData::livesSetting, &Store::lives, &Store::setLives},
    {"Game_Time_Slider", &VLPhysGeneralData::gameTimeSetting, &Store::gameTime, &Store::setGameTime},
    {"Selection_Time_Slider", &VLPhysGeneralData::selectionTimeSetting, &Store::selectionTime, &Store::setSelectionTime},
    {"No_Of_Chaos_Talisman_Slider", &VLPhysGeneralData::chaosTalismanSetting, &Store::chaosTalismanCount,
     &Store::setChaosTalismanCount},
    {"No_Of_Neutral_Talisman_Slider", &VLPhysGeneralData::neutralTalismanSetting, &Store::neutralTalismanCount,
     &Store::setNeutralTalismanCount},
    {"No_Of_Law_Talisman_Slider", &VLPhysGeneralData::lawTalismanSetting, &Store::lawTalismanCount,
     &Store::setLawTalismanCount},
    {"Mana_Level_Slider", &VLPhysGeneralData::manaLevelSetting, &Store::wizardMaxMana, &Store::setWizardMaxMana},
    {"Health_Level_Slider", &VLPhysGeneralData::healthLevelSetting, &Store::wizardMaxHitPoints,
     &Store::setWizardMaxHitPoints},
    {"Control_Limit_Slider", &VLPhysGeneralData::controlLimitSetting, &Store::controlLimit, &Store::setControlLimit},
};

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

// The translator is looked up once and the result kept for the life of the process, a null one
// included; processKeyEvent() checks for that.
const GuiTranslator* menuShortcuts()
{
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("MenuShortcuts");
    return pTranslator;
}

// Calls setDisabled() only on a real change. The two flags are opposites, so equality means the
// slider is in the wrong state: enabled true with isDisabled() true leads to setDisabled(false).
void enable(VLGuiValueSlider& slider, bool enabled)
{
    if (slider.isDisabled() == enabled)
        slider.setDisabled(!enabled);
}
} // namespace

VLGuiQBMPOptionsMenu::VLGuiQBMPOptionsMenu(VLGuiMultiplayerDataStore& store, bool host)
    : VLGuiMenuScreen("Quick_Battle_Options_Menu", this), store_(store), host_(host), pShortcuts_(menuShortcuts())
{
    pCancel_ = addButton("Cancel_Button");
    pChangeMap_ = addButton("Change_Map_Button");
    pProceed_ = addButton("Proceed_Button");
    previewKey_ = vlGuiFirstValue(dialog().itemData("Change_Map_Button"), "Preview_Texture_Override_Key");
    pCurrentMap_ = addText("Change_Map_Current_Selection_Text", "");

    pMessages_ = std::make_unique<VLGuiMessageDisplay>(dialog(), dialog().itemData("Messages"), scaffold());
    pMessages_->refresh();
    pMessages_->attachChatHistory(store_);
    pMessages_->createChatLine(*keyGroup(), store_);
    pMessages_->chatLine()->addListener(this);

    // Indices count from 0 but dialog tags from 1: slots_[0] reads "PlayerSlot1" and slots_[7]
    // reads "PlayerSlot8".
    for (std::size_t i = 0; i < slots_.size(); ++i)
        slots_[i] = std::make_unique<VLGuiQBMPPlayerSlot>(
            static_cast<int>(i), dialog().itemData("PlayerSlot" + std::to_string(i + 1)), dialog(), scaffold(), store_);

    for (std::size_t i = 0; i < N_LISTS; ++i)
    {
        const ListItems& items = listItems[i];
        addText(items.staticTag, text(items.staticText).view());
        lists_[i] = std::make_unique<VLGuiListBox>(dialog().itemData(items.tag), dialog(), scaffold());
        for (const std::uint32_t entry : items.entries)
            lists_[i]->addItem(lists_[i]->size(), text(entry).view());
    }
    // The ranges come from the game's general data. The sliders get their values only in
    // showStoreValues() at the end of the constructor.
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    for (std::size_t i = 0; i < N_SLIDERS; ++i)
    {
        const VLPhysOptionSetting& setting = (data.*sliderItems[i].setting)();
        sliders_[i] = std::make_unique<VLGuiValueSlider>(dialog().itemData(sliderItems[i].tag), dialog(), scaffold(),
                                                         setting.minimum, setting.maximum);
    }
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");

    listenTo(pCancel_);
    listenTo(pChangeMap_);
    listenTo(pProceed_);
    // Registered only once the slots, lists and sliders exist, because a store notification runs
    // updateSlots() and updateProceed(), and on a client showStoreValues(), which all use them.
    store_.addListener(this);
    store_.messageBroker().addListener(this);

    if (host_)
    {
        addText("Menu_Title_Static_Text", text(hostTitle).view());
        // This can block, and it processes network messages meanwhile, so notifications may
        // already arrive here. The lists and sliders get their listener only afterwards.
        waitForLocalPlayer();
        for (const auto& pList : lists_)
            pList->addListener(this);
        for (const auto& pSlider : sliders_)
            pSlider->addListener(this);
        applySliderRules();
    }
    else
    {
        addText("Menu_Title_Static_Text", text(clientTitle).view());
        // A button without a caption item shows no text.
        if (pChangeMap_->hasText())
            pChangeMap_->setText(text(viewMapsText).view());
        for (const auto& pList : lists_)
            pList->setDisabled(true);
        for (const auto& pSlider : sliders_)
            pSlider->setDisabled(true);
        // A client's Proceed starts disabled; updateProceed() enables it once the first slot has a
        // player.
        pProceed_->setDisabled(true);
    }
    // The order matters for the next two calls: updateProceed() reads the player in slot 0, which
    // updateSlots() has to fill first.
    showMap();
    updateSlots();
    updateProceed();
    showStoreValues();
}

// Popups go first, then the screen stops listening to the broker, the store and its widgets, and
// only then are the widgets destroyed. This way no notification reaches a screen whose parts are
// already gone. The list and slider listeners were added for the host alone, so they are removed
// under the same condition.
VLGuiQBMPOptionsMenu::~VLGuiQBMPOptionsMenu()
{
    pErrorPopup_.reset();
    dropQuestion();
    store_.messageBroker().removeListener(this);
    store_.removeListener(this);
    if (host_)
    {
        for (const auto& pSlider : sliders_)
            pSlider->removeListener(this);
        for (const auto& pList : lists_)
            pList->removeListener(this);
    }
    unlockPreviewGroup();
    for (auto& pSlider : sliders_)
        pSlider.reset();
    for (auto& pList : lists_)
        pList.reset();
    // The chat line belongs to the message display, so its state has to be saved and its listener
    // removed before the display is reset.
    pMessages_->chatLine()->saveState();
    pMessages_->chatLine()->removeListener(this);
    pMessages_.reset();
    for (auto& pSlot : slots_)
        pSlot.reset();
}

const string& VLGuiQBMPOptionsMenu::currentMapText() const
{
    return pCurrentMap_->text();
}

// Polls the network until the store has a player record or the time is up, then makes the local
// player ready. The system message pump runs in each round because the normal frame loop stands
// still meanwhile.
void VLGuiQBMPOptionsMenu::waitForLocalPlayer()
{
    NetNetwork& network = NetNetwork::instance();
    const PhysTimer timer(&physRealTimeSource());
    // Any record ends the wait, not just the local one. If the time runs out, the screen is built
    // with no players.
    while (store_.players().empty() && timer.time() - timer.startTime() < hostWaitSeconds)
    {
        network.processMessages();
        sysSleep(hostWaitStepMs);
        sysPumpMessage();
    }
    const auto local = store_.players().find(network.localPlayerId());
    // The broker only offers a toggle, so the status is tested first: toggling a player who is
    // already ready would take the readiness back.
    if (local != store_.players().end() && local->second.preplayStatus != readyStatus)
        store_.messageBroker().toggleReady();
}

// Derives which sliders may be used from the three lists. For example, magic items type 0,
// statistics 1 and win condition 1 give items true, fixed false and timed true: magic items,
// experience and game time are on, while mana, health, control limit, lives and the talismans are
// off. The selection time slider depends on no list and is left alone. Must run again after each
// list change.
void VLGuiQBMPOptionsMenu::applySliderRules()
{
    const bool items = store_.magicItemsType() != noItemsType;
    const bool fixed = store_.statisticsAndTalisman() == 0;
    const bool timed = store_.winConditions() != 0;
    enable(*sliders_[MAGIC_ITEMS], items);
    enable(*sliders_[EXPERIENCE], !fixed);
    for (const Slider fixedOnly : {MANA_LEVEL, HEALTH_LEVEL, CONTROL_LIMIT})
        enable(*sliders_[fixedOnly], fixed);
    enable(*sliders_[GAME_TIME], timed);
    enable(*sliders_[LIVES], !timed);
    for (const Slider talismans : {CHAOS_TALISMANS, NEUTRAL_TALISMANS, LAW_TALISMANS})
        enable(*sliders_[talismans], items && fixed);
}

// Shows the map's name and preview, and keeps its texture set group locked while it is shown. With
// an index out of range only the text changes; the earlier preview and its lock stay.
void VLGuiQBMPOptionsMenu::showMap()
{
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    string shown("?");
    if (store_.scenarioIndex() < dataBase.multiplayerScenarioCount())
    {
        const VLGuiScenarioData& map = dataBase.multiplayerScenario(store_.scenarioIndex());
        shown = text(map.displayStringId());
        const string& group = map.previewGroupName();
        // When the group is already locked by this screen nothing is done, so repeated store
        // notifications do not unlock and relock it. Otherwise the old group is released first, so
        // at most one is held.
        if (!(previewLocked_ && lockedGroup_ == group))
        {
            unlockPreviewGroup();
            if (!group.empty())
            {
                RenTexManager::instance().textureSetManager().setLocked(group, true);
                previewLocked_ = true;
                lockedGroup_ = group;
            }
        }
        vlGuiShowKeyedTexture(*pChangeMap_, &previewKey_, map.buttonPreviewTexture().view());
    }
    pCurrentMap_->setText(shown.view());
}

// Does nothing when no group is held, so it can be called from both showMap() and the destructor
// without a prior check.
void VLGuiQBMPOptionsMenu::unlockPreviewGroup()
{
    if (!previewLocked_)
        return;
    RenTexManager::instance().textureSetManager().setLocked(lockedGroup_, false);
    previewLocked_ = false;
    lockedGroup_ = string();
}

// Sorts the records into an array by slot designation, then hands each slot its record. A seat
// nobody claims stays null, which empties the slot; when two records claim the same seat, the one
// visited last is shown.
void VLGuiQBMPOptionsMenu::updateSlots()
{
    std::array<const VLGuiMultiplayerPlayerData*, 8> seats{};
    for (const auto& [id, record] : store_.players())
        if (record.playerSlotDesignation < seats.size())
            seats[record.playerSlotDesignation] = &record;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        slots_[i]->setPlayer(seats[i]);
}

// The id is remembered even when the button has no caption, so proceedText() reports the state
// either way.
void VLGuiQBMPOptionsMenu::setProceedText(std::uint32_t id)
{
    proceedText_ = id;
    if (pProceed_->hasText())
        pProceed_->setText(text(id).view());
}

// Host and client use different rules here. The host needs at least two humans and everyone else
// ready: two humans with the other one ready enable the button, while one human with a ready AI
// player gives humans == 1 and keeps it disabled.
void VLGuiQBMPOptionsMenu::updateProceed()
{
    const NetNetwork::PlayerId local = NetNetwork::instance().localPlayerId();
    if (host_)
    {
        std::size_t humans = 0;
        bool othersReady = true;
        for (const auto& [id, record] : store_.players())
        {
            humans += record.isAI ? 0 : 1;
            // The host's own status is left out of the test. AI players are not counted as humans,
            // but their records must be ready too.
            if (id != local && record.preplayStatus != readyStatus)
                othersReady = false;
        }
        const bool allReady = humans > 1 && othersReady;
        // Button and caption change together, and only when the state flips, so a notification
        // that changes nothing leaves them untouched.
        if (allReady && pProceed_->isDisabled())
        {
            pProceed_->setDisabled(false);
            setProceedText(startText);
        }
        else if (!allReady && !pProceed_->isDisabled())
        {
            pProceed_->setDisabled(true);
            setProceedText(waitingText);
        }
        return;
    }
    const auto own = store_.players().find(local);
    // Without a record of its own yet, the client keeps the caption it has.
    if (own != store_.players().end())
        setProceedText(own->second.preplayStatus == readyStatus ? readyText : notReadyText);
    const bool enabled = slots_[0]->player() != nullptr;
    if (pProceed_->isDisabled() == enabled)
        pProceed_->setDisabled(!enabled);
}

// Copies the store into the widgets. The flag makes widgetNotified() ignore the notifications this
// causes; without it, the host would write each value back and broadcast all settings while merely
// showing them.
void VLGuiQBMPOptionsMenu::showStoreValues()
{
    showingStore_ = true;
    for (std::size_t i = 0; i < N_LISTS; ++i)
    {
        const std::uint32_t value = (store_.*listItems[i].get)();
        // An index the list does not have clears the selection instead of being passed to
        // select().
        if (value < lists_[i]->size())
            lists_[i]->select(value);
        else
            lists_[i]->clearSelection();
    }
    for (std::size_t i = 0; i < N_SLIDERS; ++i)
        sliders_[i]->setValue(static_cast<int>((store_.*sliderItems[i].get)()));
    showingStore_ = false;
}

// A question or error already on screen wins, so repeated cancel keys do not stack popups.
void VLGuiQBMPOptionsMenu::askToLeave()
{
    if (!popup() && !pErrorPopup_)
        askQuestion(host_ ? hostLeaveQuestion : clientLeaveQuestion);
}

void VLGuiQBMPOptionsMenu::popupAnswered(int result)
{
    if (result == VLGuiMessagePopup::YES)
        finish(LEFT);
}

// An error replaces the leave question as well as an earlier error, so only one popup is left to
// answer. The explicit reset destroys the old popup before the new one is built; plain assignment
// would do it the other way round.
void VLGuiQBMPOptionsMenu::showError(std::uint32_t stringId)
{
    dropQuestion();
    pErrorPopup_.reset();
    pErrorPopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup", text(stringId).view(), this);
    pErrorPopup_->closeAfterTimeout(VLGuiMessagePopup::OK);
}

// Handles all widget, popup and store notifications in turn. Popups are tested first, and each
// branch returns, so a sender is handled once.
void VLGuiQBMPOptionsMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (checkPopup(pWidget))
        return;
    if (pErrorPopup_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pErrorPopup_.get()))
    {
        // The popup may notify while still open; the screen ends only once it is closed.
        if (!pErrorPopup_->isClosed())
            return;
        // The popup may be deleted while it tells its listeners.
        pErrorPopup_.reset();
        finish(SESSION_ENDED);
        NetNetwork& network = NetNetwork::instance();
        if (network.isConnectionInitialised())
            network.shutdown();
        return;
    }
    if (pWidget == pCancel_)
    {
        askToLeave();
        return;
    }
    if (pWidget == pChangeMap_)
    {
        finish(host_ ? CHANGE_MAP : VIEW_MAPS);
        return;
    }
    VLGuiMessageBroker& broker = store_.messageBroker();
    if (pWidget == pProceed_)
    {
        if (!host_)
        {
            broker.toggleReady();
            return;
        }
        // The settings are saved and the start message is sent before the screen finishes. The
        // scoring option follows only if the game logic has a broker at that moment.
        store_.saveSettings();
        broker.sendStartGame();
        if (VLLogMessageBroker* pLogic = VLLogNetwork::instance().messageBroker())
            pLogic->sendScoringSystem(scoringSystemOption());
        finish(START);
        return;
    }
    VLGuiChatLine* pChat = pMessages_->chatLine();
    // Focus goes to Proceed, or to Cancel while Proceed is disabled.
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(pChat))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pChat->hasText() && !pChat->isOpen())
            (pProceed_->isDisabled() ? pCancel_ : pProceed_)->gainFocus();
        return;
    }
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(&store_))
    {
        // The host's map and settings widgets are the source of the store's values, so only a
        // client reloads them. Slots and Proceed depend on the players and are updated on both
        // sides.
        if (!host_)
        {
            showMap();
            showStoreValues();
        }
        updateSlots();
        updateProceed();
        return;
    }
    if (!host_ || showingStore_)
        return;
    for (std::size_t i = 0; i < N_LISTS; ++i)
        if (pWidget == lists_[i].get())
        {
            // A cleared selection has no index to store, so the store keeps its last value and
            // nothing is sent.
            if (!lists_[i]->hasSelection())
                return;
            (store_.*listItems[i].set)(static_cast<std::uint32_t>(lists_[i]->selectedIndex()));
            // The rules read the store, so they run after the setter above.
            applySliderRules();
            broker.sendAllMultiplayerData();
            return;
        }
    // No rules are applied here, because they depend on the lists alone.
    for (std::size_t i = 0; i < N_SLIDERS; ++i)
        if (pWidget == sliders_[i].get())
        {
            (store_.*sliderItems[i].set)(static_cast<std::uint32_t>(sliders_[i]->value()));
            broker.sendAllMultiplayerData();
            return;
        }
}

// Returns true only for the cancel command; other keys, and all keys when there is no translator,
// are reported as not handled. While the chat line has focus the key clears it, so leaving takes
// another press.
bool VLGuiQBMPOptionsMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != cancelCommand)
        return false;
    VLGuiChatLine* pChat = pMessages_->chatLine();
    if (pChat->hasFocus())
        pChat->clear();
    else
        askToLeave();
    return true;
}

bool VLGuiQBMPOptionsMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

// Losing the local player ends the session through the error popup. For others a line is added to
// the chat display, but only if makePlayerLeftNotice() produces one.
void VLGuiQBMPOptionsMenu::playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag)
{
    if (player.id() == NetNetwork::instance().localPlayerId())
    {
        showError(removedText);
        return;
    }
    string notice;
    if (VLGuiMessageDisplay::makePlayerLeftNotice(player, reason, flag, &notice))
        pMessages_->addMessage(notice.view());
}

void VLGuiQBMPOptionsMenu::sessionLost()
{
    showError(sessionLostText);
}

void VLGuiQBMPOptionsMenu::hostMigrated()
{
    showError(hostGoneText);
}

void VLGuiQBMPOptionsMenu::gameStarting()
{
    finish(START);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPOptionsMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPOptionsMenu");
    return out;
}
