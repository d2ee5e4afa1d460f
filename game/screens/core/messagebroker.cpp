/*
 * Keeps the table of players of a multiplayer session and turns session events, menu choices and
 * game control into network messages. A choice usually copies a player's record, edits the copy
 * and passes it to changeLocalPlayer: the host stores and broadcasts it, another machine only
 * sends a request. After changes to the table the broker tells its base class which races each
 * player drives and notifies the store's watchers. It is the network's message handler from
 * construction to destruction, and it buffers from the start and whenever setGameRunning reports
 * that no game runs.
 */
#include "game/screens/core/messagebroker.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/impl/messagebrokerimpl.hpp"
#include "game/screens/core/impl/messagebrokersearch.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/multiplayersettings.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "base/debugprint.hpp"
#include "maths/basicrandom.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "simulation/variableholder.hpp"

#include <algorithm>
#include <ostream>

namespace
{
using Record = VLGuiMultiplayerPlayerData;
using Players = VLGuiMultiplayerDataStore::Players;
using vlGuiSearch::nPlayerRaces;
constexpr std::size_t nSlots = VLGuiMultiplayerDataStore::nSlots;

// The values 0 and 1 belong to toggleReady, which flips between them; these stages start at 2 so
// that it leaves them alone.
enum PreplayStatus : std::uint32_t
{
    IN_CHARACTER_MENU = 2,
    IN_PORTMANTEAU = 3,
    LOADING = 4,
    LOADED = 5
};

std::size_t nWizardNames()
{
    return VLPhysDataParser::instance().generalData().nWizardNames();
}

VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}
} // namespace

VLGuiMessageBroker::VLGuiMessageBroker(VLGuiMultiplayerDataStore* pDataStore)
    : pImpl_(new VLGuiMessageBrokerImpl(pDataStore))
{
    NetNetwork::instance().setMessageHandler(this);
    setBuffering(true);
}

VLGuiMessageBroker::~VLGuiMessageBroker()
{
    // Unhooked before the state is deleted, so the network cannot call into a broker whose pImpl_
    // is gone.
    NetNetwork::instance().setMessageHandler(nullptr);
    delete pImpl_;
}

// --- session events ------------------------------------------------------------------------------

void VLGuiMessageBroker::playerAdded(const NetPlayerInfo& player)
{
    // Done even without a data store, since hostId() answers in that case too.
    refreshHostId();
    VLGuiMultiplayerDataStore* pStore = pImpl_->pDataStore_;
    if (!pStore)
        return;
    NetNetwork& network = NetNetwork::instance();
    Record record(player.id());
    record.livesRemaining = pStore->lives();
    const bool host = network.isHost();
    // Only the host picks race, wizard and slot, so two machines cannot choose differently.
    // Another machine adds the record without these choices and, when the new player is itself,
    // asks for the complete data.
    if (host)
    {
        chooseRaceAndWizard(record);
        chooseSlot(record);
    }
    pStore->addPlayer(record);
    tellRacesOfPlayers();
    if (host)
    {
        // Has to follow addPlayer, because it weighs the number of held players against the open
        // slots.
        updateAllowNewPlayers();
        sendPlayerData(player.id());
        sendAllMultiplayerData();
        notifyStore();
    }
    else if (player.id() == network.localPlayerId())
        sendRequestAllMultiplayerData();
}

void VLGuiMessageBroker::playerRemoved(const NetPlayerInfo& player, std::uint32_t reason, bool wasHost)
{
    refreshHostId();
    // Told before the record is removed, so a listener can still look the leaver up in the store.
    // They hear of it even when there is no store or the player is unknown to it.
    tellListeners([&](VLGuiMultiplayerListener* pListener) { pListener->playerLeft(player, reason, wasHost); });
    VLGuiMultiplayerDataStore* pStore = pImpl_->pDataStore_;
    if (!pStore)
        return;
    const auto held = pStore->players().find(player.id());
    if (held == pStore->players().end())
        return;
    // Copied out because the record is gone after removePlayer, and made signed to suit the
    // scenario's calls. Values outside 1 to nPlayerRaces mean no playable race and skip the steps
    // below.
    const std::int32_t race = static_cast<std::int32_t>(held->second.race);
    VLLogScenarioImpl& world = scenario();
    // The checks run from the outside in: a controller is asked for only when the scenario has
    // races and this race has one, and a wizard only when that controller has one.
    if (pImpl_->gameRunning_ && world.hasRaces() && race >= 1 && race <= static_cast<std::int32_t>(nPlayerRaces) &&
        world.raceHasController(race) && world.raceController(race).hasWizard())
    {
        // Every computer kills its own copy of the wizard.
        VLLogActor* pWizard = world.raceController(race).wizard();
        // Damage equal to the hit points left, with the wizard's own race passed along.
        pWizard->takeDamage(pWizard->hitPoints(), static_cast<VLPhysRace>(race), true);
    }
    // The lives are cleared whether or not a wizard was found. With 3 left they are set to 1 and
    // then one is lost, so loseLife runs once and ends at 0.
    VLLogGameData& gameData = world.gameData();
    if (race >= 1 && race <= static_cast<std::int32_t>(nPlayerRaces) && gameData.lives(race) > 0)
    {
        // Life after life to none: the last loss is the one the game data records.
        gameData.setLives(race, 1);
        gameData.loseLife(race);
    }
    pStore->removePlayer(player.id());
    tellRacesOfPlayers();
    if (NetNetwork::instance().isHost())
        updateAllowNewPlayers();
    notifyStore();
}

void VLGuiMessageBroker::hostMigrated()
{
    // This reads the host's id afresh, which moves the computer players' races from the old host
    // to the new one.
    tellRacesOfPlayers();
    tellListeners([](VLGuiMultiplayerListener* pListener) { pListener->hostMigrated(); });
}

void VLGuiMessageBroker::sessionLost()
{
    tellListeners([](VLGuiMultiplayerListener* pListener) { pListener->sessionLost(); });
}

void VLGuiMessageBroker::sessionsChanged() {}

void VLGuiMessageBroker::networkClosed()
{
    VLGuiMultiplayerDataStore* pStore = pImpl_->pDataStore_;
    if (!pStore)
        return;
    // Taken from the front each time, since a removal invalidates the iterator to the removed
    // entry and a plain loop over the map would go on from it.
    while (!pStore->players().empty())
        pStore->removePlayer(pStore->players().begin()->first);
    pStore->clearChatHistory();
    // With the store now empty, this sets the races of all players told of earlier to none.
    tellRacesOfPlayers();
    notifyStore();
}

bool VLGuiMessageBroker::fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room)
{
    // Spare bandwidth goes to the base class only during a game; in the menus there is nothing to
    // fill it with.
    return pImpl_->gameRunning_ && VLLogMessageBroker::fillBandwidth(ppBytes, pLength, room);
}

// --- listeners and state -------------------------------------------------------------------------

void VLGuiMessageBroker::addListener(VLGuiMultiplayerListener* pListener)
{
    VLGuiMessageBrokerImpl::Listeners& listeners = pImpl_->listeners_;
    // A listener added twice is held once, so it is called once per event and a single removal is
    // enough.
    if (std::find(listeners.begin(), listeners.end(), pListener) == listeners.end())
        listeners.push_back(pListener);
}

void VLGuiMessageBroker::removeListener(VLGuiMultiplayerListener* pListener)
{
    VLGuiMessageBrokerImpl::Listeners& listeners = pImpl_->listeners_;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), pListener), listeners.end());
}

void VLGuiMessageBroker::tellListeners(const std::function<void(VLGuiMultiplayerListener*)>& call)
{
    // The copy lets a listener add or remove listeners from within its call. One removed during
    // the round may still be called in it, so it must not be destroyed before the round ends.
    const VLGuiMessageBrokerImpl::Listeners listeners = pImpl_->listeners_;
    for (VLGuiMultiplayerListener* pListener : listeners)
        call(pListener);
}

void VLGuiMessageBroker::playerWizardChanged()
{
    if (pImpl_->gameRunning_ && pImpl_->pIngame_)
        pImpl_->pIngame_->restoreOverlay();
}

void VLGuiMessageBroker::setGameRunning(bool running, VLGuiIngame* pIngame)
{
    pImpl_->gameRunning_ = running;
    // The pointer is dropped when the game stops, whatever was passed, so ingame() does not give
    // out a finished game.
    pImpl_->pIngame_ = running ? pIngame : nullptr;
    setBuffering(!running);
}

bool VLGuiMessageBroker::isGameRunning() const
{
    return pImpl_->gameRunning_;
}

VLGuiIngame* VLGuiMessageBroker::ingame() const
{
    return pImpl_->pIngame_;
}

VLGuiMultiplayerDataStore* VLGuiMessageBroker::dataStore() const
{
    return pImpl_->pDataStore_;
}

std::uint32_t VLGuiMessageBroker::hostId() const
{
    return pImpl_->hostId_;
}

void VLGuiMessageBroker::refreshHostId()
{
    // 0 stands for no known host, and tellRacesOfPlayers relies on that. It also remains when none
    // of the network's players is marked as host.
    pImpl_->hostId_ = 0;
    for (const NetPlayerInfo& player : NetNetwork::instance().players())
        if (player.isHost())
            pImpl_->hostId_ = player.id();
}

void VLGuiMessageBroker::tellRacesOfPlayers()
{
    refreshHostId();
    VLGuiMessageBrokerImpl::RacesByPlayer races;
    // Without a store the map stays empty, which withdraws all races told before.
    if (const VLGuiMultiplayerDataStore* pStore = pImpl_->pDataStore_)
        for (const auto& [id, record] : pStore->players())
        {
            // A race outside the range gives an empty mask, but the player still gets an entry.
            // Masks are joined with |= because the host may drive several races: with race 2
            // itself and a computer player on race 4, its mask holds both bits. Computer players
            // are left out while no host is known.
            const RaceMask race = record.race >= 1 && record.race <= nPlayerRaces
                                      ? raceBit(static_cast<int>(record.race))
                                      : RaceMask{0};
            // The host drives the computer players.
            if (record.isAI == 0)
                races[id] |= race;
            else if (pImpl_->hostId_ != 0)
                races[pImpl_->hostId_] |= race;
        }
    // Players told of last time but missing now are set to none, or they would keep races they no
    // longer drive.
    for (const auto& [id, told] : pImpl_->racesTold_)
        if (races.count(id) == 0)
            setRacesOfPlayer(id, 0);
    for (const auto& [id, driven] : races)
        setRacesOfPlayer(id, driven);
    // Kept for the comparison in the next call.
    pImpl_->racesTold_ = races;
}

void VLGuiMessageBroker::notifyStore()
{
    if (pImpl_->pDataStore_)
        pImpl_->pDataStore_->notifyChanged();
}

// --- sending -------------------------------------------------------------------------------------

void VLGuiMessageBroker::broadcast(const std::uint8_t* pBytes, std::size_t length)
{
    NetNetwork::instance().broadcastMessage(pBytes, static_cast<std::uint32_t>(length), 0);
}

// Sends what the store holds, so a change must be stored before this is called; an unknown id
// sends nothing. It needs a data store, as do the methods below that read one without a check.
void VLGuiMessageBroker::sendPlayerData(std::uint32_t playerId)
{
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(playerId);
    if (held == players.end())
        return;
    const VLGuiPlayerDataMessage::Bytes bytes = VLGuiPlayerDataMessage(PLAYER_DATA, held->second).bytes();
    broadcast(bytes.data(), bytes.size());
}

// With flushed set, the messages already waiting go out ahead of the header and the header itself
// goes out at once. Starting, pausing and ending the game use this, as they must neither overtake
// earlier messages nor wait behind later ones.
void VLGuiMessageBroker::broadcastHeader(std::uint32_t code, bool flushed)
{
    NetNetwork& network = NetNetwork::instance();
    if (flushed)
        network.flushMessages();
    std::uint8_t bytes[VLGuiMessageHeader::wireSize];
    VLGuiMessageHeader(code).write(bytes);
    broadcast(bytes, sizeof bytes);
    if (flushed)
        network.flushMessages();
}

void VLGuiMessageBroker::sendRequestAllMultiplayerData()
{
    broadcastHeader(REQUEST_ALL_MULTIPLAYER_DATA, false);
}

void VLGuiMessageBroker::sendAllMultiplayerData()
{
    // Each call draws a new random seed, so the one sent last is the one that counts. The seed is
    // stored as well as sent, which keeps this machine's settings equal to the message.
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    MexBasicRandom random;
    VLGuiMultiplayerSettings settings = store.settings();
    // Scales the random number to a whole number of at most 255: half the range gives 127.5, cut
    // to 127.
    settings.setValue(VLGuiMultiplayerSettings::RANDOM_SEED,
                      static_cast<std::uint32_t>(255 * random.next() / MexBasicRandom::range()));
    store.setSettings(settings);

    VLGuiAllMultiplayerDataMessage message;
    // Adding stops at the first record the message refuses, so it never holds more than it has
    // room for.
    for (const auto& [id, record] : store.players())
        if (!message.addRecord(record))
            break;
    message.setSettings(settings);
    const VLGuiAllMultiplayerDataMessage::Bytes bytes = message.bytes();
    broadcast(bytes.data(), bytes.size());
}

// Leaves this machine's own store as it is; only the host's path through applyOnHost stores a
// change directly.
void VLGuiMessageBroker::sendRequestChangePlayerData(const Record& record)
{
    const VLGuiPlayerDataMessage::Bytes bytes = VLGuiPlayerDataMessage(REQUEST_CHANGE_PLAYER_DATA, record).bytes();
    broadcast(bytes.data(), bytes.size());
}

void VLGuiMessageBroker::sendStartGame()
{
    // The session is closed before the start is announced, so nobody can join in between and miss
    // the message.
    NetNetwork::instance().allowNewPlayers(false);
    broadcastHeader(START_GAME, true);
    // Comes after the flushed header, so the clock is synchronised once the start is on its way.
    SimManager::instance().simTime().synchronise();
    tellRacesOfPlayers();
}

void VLGuiMessageBroker::sendRequestPreviousWizard(const Record& record)
{
    const VLGuiPlayerDataMessage::Bytes bytes = VLGuiPlayerDataMessage(REQUEST_PREVIOUS_WIZARD, record).bytes();
    broadcast(bytes.data(), bytes.size());
}

void VLGuiMessageBroker::sendRequestNextWizard(const Record& record)
{
    const VLGuiPlayerDataMessage::Bytes bytes = VLGuiPlayerDataMessage(REQUEST_NEXT_WIZARD, record).bytes();
    broadcast(bytes.data(), bytes.size());
}

// --- the local machine's players -----------------------------------------------------------------

void VLGuiMessageBroker::applyOnHost(const Record& record)
{
    // Stored first, because sendPlayerData reads the record back from the store by its id.
    pImpl_->pDataStore_->setPlayer(record);
    tellRacesOfPlayers();
    sendPlayerData(record.id);
    notifyStore();
}

// Despite the name, the record may be any player's: selectWizard and selectRace pass the id they
// were given, which lets the host change its computer players here too.
void VLGuiMessageBroker::changeLocalPlayer(const Record& record)
{
    if (NetNetwork::instance().isHost())
        applyOnHost(record);
    else
        sendRequestChangePlayerData(record);
}

void VLGuiMessageBroker::toggleReady()
{
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(NetNetwork::instance().localPlayerId());
    if (held == players.end())
        return;
    Record record = held->second;
    // 1 minus the status turns 0 into 1 and 1 into 0. The test keeps a later stage such as 4 from
    // being turned into a meaningless number; the record is then sent unchanged.
    if (record.preplayStatus <= 1)
        record.preplayStatus = 1 - record.preplayStatus;
    changeLocalPlayer(record);
}

void VLGuiMessageBroker::setLocalPreplayStatus(std::uint32_t status)
{
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(NetNetwork::instance().localPlayerId());
    // Marking the same stage again sends nothing, so the mark methods may be called repeatedly.
    if (held == players.end() || held->second.preplayStatus == status)
        return;
    Record record = held->second;
    record.preplayStatus = status;
    changeLocalPlayer(record);
}

void VLGuiMessageBroker::markLocalPlayerInCharacterMenu()
{
    setLocalPreplayStatus(IN_CHARACTER_MENU);
}

void VLGuiMessageBroker::markLocalPlayerInPortmanteau()
{
    setLocalPreplayStatus(IN_PORTMANTEAU);
}

void VLGuiMessageBroker::markLocalPlayerLoading()
{
    setLocalPreplayStatus(LOADING);
}

void VLGuiMessageBroker::markLocalPlayerLoaded()
{
    setLocalPreplayStatus(LOADED);
}

bool VLGuiMessageBroker::isWizardAvailable(std::size_t wizardIndex)
{
    // An index past the list is simply unavailable, which also keeps wizardName within its bounds.
    if (wizardIndex >= nWizardNames())
        return false;
    const string name = VLPhysDataParser::instance().generalData().wizardName(wizardIndex).name() + "_available";
    // A variable that does not exist counts as unavailable, as does any value other than 1.
    const SimMetaVariable* pVariable = VLGuiManager::instance().globalVariables().variable(name);
    return pVariable && pVariable->value() == 1;
}

void VLGuiMessageBroker::selectWizard(std::uint32_t playerId, bool upward)
{
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(playerId);
    if (held == players.end())
        return;
    Record record = held->second;
    // Looks for a free wizard in the given direction from the present one, passing over those
    // isWizardAvailable refuses. The index is stored in one byte, so the list of names must not
    // exceed 256.
    record.wizardMesh = static_cast<std::uint8_t>(vlGuiSearch::freeWizard(
        players, playerId, record.wizardMesh, nWizardNames(), upward, true, &isWizardAvailable));
    // Remembered for checkLocalWizardAvailable, which then goes on searching the way the player
    // was last moving.
    pImpl_->wizardDirection_ = upward;
    changeLocalPlayer(record);
}

void VLGuiMessageBroker::selectPreviousWizard(std::uint32_t playerId)
{
    selectWizard(playerId, false);
}

void VLGuiMessageBroker::selectNextWizard(std::uint32_t playerId)
{
    selectWizard(playerId, true);
}

// Needed because chooseRaceAndWizard gives out wizards without asking isWizardAvailable, so the
// local player can hold one that is not available here.
void VLGuiMessageBroker::checkLocalWizardAvailable()
{
    const std::uint32_t localId = NetNetwork::instance().localPlayerId();
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(localId);
    if (held == players.end() || isWizardAvailable(held->second.wizardMesh))
        return;
    // With no other wizard to move to, nothing is asked: the host's answer would ask again.
    const std::size_t wizard = vlGuiSearch::freeWizard(players, localId, held->second.wizardMesh, nWizardNames(),
                                                       pImpl_->wizardDirection_, true, &isWizardAvailable);
    // Getting the present index back is how the search says that it found no other.
    if (wizard == held->second.wizardMesh)
        return;
    // Repeats the same search from the same record, so it lands on the wizard just found.
    selectWizard(localId, pImpl_->wizardDirection_);
}

void VLGuiMessageBroker::selectRace(std::uint32_t playerId, bool upward)
{
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(playerId);
    if (held == players.end())
        return;
    Record record = held->second;
    // Races have no availability test as wizards do; the search depends only on the players'
    // records and the direction.
    record.race = vlGuiSearch::freeRace(players, playerId, record.race, upward, true);
    changeLocalPlayer(record);
}

void VLGuiMessageBroker::selectPreviousRace(std::uint32_t playerId)
{
    selectRace(playerId, false);
}

void VLGuiMessageBroker::selectNextRace(std::uint32_t playerId)
{
    selectRace(playerId, true);
}

// Takes the record by value, since callers pass an entry of the very store that setPlayer then
// changes. Unlike the menu choices it asks nobody: the calling machine stores the loss and
// broadcasts it, host or not.
void VLGuiMessageBroker::loseLife(Record record)
{
    // A count of 0 stays at 0 instead of passing below it.
    if (record.livesRemaining > 0)
        --record.livesRemaining;
    // The scenario keeps its own count of lives per race, so the loss is recorded there as well as
    // in the record.
    if (record.race >= 1 && record.race <= nPlayerRaces)
        scenario().gameData().loseLife(static_cast<int>(record.race));
    pImpl_->pDataStore_->setPlayer(record);
    sendPlayerData(record.id);
    notifyStore();
}

void VLGuiMessageBroker::localPlayerLostLife()
{
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    // Lives are counted only under win condition 0; under the others a death changes nothing here.
    if (store.winConditions() != 0)
        return;
    const auto held = store.players().find(NetNetwork::instance().localPlayerId());
    if (held != store.players().end())
        loseLife(held->second);
}

void VLGuiMessageBroker::raceLostLife(std::uint32_t race)
{
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    if (store.winConditions() != 0)
        return;
    const Players& players = store.players();
    // Searching by race rather than by player id also reaches the computer players, which have no
    // machine of their own to report the loss.
    const auto held =
        std::find_if(players.begin(), players.end(), [race](const auto& entry) { return entry.second.race == race; });
    if (held != players.end())
        loseLife(held->second);
}

// --- the host's choices --------------------------------------------------------------------------

void VLGuiMessageBroker::chooseRaceAndWizard(Record& record) const
{
    const Players& players = pImpl_->pDataStore_->players();
    // Takes the lowest race no other player holds: with 1 and 2 taken it gives 3. The loop stops
    // once a race is set, and 0 remains when all are held.
    record.race = 0;
    for (std::uint32_t race = 1; race <= nPlayerRaces && record.race == 0; ++race)
        if (!vlGuiSearch::raceHeldByOther(players, record.id, race))
            record.race = race;
    // Wizard 0 is the fallback when all are held, so a wizard may then be shared, whereas a race
    // is not.
    record.wizardMesh = 0;
    const std::size_t count = nWizardNames();
    for (std::size_t wizard = 0; wizard < count; ++wizard)
        if (!vlGuiSearch::wizardHeldByOther(players, record.id, wizard))
        {
            record.wizardMesh = static_cast<std::uint8_t>(wizard);
            break;
        }
}

void VLGuiMessageBroker::chooseSlot(Record& record) const
{
    const VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    for (std::uint32_t slot = 0; slot < nSlots; ++slot)
    {
        // The record's own id is left out, so its earlier slot does not count as taken by another.
        const bool named = std::any_of(store.players().begin(), store.players().end(), [&](const auto& entry) {
            return entry.first != record.id && entry.second.playerSlotDesignation == slot;
        });
        // A slot must be open as well as unclaimed: with slot 0 closed and slot 1 claimed, an open
        // slot 2 is chosen.
        if (store.slotState(slot) == VLGuiMultiplayerDataStore::SLOT_OPEN && !named)
        {
            record.playerSlotDesignation = slot;
            return;
        }
    }
    record.playerSlotDesignation = Record::noSlot;
}

void VLGuiMessageBroker::updateAllowNewPlayers()
{
    const VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    // Open slots include those already claimed, so they are compared with the number of all
    // players, computer players among them. With 4 open and 3 players one more may join; with 4
    // players none may.
    std::size_t open = 0;
    for (std::size_t slot = 0; slot < nSlots; ++slot)
        open += store.slotState(slot) == VLGuiMultiplayerDataStore::SLOT_OPEN ? 1 : 0;
    // During a game the setting stays as sendStartGame left it, even when a player leaves.
    if (!pImpl_->gameRunning_)
        NetNetwork::instance().allowNewPlayers(open > store.players().size());
}

void VLGuiMessageBroker::addAIPlayer(std::size_t slot)
{
    if (slot >= nSlots)
        return;
    // The slot is taken as given, without asking whether it is open or claimed;
    // openSlotWithAIPlayer opens it first.
    Record record;
    chooseRaceAndWizard(record);
    record.playerSlotDesignation = static_cast<std::uint32_t>(slot);
    pImpl_->pDataStore_->addAIPlayer(record);
    tellRacesOfPlayers();
    updateAllowNewPlayers();
    sendAllMultiplayerData();
    notifyStore();
}

void VLGuiMessageBroker::openSlotWithAIPlayer(std::size_t slot)
{
    if (slot >= nSlots)
        return;
    // No update or notification is needed here, since addAIPlayer does both once the player is in.
    pImpl_->pDataStore_->openSlot(slot);
    addAIPlayer(slot);
}

void VLGuiMessageBroker::openSlot(std::size_t slot)
{
    if (slot >= nSlots)
        return;
    pImpl_->pDataStore_->openSlot(slot);
    updateAllowNewPlayers();
    notifyStore();
}

void VLGuiMessageBroker::closeSlot(std::size_t slot)
{
    if (slot >= nSlots)
        return;
    pImpl_->pDataStore_->closeSlot(slot);
    updateAllowNewPlayers();
    notifyStore();
}

void VLGuiMessageBroker::removePlayer(std::uint32_t playerId)
{
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    const auto held = store.players().find(playerId);
    if (held == store.players().end())
        return;
    // A copy, because the entry in the store does not survive removePlayer.
    const Record record = held->second;
    // The slot is closed along with the removal, so no newcomer takes the place until it is opened
    // again. A record without a slot in range has none to close.
    if (record.playerSlotDesignation < nSlots)
        store.closeSlot(record.playerSlotDesignation);
    // A computer player is removed from the store directly, and the complete data is sent so that
    // the others learn of it.
    if (record.isAI != 0)
    {
        store.removePlayer(playerId);
        tellRacesOfPlayers();
        updateAllowNewPlayers();
        sendAllMultiplayerData();
        notifyStore();
        return;
    }
    // A player on the network is removed there instead; its record is dropped in playerRemoved,
    // along with its wizard and lives.
    NetNetwork::instance().destroyPlayer(playerId);
    updateAllowNewPlayers();
}

// --- game control --------------------------------------------------------------------------------

void VLGuiMessageBroker::endTimedGame()
{
    // The order matters: time stops first so the scores hold still, the scores go out next, and
    // the end is announced last, so that the results are compared with the final scores already
    // sent.
    broadcastPauseGame();
    sendAllRaceScores();
    broadcastEndTimedGame();
}

void VLGuiMessageBroker::broadcastPauseGame()
{
    // Messages from before the pause are sent while the clock still runs.
    NetNetwork::instance().flushMessages();
    SimManager::instance().simTime().pause();
    broadcastHeader(PAUSE_GAME, true);
}

void VLGuiMessageBroker::sendAllRaceScores()
{
    VLLogScenarioImpl& world = scenario();
    if (!world.hasRaces())
        return;
    // Races without a name take no part, here and in endGameByScores.
    for (std::int32_t race = 1; race <= static_cast<std::int32_t>(nPlayerRaces); ++race)
        if (world.raceHasName(race))
            sendRaceScores(world.raceScore(race));
}

void VLGuiMessageBroker::broadcastEndTimedGame()
{
    broadcastHeader(END_TIMED_GAME, true);
    // The broadcast is for the other machines, so this one works out its own result directly.
    endGameByScores();
}

void VLGuiMessageBroker::endGameByScores()
{
    VLLogScenarioImpl& world = scenario();
    if (world.hasRaces() && world.scoreSheet())
    {
        // The local race against every other named race, in race order.
        const std::int32_t local = world.localRace();
        // The outcome is this machine's own view, so machines with different local races store
        // different ones. With 50 points against 30 and 50 it is a draw; a single race with 60
        // makes it a defeat and ends the search. With no other named race it stays a victory.
        const std::int32_t own = world.raceScore(local).total();
        VLLogScoreSheet::ScenarioOutcome outcome = VLLogScoreSheet::VICTORY;
        for (std::int32_t race = 1; race <= static_cast<std::int32_t>(nPlayerRaces); ++race)
        {
            if (race == local || !world.raceHasName(race))
                continue;
            const std::int32_t other = world.raceScore(race).total();
            if (other > own)
            {
                outcome = VLLogScoreSheet::DEFEAT;
                break;
            }
            if (other == own && outcome == VLLogScoreSheet::VICTORY)
                outcome = VLLogScoreSheet::DRAW;
        }
        world.scoreSheet()->setOutcome(outcome);
    }
    // The time is set to zero even when there are no races or no score sheet to record an outcome
    // on.
    world.gameData().timeRemaining_ = 0.0;
}

std::ostream& operator<<(std::ostream& out, const VLGuiMessageBroker& broker)
{
    baseWriteDebugStart(out, "VLGuiMessageBroker", &broker);
    out << "pImpl_ ";
    baseWriteAddress(out, broker.pImpl_);
    out << std::endl << *broker.pImpl_;
    baseWriteDebugEnd(out, "VLGuiMessageBroker", &broker);
    return out;
}
