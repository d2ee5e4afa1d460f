/*
 * Moves the multiplayer settings and the player's preferences between the registry and the
 * members. The settings go through one opened key, field by field, and a loaded value is accepted
 * only inside the range set by the game data; the preferences are read and written by single calls
 * without such a check. Loading and saving walk the same fields through forEachKeptField, so the
 * two stay in step. A separate search hands out free player ids.
 */
#include "game/screens/core/impl/multiplayerdatastoreimpl.hpp"

#include "game/screens/core/database.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "base/debugprint.hpp"
#include "system/registry.hpp"

#include <ostream>

namespace
{
const char* const settingsKey = "in game options\\multiplayer";
const char* const preferencesKey = "Multiplayer Preferences";
const char* const connectionValue = "Connection";
const char* const playerNameValue = "Player Name";
const char* const gameNameValue = "Game Name";

using Settings = VLGuiMultiplayerSettings;

// Every field that the registry keeps, in the block's order.
template <typename Visit>
void forEachKeptField(Visit visit)
{
    // A field whose registry name is null is not kept: it is neither loaded nor saved.
    for (int i = 0; i < Settings::N_FIELDS; ++i)
        if (const Settings::Field field = static_cast<Settings::Field>(i); Settings::registryName(field))
            visit(field, Settings::registryName(field));
}
} // namespace

VLGuiMultiplayerDataStoreImpl::VLGuiMultiplayerDataStoreImpl()
{
    // Room for 4 entries up front, not a limit.
    chatHistory_.reserve(4);
}

VLGuiMultiplayerDataStoreImpl::~VLGuiMultiplayerDataStoreImpl() = default;

void VLGuiMultiplayerDataStoreImpl::loadSettings()
{
    SysRegistry& registry = SysRegistry::instance();
    // The accepted ranges depend on the general data and the scenario count, so both must be ready
    // before the settings are loaded.
    const VLPhysGeneralData& generalData = VLPhysDataParser::instance().generalData();
    const std::size_t nScenarios = VLGuiDataBase::instance().multiplayerScenarioCount();
    SysRegistry::KeyHandle key = 0;
    const bool opened = registry.createKey(settingsKey, &key, SysRegistry::CURRENT_USER) == SysRegistry::SUCCESS;
    forEachKeptField([&](Settings::Field field, const char* name) {
        // The range is dereferenced unchecked, so each field with a registry name must also have
        // an accepted range.
        const Settings::Range range = *Settings::acceptedRange(field, generalData, nScenarios);
        std::uint32_t value = range.defaultValue;
        std::uint32_t stored = 0;
        std::uint32_t size = sizeof stored;
        // The order matters: without an opened key nothing is queried, and the stored number is
        // looked at only after a successful read of exactly four bytes. In every other case, or
        // when the number is out of range, the default stays, so each kept field gets a valid
        // value even when the key cannot be opened.
        if (opened && registry.queryValue(key, name, SysRegistry::INTEGER, &stored, &size) == SysRegistry::SUCCESS &&
            size == sizeof stored && range.contains(stored))
            value = stored;
        settings_.setValue(field, value);
    });
    if (opened)
        registry.closeKey(key);
}

int VLGuiMultiplayerDataStoreImpl::saveSettings() const
{
    SysRegistry& registry = SysRegistry::instance();
    SysRegistry::KeyHandle key = 0;
    // On failure there is no key to close, so the registry's code goes straight back to the
    // caller.
    if (const int result = registry.createKey(settingsKey, &key, SysRegistry::CURRENT_USER);
        result != SysRegistry::SUCCESS)
        return result;
    forEachKeptField([&](Settings::Field field, const char* name) {
        const std::uint32_t value = settings_.value(field);
        registry.setValue(key, name, SysRegistry::INTEGER, &value, sizeof value);
    });
    return registry.closeKey(key);
}

void VLGuiMultiplayerDataStoreImpl::loadPreferences()
{
    SysRegistry& registry = SysRegistry::instance();
    // The registry holds an unsigned number; the cast undoes the one in savePreferences, so -1 is
    // saved as 4294967295 and read back as -1.
    connectionType_ =
        static_cast<std::int32_t>(registry.queryIntegerValue(preferencesKey, connectionValue, SysRegistry::CURRENT_USER));
    playerName_ = registry.queryStringValue(preferencesKey, playerNameValue, SysRegistry::CURRENT_USER);
    gameName_ = registry.queryStringValue(preferencesKey, gameNameValue, SysRegistry::CURRENT_USER);
}

void VLGuiMultiplayerDataStoreImpl::savePreferences() const
{
    SysRegistry& registry = SysRegistry::instance();
    registry.setIntegerValue(preferencesKey, connectionValue, static_cast<std::uint32_t>(connectionType_),
                             SysRegistry::CURRENT_USER);
    registry.setStringValue(preferencesKey, playerNameValue, playerName_.view(), SysRegistry::CURRENT_USER);
    registry.setStringValue(preferencesKey, gameNameValue, gameName_.view(), SysRegistry::CURRENT_USER);
}

// The lowest unused id from 1 up: with players 1, 2 and 4 it gives 3, and with none it gives 1.
// Nothing is reserved, so a second call before the player is added returns the same id.
std::uint32_t VLGuiMultiplayerDataStoreImpl::nextFreePlayerId() const
{
    std::uint32_t id = 1;
    while (players_.count(id) != 0)
        ++id;
    return id;
}

std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerDataStoreImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiMultiplayerDataStoreImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiMultiplayerDataStoreImpl", &impl);
    return out;
}
