/*
 * Loads a network battle inside its constructor, then holds the local player until the store shows
 * each human player as loaded. load reports its progress to an indicator installed as the current
 * reporter; the session popup, the slots and the chat are made only after it returns. The end of
 * the wait is found on two paths, the store's notification and the polling of isFinished, and both
 * run through checkAllLoaded. finish keeps the first exit code it is given. The destructor takes
 * the parts down in an order that leaves no callback or listener pointing at a deleted one.
 */
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/frontend/loadingscreen.hpp"
#include "game/screens/frontend/loadingscreenplayerslot.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/progresshoop.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "base/progressreporter.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "network/network.hpp"

namespace
{
constexpr std::uint32_t loadedStatus = 5;
constexpr std::int32_t cancelCommand = 1;

std::size_t humanCount(const VLGuiMultiplayerDataStore& store)
{
    std::size_t count = 0;
    for (const auto& [id, record] : store.players())
        if (record.isAI == 0)
            ++count;
    return count;
}
} // namespace

VLGuiQBMPGameLoadingScreen::VLGuiQBMPGameLoadingScreen(VLGuiMultiplayerDataStore& store, const DevTime* pClock)
    : pStore_(&store)
{
    // Computer players do not count: three humans and two computer players give 3 % 2 == 1, the
    // odd dialog.
    dialogName_ = humanCount(store) % 2 == 1 ? "Quick_Battle_Multiplayer_Game_Loading_Screen_Odd"
                                             : "Quick_Battle_Multiplayer_Game_Loading_Screen_Even";
    pDialog_ = &VLGuiDialogDataRepository::instance().dialogData(dialogName_.view());
    // Held as a plain pointer and used until the destructor resets the scaffold.
    pCommandGroup_ = new VLGuiKeyListenerCommandGroup();
    pCommandGroup_->addListener(this);
    VLGuiLoadingScreenParts parts = vlGuiBuildLoadingScreen(dialogName_.view(), pCommandGroup_);
    pScaffold_ = std::move(parts.pScaffold);
    pLoadingText_ = parts.pLoadingText;
    // The indicator takes the hoop; it reports without polling the window's messages.
    if (hasCurrentProgressReporter())
        pPreviousReporter_ = &currentProgressReporter();
    pIndicator_ = std::make_unique<VLGuiLoadingProgressIndicator>(parts.pHoop.release(), true);
    // Installed before load, so that progress reported through the current reporter reaches this
    // indicator. The reporter saved above is put back by the destructor.
    setCurrentProgressReporter(pIndicator_.get());

    NetNetwork& network = NetNetwork::instance();
    VLGuiMessageBroker& broker = store.messageBroker();
    // load holds up the constructor and no frame runs meanwhile, so the messages are dispatched by
    // hand once before it and once after it.
    broker.markLocalPlayerLoading();
    network.processMessages();
    load();
    broker.markLocalPlayerLoaded();
    network.processMessages();

    // The chat is made later, and not at all if nobody has to be waited for, hence the null test
    // in the callback.
    pSession_ = std::make_unique<VLGuiSessionPopup>(
        broker, [this] { finish(ABANDONED); },
        [this](const NetPlayerInfo& player, std::uint32_t reason, bool flag) {
            if (pChat_)
                pChat_->playerLeft(player, reason, flag);
        },
        pClock);
    // The last player to load skips the waiting part. waited_ and listening_ stay false, so
    // refreshSlots does not touch the empty slots and the destructor removes no store listener.
    if (allHumansLoaded())
    {
        finish(ALL_LOADED);
        return;
    }
    // Once waited_ is set, refreshSlots uses all the slots without a null test, so they must all
    // be made before checkAllLoaded runs below.
    waited_ = true;
    for (std::size_t i = 0; i < nSlots; ++i)
        slots_[i] = std::make_unique<VLGuiLoadingScreenPlayerSlot>(*pDialog_, *pScaffold_, int(i));
    pChat_ = std::make_unique<VLGuiSessionChat>(*pDialog_, *pScaffold_, *pCommandGroup_, *pStore_);
    pLoadingText_->setText("");
    // Gives the slots their first contents, as the store is listened to only from the next line
    // on.
    checkAllLoaded();
    pStore_->addListener(this);
    listening_ = true;
}

VLGuiQBMPGameLoadingScreen::~VLGuiQBMPGameLoadingScreen()
{
    // The popup's callbacks use this screen and its chat, so it goes before both.
    pSession_.reset();
    if (listening_)
        pStore_->removeListener(this);
    pChat_.reset();
    pIndicator_.reset();
    if (pPreviousReporter_)
        setCurrentProgressReporter(pPreviousReporter_);
    else
        clearCurrentProgressReporter();
    // The slots were built on the scaffold and go before it. If there was no wait they are null
    // and the reset does nothing.
    for (auto& pSlot : slots_)
        pSlot.reset();
    // Done while the scaffold still stands, since the command group is not touched after it is
    // gone.
    pCommandGroup_->removeListener(this);
    pScaffold_.reset();
}

void VLGuiQBMPGameLoadingScreen::load()
{
    VLGuiLoadingProgressIndicator& progress = *pIndicator_;
    // The limits split the bar between the stages: game data up to 0.05, race entries up to 0.1,
    // building the battle the rest. The push here is matched by popLimits at the end.
    progress.pushLimits(0.0f, 1.0f);
    progress.report(0.0f, 1.0f);

    progress.changeLimits(0.0f, 0.05f);
    VLLogGameData gameData;
    pStore_->fillGameData(&gameData);
    progress.report(0.05f, 0.05f);

    progress.changeLimits(0.05f, 0.1f);
    NetNetwork& network = NetNetwork::instance();
    const bool host = network.isHost();
    const std::uint32_t localId = network.localPlayerId();
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    ctl_pvector<VLLogRaceData> races;
    for (const auto& [id, record] : pStore_->players())
    {
        const bool human = record.isAI == 0;
        VLLogRaceType type = VLLogRaceType::PC_REMOTE;
        if (!human)
            type = host ? VLLogRaceType::AI : VLLogRaceType::AI_REMOTE;
        else if (id == localId)
            type = VLLogRaceType::PC;
        // So a computer player's class is set on the host alone, and the class of another human is
        // not set here at all.
        const bool withClass = type == VLLogRaceType::AI || type == VLLogRaceType::PC;
        // The mesh number comes from the player's record and is used as an index. With 10 wizard
        // names, number 10 is skipped and the race keeps what fillGameData gave it.
        if (withClass && record.wizardMesh < general.nWizardNames())
            gameData.setRaceWizardClass(int(record.race), general.wizardName(record.wizardMesh).name());
        races.push_back(new VLLogRaceData(type, record.race, raceShortName(static_cast<VLPhysRace>(record.race))));
    }
    // The scenario takes the entries over.
    VLLogScenario::instance().setRaceNames(races);
    progress.report(0.1f, 0.1f);

    progress.changeLimits(0.1f, 1.0f);
    // The battle is built from gameData, so the wizard classes must already be set in it.
    pIngame_ = std::make_unique<VLGuiIngame>(gameData, *pStore_, false);
    addDefaultVictoryRule();
    progress.popLimits();
}

bool VLGuiQBMPGameLoadingScreen::isFinished()
{
    // Polling makes the result independent of a notification from the store.
    checkAllLoaded();
    return finished_;
}

void VLGuiQBMPGameLoadingScreen::finish(int exitCode)
{
    // The first result wins: if the popup has ended the screen with ABANDONED, players who load
    // afterwards cannot turn it into ALL_LOADED.
    if (finished_)
        return;
    finished_ = true;
    exitCode_ = exitCode;
}

std::unique_ptr<VLGuiIngame> VLGuiQBMPGameLoadingScreen::releaseIngame()
{
    // The move leaves pIngame_ null, so the screen deletes the battle only if nobody took it.
    return std::move(pIngame_);
}

void VLGuiQBMPGameLoadingScreen::checkAllLoaded()
{
    if (finished_)
        return;
    // Refreshed before the test, so the slots also show the status that ends the wait.
    refreshSlots();
    if (allHumansLoaded())
        finish(ALL_LOADED);
}

bool VLGuiQBMPGameLoadingScreen::allHumansLoaded() const
{
    // Computer players are passed over, and a store without human records counts as loaded.
    for (const auto& [id, record] : pStore_->players())
        if (record.isAI == 0 && record.preplayStatus != loadedStatus)
            return false;
    return true;
}

void VLGuiQBMPGameLoadingScreen::refreshSlots()
{
    if (!waited_)
        return;
    // next counts the slots filled so far. Three humans fill slots 0 to 2, and 3 to 7 are cleared;
    // when the first of them leaves, the others move up one. Humans beyond nSlots get no slot but
    // still hold up the loading.
    std::size_t next = 0;
    for (const auto& [id, record] : pStore_->players())
        if (record.isAI == 0 && next < nSlots)
            slots_[next++]->show(record);
    for (; next < nSlots; ++next)
        slots_[next]->clear();
}

void VLGuiQBMPGameLoadingScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pStore_)
        checkAllLoaded();
}

bool VLGuiQBMPGameLoadingScreen::processKeyEvent(const DevKeyEvent& event, bool&)
{
    // The flag, not the pointer, records the lookup, so a missing translator is not asked for
    // again at each key.
    if (!shortcutsTaken_)
    {
        pShortcuts_ = GuiTranslatorManager::instance().translator("MenuShortcuts");
        shortcutsTaken_ = true;
    }
    std::int32_t command = 0;
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != cancelCommand)
        return false;
    if (pChat_)
        pChat_->clearFocusedLine();
    // The key counts as handled even when there is no chat to clear.
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameLoadingScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPGameLoadingScreen");
    return out;
}
