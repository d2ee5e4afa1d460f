// What the GUI message broker does with a received message: each GUI message is checked for its
// length, its sender and its fields before anything of it is applied.

#include "game/screens/core/database.hpp"
#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/impl/messagebrokerimpl.hpp"
#include "game/screens/core/impl/messagebrokersearch.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/multiplayersettings.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>
#include <optional>

namespace
{
using Record = VLGuiMultiplayerPlayerData;
using Settings = VLGuiMultiplayerSettings;
using Players = VLGuiMultiplayerDataStore::Players;
constexpr std::uint32_t highestRace = 8;
constexpr std::uint32_t highestPreplayStatus = 5;

// An empty result means that the field has no accepted range. The callers differ on it:
// recordInRange then refuses the record, settingsInRange lets the field pass.
std::optional<Settings::Range> rangeOf(Settings::Field field)
{
    return Settings::acceptedRange(field, VLPhysDataParser::instance().generalData(),
                                   VLGuiDataBase::instance().multiplayerScenarioCount());
}

bool recordInRange(const Record& record)
{
    const std::optional<Settings::Range> lives = rangeOf(Settings::LIVES);
    // A last life lost leaves 0.
    return record.race <= highestRace &&
           record.wizardMesh < VLPhysDataParser::instance().generalData().nWizardNames() &&
           record.playerSlotDesignation <= Record::noSlot && record.preplayStatus <= highestPreplayStatus &&
           record.isAI <= 1 && lives && record.livesRemaining <= lives->maximum;
}

bool settingsInRange(const Settings& settings)
{
    // Fields are numbered from 0 to N_FIELDS - 1; the first value out of its range refuses the
    // whole block.
    for (int i = 0; i < Settings::N_FIELDS; ++i)
    {
        const Settings::Field field = static_cast<Settings::Field>(i);
        const std::optional<Settings::Range> range = rangeOf(field);
        if (range && !range->contains(settings.value(field)))
            return false;
    }
    return true;
}

// The exact length of a message of the code; 0 for the texts, whose length varies.
std::uint32_t lengthOf(std::uint32_t code)
{
    // The default takes the codes that are a header alone. It relies on the caller having turned
    // away codes above END_TIMED_GAME, which would otherwise get the header's length here.
    switch (code)
    {
    case PLAYER_DATA:
    case REQUEST_CHANGE_PLAYER_DATA:
    case REQUEST_PREVIOUS_WIZARD:
    case REQUEST_NEXT_WIZARD:
        return VLGuiPlayerDataMessage::wireSize;
    case ALL_MULTIPLAYER_DATA:
        return VLGuiAllMultiplayerDataMessage::wireSize;
    case CHAT_TEXT:
    case SYSTEM_CHAT_TEXT:
        return 0;
    default:
        return VLGuiMessageHeader::wireSize;
    }
}

// The race of the record loses lives in the game data until it has no more than the record.
void lowerRaceLives(const Record& record)
{
    // Race 0 passes recordInRange but has no lives to lower here.
    if (record.race < 1 || record.race > highestRace)
        return;
    VLLogGameData& gameData = VLLogScenarioImpl::instance().gameData();
    const int race = static_cast<int>(record.race);
    const std::int32_t remaining = static_cast<std::int32_t>(record.livesRemaining);
    // Lives are only lowered here, never raised, so a record that arrives twice changes nothing
    // the second time. With 3 lives held and 1 in the record, the count is set to 2 and a single
    // loseLife brings it to 1, however many lives lie between.
    if (gameData.lives(race) > remaining)
    {
        gameData.setLives(race, remaining + 1);
        gameData.loseLife(race);
    }
}
} // namespace

void VLGuiMessageBroker::messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    if (!pBytes || length == 0)
        return;
    // Passed on before the store is looked at, so logic messages are handled even without one.
    if (pBytes[0] == 0)
    {
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        return;
    }
    if (pBytes[0] != VLGuiMessageHeader::guiKind || !pImpl_->pDataStore_)
        return;
    // The code can be trusted to be readable only once the header was read; a message too short
    // for it counts as dropped.
    const std::optional<VLGuiMessageHeader> header = VLGuiMessageHeader::read(pBytes, length);
    if (!header)
    {
        countDropped();
        return;
    }
    const std::uint32_t code = header->code;
    // Unknown codes are ignored without being counted, unlike messages of a known code that fail a
    // check.
    if (code > END_TIMED_GAME)
        return;
    const std::uint32_t exactLength = lengthOf(code);
    // True at once for codes of a fixed length. A text needs at least one byte after the header
    // and a zero among those bytes; the length is tested first, so the search stays inside the
    // message. The string_view made from the text further down relies on that zero.
    const bool textEnds =
        exactLength != 0 || (length > VLGuiMessageHeader::wireSize && length <= guiMessageMaxLength &&
                             std::find(pBytes + VLGuiMessageHeader::wireSize, pBytes + length, 0) != pBytes + length);
    if ((exactLength != 0 && length != exactLength) || !textEnds)
    {
        countDropped();
        return;
    }
    // The host can change during a session, so its id is fetched again before the sender is
    // compared with it.
    refreshHostId();
    // The host id is 0 when there is none, so a sender of 0 must not count as the host.
    const bool fromHost = sender != 0 && sender == pImpl_->hostId_;
    const bool host = NetNetwork::instance().isHost();
    const std::uint8_t* pFields = pBytes + VLGuiMessageHeader::wireSize;

    switch (code)
    {
    case PLAYER_DATA:
    case REQUEST_CHANGE_PLAYER_DATA:
    case REQUEST_PREVIOUS_WIZARD:
    case REQUEST_NEXT_WIZARD:
    {
        // Requests are the host's to answer.
        if (code != PLAYER_DATA && !host)
            return;
        // These four codes carry the same record, which is checked as a whole before any of the
        // handlers sees it.
        const Record record = Record::read(pFields);
        if (!recordInRange(record))
        {
            countDropped();
            return;
        }
        if (code == PLAYER_DATA)
            receivePlayerData(sender, record, fromHost);
        else if (code == REQUEST_CHANGE_PLAYER_DATA)
            receiveRequestChangePlayerData(sender, record);
        else
            receiveRequestWizard(sender, record, code == REQUEST_NEXT_WIZARD);
        return;
    }
    // The answer goes to every other player, not to the asker alone.
    case REQUEST_ALL_MULTIPLAYER_DATA:
        if (host)
            sendAllMultiplayerData();
        return;
    case CHAT_TEXT:
    case SYSTEM_CHAT_TEXT:
    {
        const char* pText = reinterpret_cast<const char*>(pFields);
        // The view ends at the first zero; bytes behind it are ignored. A sender of 0 puts the
        // line under the system's name.
        addChatLine(code == CHAT_TEXT ? sender : 0, std::string_view(pText));
        return;
    }
    default:
        break;
    }

    // The rest come from the host alone.
    if (!fromHost)
    {
        countDropped();
        return;
    }
    switch (code)
    {
    case ALL_MULTIPLAYER_DATA:
        receiveAllMultiplayerData(pBytes, length);
        return;
    case START_GAME:
        // The host starts its own game in sendStartGame.
        if (!host)
            receiveStartGame();
        return;
    case PAUSE_GAME:
        SimManager::instance().simTime().pause();
        return;
    case END_TIMED_GAME:
        endGameByScores();
        return;
    default:
        return;
    }
}

void VLGuiMessageBroker::receivePlayerData(std::uint32_t sender, const Record& record, bool fromHost)
{
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    if (fromHost)
    {
        // The record is stored first, because the races, the listeners and the wizard check that
        // follow all read the store. A record from the host replaces the held one whole, or adds a
        // player not yet known.
        store.setPlayer(record);
        tellRacesOfPlayers();
        notifyStore();
        lowerRaceLives(record);
        if (record.id == NetNetwork::instance().localPlayerId())
            checkLocalWizardAvailable();
        return;
    }
    // A player's own record, of which only a lost life counts.
    const auto held = store.players().find(sender);
    // Unlike the host, a player can neither change another's record nor create one.
    if (record.id != sender || held == store.players().end())
    {
        countDropped();
        return;
    }
    // An equal or higher count is no error and is not counted: with 2 lives held, a record with 2
    // or 3 does nothing and one with 1 is taken.
    if (record.livesRemaining >= held->second.livesRemaining)
        return;
    // Built from the held record, so race, wizard, slot and status stay whatever the sender wrote.
    // As the race cannot change, the logic's broker needs no new telling.
    Record lowered = held->second;
    lowered.livesRemaining = record.livesRemaining;
    store.setPlayer(lowered);
    notifyStore();
    lowerRaceLives(lowered);
}

void VLGuiMessageBroker::receiveAllMultiplayerData(const std::uint8_t* pBytes, std::uint32_t length)
{
    const std::optional<VLGuiAllMultiplayerDataMessage> message = VLGuiAllMultiplayerDataMessage::read(pBytes, length);
    // Settings and records are all checked before the store is touched, so one bad record refuses
    // the message whole and no half of it is applied. An unreadable message makes inRange false at
    // once, which keeps the loop from reading it.
    bool inRange = message && settingsInRange(message->settings());
    for (std::size_t i = 0; inRange && i < message->count(); ++i)
        inRange = recordInRange(message->record(i));
    if (!inRange)
    {
        countDropped();
        return;
    }
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    // Computer players missing from the message would otherwise stay behind. Human records are not
    // cleared: those in the message are replaced, the others remain.
    store.removeAIPlayers();
    for (std::size_t i = 0; i < message->count(); ++i)
        store.setPlayer(message->record(i));
    store.setSettings(message->settings());
    tellRacesOfPlayers();
    notifyStore();
    // Comes last, since it needs the local player's new record in the store.
    checkLocalWizardAvailable();
}

bool VLGuiMessageBroker::requestedRecord(std::uint32_t sender, const Record& request, Record* pRecord) const
{
    const Players& players = pImpl_->pDataStore_->players();
    const auto held = players.find(sender);
    // On false *pRecord is left untouched, and the callers drop the request.
    if (request.id != sender || held == players.end())
        return false;
    *pRecord = request;
    // The request may choose race, wizard and preplayStatus; these three fields are put back from
    // the held record.
    pRecord->isAI = held->second.isAI;
    pRecord->livesRemaining = held->second.livesRemaining;
    pRecord->playerSlotDesignation = held->second.playerSlotDesignation;
    return true;
}

void VLGuiMessageBroker::receiveRequestChangePlayerData(std::uint32_t sender, const Record& request)
{
    Record record;
    if (!requestedRecord(sender, request, &record))
    {
        countDropped();
        return;
    }
    const Players& players = pImpl_->pDataStore_->players();
    // The search starts at the requested race and is given the sender's id, so that the race is
    // weighed against those of the other players.
    record.race = vlGuiSearch::freeRace(players, sender, request.race, true, false);
    applyOnHost(record);
}

void VLGuiMessageBroker::receiveRequestWizard(std::uint32_t sender, const Record& request, bool upward)
{
    Record record;
    if (!requestedRecord(sender, request, &record))
    {
        countDropped();
        return;
    }
    // The test for availability accepts every wizard, because which ones are available is known
    // from the asker's own global variables. The asker checks that itself when the host's record
    // reaches it, in receivePlayerData, and moves on if need be.
    record.wizardMesh = static_cast<std::uint8_t>(
        vlGuiSearch::freeWizard(pImpl_->pDataStore_->players(), sender, request.wizardMesh,
                                VLPhysDataParser::instance().generalData().nWizardNames(), upward, false,
                                [](std::size_t) { return true; }));
    applyOnHost(record);
}

void VLGuiMessageBroker::receiveStartGame()
{
    // Newcomers are shut out before the listeners hear of the start, so that none joins meanwhile.
    // The clock is synchronised only after the listeners have returned, which puts the time they
    // take before the new start of the clock.
    NetNetwork::instance().allowNewPlayers(false);
    tellListeners([](VLGuiMultiplayerListener* pListener) { pListener->gameStarting(); });
    SimManager::instance().simTime().synchronise();
    // Told again at the start, so that the logic's broker begins the battle with the races of the
    // final records.
    tellRacesOfPlayers();
}
