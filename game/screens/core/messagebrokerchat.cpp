// The chat of the GUI message broker: texts to every other player or to some, and the lines of the
// store's chat history.

#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/impl/messagebrokerimpl.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"

#include "game/data/race.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"

#include <array>

namespace
{
// The system's lines go under this name.
constexpr std::uint32_t systemNameId = 10490;

// A peer chooses its text and its name: neither keeps a control character (line ends, the
// escape byte of argument markers).
string withoutControlCharacters(std::string_view text)
{
    // Bytes are compared as unsigned, so those from 128 up stay in the text where a plain signed
    // char would make them negative and drop them. The byte 0xE9 counts as 233 and is kept; 10, 27
    // and 127 go.
    string kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            kept.push_back(c);
    return kept;
}
} // namespace

bool VLGuiMessageBroker::canChat() const
{
    const NetNetwork& network = NetNetwork::instance();
    // The tests run in this order, so the player list is looked at only once the connection is up
    // and a session is open.
    return network.isConnectionInitialised() && network.isSessionOpen() && !network.players().empty();
}

bool VLGuiMessageBroker::sendChatToAll(const string& text)
{
    // A null list of ids makes sendChat broadcast instead of sending to each addressee.
    return sendChat(nullptr, CHAT_TEXT, text, true);
}

bool VLGuiMessageBroker::sendChatToPlayer(std::uint32_t playerId, const string& text)
{
    const PlayerIds playerIds{playerId};
    return sendChat(&playerIds, CHAT_TEXT, text, true);
}

bool VLGuiMessageBroker::sendChatToPlayers(const PlayerIds& playerIds, const string& text)
{
    return sendChat(&playerIds, CHAT_TEXT, text, true);
}

bool VLGuiMessageBroker::sendSystemChatToPlayer(std::uint32_t playerId, const string& text, bool show)
{
    const PlayerIds playerIds{playerId};
    return sendChat(&playerIds, SYSTEM_CHAT_TEXT, text, show);
}

void VLGuiMessageBroker::showSystemChat(const string& text)
{
    addChatLine(0, text.view());
}

bool VLGuiMessageBroker::sendChat(const PlayerIds* pPlayerIds, std::uint32_t code, const string& text,
                                  bool addLocally)
{
    if (!canChat())
        return false;
    // Zeroed, and as large as the longest message a receiver takes, so the copied text is cut to
    // what fits.
    std::array<std::uint8_t, guiMessageMaxLength> bytes{};
    VLGuiMessageHeader(code).write(bytes.data());
    // The payload counts the zero that ends the text: "hi" gives 3, and the receiver needs that
    // zero to find the end.
    const std::size_t payload =
        copyTextToMessage(bytes.data() + VLGuiMessageHeader::wireSize, guiMessageMaxPayload(), text.view());
    const std::uint32_t length = static_cast<std::uint32_t>(guiMessageLength(payload));
    NetNetwork& network = NetNetwork::instance();
    bool sent = false;
    // One success among several addressees is enough. In the loop the send stands left of ||,
    // because with sent first the remaining players would be skipped after the first success. An
    // empty list sends nothing and leaves sent false.
    if (!pPlayerIds)
        sent = network.broadcastMessage(bytes.data(), length, 0) == NetError::OK;
    else
        for (const std::uint32_t playerId : *pPlayerIds)
            sent = network.sendMessage(playerId, bytes.data(), length) == NetError::OK || sent;
    if (sent && addLocally)
    {
        // Read back from the message, without its ending zero, so the history shows the text as it
        // was cut for sending.
        const std::string_view sentText(reinterpret_cast<const char*>(bytes.data()) + VLGuiMessageHeader::wireSize,
                                        payload - 1);
        addChatLine(code == CHAT_TEXT ? network.localPlayerId() : 0, sentText);
    }
    return sent;
}

void VLGuiMessageBroker::addChatLine(std::uint32_t sender, std::string_view text)
{
    VLGuiMultiplayerDataStore& store = *pImpl_->pDataStore_;
    string name;
    // Stays 0 for system lines, for a sender without a record and for a race outside the table, so
    // the cast below gets a value under N_RACES.
    std::uint32_t colourRace = 0;
    if (sender == 0)
        name = GuiResourceString(systemNameId).text();
    else
    {
        name = withoutControlCharacters(NetNetwork::instance().playerName(sender).view());
        const auto held = store.players().find(sender);
        if (held != store.players().end() && held->second.race < N_RACES)
            colourRace = held->second.race;
    }
    // The text is filtered here, where lines typed on this computer and received ones both pass.
    store.addChatHistoryEntry(VLGuiChatHistoryEntry(name, withoutControlCharacters(text),
                                                    raceColourMarkup(static_cast<VLPhysRace>(colourRace))));
    notifyStore();
}
