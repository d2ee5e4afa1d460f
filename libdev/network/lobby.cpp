/*
 * Reads two settings files and drives the lobby service with the results. The registration record
 * comes from one file and the working directory, while the service settings come from the other.
 * The service takes part only when a pointer to it is present, and the game start is reported only
 * once initialised_ is set. Both readers skip keys they do not know and accept a missing file.
 */
#include "network/lobby.hpp"

#include "network/impl/lobbyimpl.hpp"
#include "network/impl/networkimpl.hpp"

#include "base/progressreporter.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <sstream>
#include <unistd.h>

namespace
{
// Text is dropped when no progress reporter is current, so this can be called at any time.
void diagnostic(const string& text)
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(text.c_str(), 0);
}

// The rest of a line from its second token, joined by single blanks.
string joinedValue(const UtlLineTokeniser::Tokens& tokens)
{
    string text;
    for (std::size_t i = 1; i < tokens.size(); ++i)
    {
        if (i > 1)
            text += " ";
        text += tokens[i];
    }
    return text;
}

// A settings file of the current directory, through the archive when it is in use; empty when missing.
std::unique_ptr<std::istream> openSettings(const SysPathName& path)
{
    // The existence test applies only to loose files; with the archive in use, the opened stream's
    // state decides.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return nullptr;
    std::unique_ptr<std::istream> pIn = sysOpenDataFile(path);
    return pIn && pIn->good() ? std::move(pIn) : nullptr;
}
} // namespace

// Without the file the record keeps its defaults, apart from the directory fields filled at the
// end. The limit is written only for a valid number, so the caller must set its default
// beforehand.
NetRegistration netReadRegistration(std::uint32_t* pMaxBytesPerSecond)
{
    NetRegistration record;
    const SysPathName path("appguid.ini");
    if (const std::unique_ptr<std::istream> pIn = openSettings(path))
    {
        UtlLineTokeniser tokeniser(*pIn, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        for (; !tokeniser.finished(); tokeniser.parseNextLine())
        {
            // Reading tokens[0] without a size test relies on the tokeniser delivering at least
            // one token for each line until it is finished.
            const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
            const string& key = tokens[0];
            if (key == "application")
                record.applicationName = joinedValue(tokens);
            else if (key == "filename")
                record.fileName = joinedValue(tokens);
            else if (key == "commandline")
                record.commandLine = joinedValue(tokens);
            else if (key == "description")
                record.description = joinedValue(tokens);
            else if (key == "guid" && tokens.size() >= 2)
                netReadGuid(tokens[1], &record.guid);
            else if (key == "maxbytespersecond" && tokens.size() >= 2)
            {
                // A decimal number of 32 bits; anything else leaves the value.
                std::uint64_t value = 0;
                const std::string_view text = tokens[1];
                // Ten digits are enough for 4294967295. The sum is kept in 64 bits so that
                // 4294967296, also ten digits, is seen as too large instead of wrapping to 0.
                bool ok = !text.empty() && text.size() <= 10;
                for (const char c : text)
                {
                    // Once ok is false it stays false, so whatever a non-digit adds to value is
                    // never used.
                    ok = ok && c >= '0' && c <= '9';
                    value = value * 10 + static_cast<std::uint64_t>(c - '0');
                }
                if (ok && value <= 0xFFFFFFFFu && pMaxBytesPerSecond)
                    *pMaxBytesPerSecond = static_cast<std::uint32_t>(value);
            }
        }
    }
    // If getcwd fails, for instance because the path does not fit the buffer, both directory
    // fields are left as they were.
    char directory[512];
    if (getcwd(directory, sizeof directory))
        record.path = record.currentDirectory = directory;
    return record;
}

NetLobby::NetLobby(NetNetworkImpl* pNetwork) : pImpl_(new NetLobbyImpl(pNetwork)) {}

NetLobby::~NetLobby() { delete pImpl_; }

void NetLobby::addPlayer(const string&) {}

// Needs both the flag and a service, because setInitialised can raise the flag with no service
// present. Without a network the service is given a null application.
void NetLobby::reportGameIsStarting()
{
    if (!pImpl_->initialised_ || !pImpl_->pService_)
        return;
    // A refusal is named to no one.
    pImpl_->pService_->sendGameState(pImpl_->pNetwork_ ? pImpl_->pNetwork_->pLobbiedApplication_.get() : nullptr, 1);
}

void NetLobby::setInitialised(bool initialised) { pImpl_->initialised_ = initialised; }

bool NetLobby::isInitialised() const { return pImpl_->initialised_; }

// Gives back the reference held on the service; the object is not deleted directly.
NetLobbyImpl::~NetLobbyImpl()
{
    if (pService_)
        pService_->release();
    playerNames_.clear();
}

// Uses the values readSettings may have changed, so the settings must be read first. A negative
// result is a refusal: it is logged with the values tried, and initialised_ is not changed.
void NetLobbyImpl::initialiseService()
{
    if (!pService_)
        return;
    const std::uint32_t flags = mode_ == 2 ? 0x8000 : 0;
    if (pService_->initialize(settingsGuid_, 16, cheats_, teams_, flags) >= 0)
    {
        initialised_ = true;
        return;
    }
    std::ostringstream text;
    text << "Tried to initialise with settings: " << netGuidText(settingsGuid_) << " players : " << 16 << " cheats "
         << cheats_ << " teamsEnabled " << teams_ << " flags " << flags << "\n";
    diagnostic(string(text.str()));
}

// Answers true with or without the file. The switches can only be turned on here: "cheats on" or
// "cheats enabled" sets the flag, and another value leaves it as it was.
bool NetLobbyImpl::readSettings()
{
    const SysPathName path("LobbyScore.ini");
    const std::unique_ptr<std::istream> pIn = openSettings(path);
    if (!pIn)
        return true;
    UtlLineTokeniser tokeniser(*pIn, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& key = tokens[0];
        const bool on = tokens.size() >= 2 && (tokens[1] == "on" || tokens[1] == "enabled");
        if (key == "guid" && tokens.size() >= 2)
            netReadGuid(tokens[1], &settingsGuid_);
        else if (key == "cheats" && on)
            cheats_ = true;
        else if (key == "teams" && on)
            teams_ = true;
    }
    return true;
}
