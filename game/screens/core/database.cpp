/*
 * Loads the scenario lists and campaign definitions once and serves them by index or name. The
 * shared instance tries one binary cache first; if there is none or it is rejected, it parses the
 * text file and writes a new cache for the next start. All data lives in the implementation
 * object, which this class owns and the cache stores as a whole. Cache trouble produces warnings,
 * not a failed start.
 */
#include "game/screens/core/database.hpp"

#include "game/screens/core/impl/databaseimpl.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/ingame/scriptedguiactions.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "system/pathname.hpp"

#include "platform/system/userfolders.hpp"

#include <cassert>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

namespace
{
const char* const textFile = "data/db.dat";
const char* const shippedCache = "pdata/db.bin";
const char* const cacheName = "db.bin";

void warn(const std::string& text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << text << std::endl;
}

// The cache folder's copy, else the game root's shipped one; empty when neither exists.
std::filesystem::path cacheToRead()
{
    // The error_code overload makes a file system error count as a missing file instead of
    // throwing.
    std::error_code error;
    if (const std::filesystem::path cached = VLGuiDataBase::cacheFile();
        !cached.empty() && std::filesystem::is_regular_file(cached, error))
        return cached;
    const SysPathName shipped(shippedCache);
    return shipped.existsAsFile() ? shipped.realPath() : std::filesystem::path();
}
} // namespace

// The first call does all the reading, inside the initialisation of the static. Code run by that
// reading must therefore not call instance() itself.
VLGuiDataBase& VLGuiDataBase::instance()
{
    static VLGuiDataBase dataBase;
    return dataBase;
}

VLGuiDataBase::VLGuiDataBase() : pImpl_(nullptr)
{
    registerGuiScriptedActionClasses();
    // One cache is tried: if the cache folder's copy exists but is rejected, the text file is read
    // next, not the shipped cache. A successful read returns here, so nothing is written back.
    if (const std::filesystem::path cache = cacheToRead(); !cache.empty() && readCache(cache))
        return;
    pImpl_ = new VLGuiDataBaseImpl();
    pImpl_->readTextFile(SysPathName(textFile));
    writeCache();
}

// Reads the given text file directly, neither consulting nor writing a cache.
VLGuiDataBase::VLGuiDataBase(const SysPathName& textFile) : pImpl_(new VLGuiDataBaseImpl())
{
    registerGuiScriptedActionClasses();
    pImpl_->readTextFile(textFile);
}

// Leaves the object empty for perRead to fill. The counts and lookups dereference pImpl_
// unchecked, so they must wait until then.
VLGuiDataBase::VLGuiDataBase(PerConstructor) : pImpl_(nullptr) {}

VLGuiDataBase::~VLGuiDataBase()
{
    delete pImpl_;
}

// An empty path means that there is no cache folder; cacheToRead then turns to the shipped copy
// and writeCache does nothing.
std::filesystem::path VLGuiDataBase::cacheFile()
{
    const std::filesystem::path folder = platform::system::cacheFolder();
    return folder.empty() ? folder : folder / cacheName;
}

bool VLGuiDataBase::readCache(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // This reason stands only if opening fails; otherwise it is replaced below before the warning.
    std::string reason = "cannot open the file";
    if (file.is_open())
    {
        PerIstream in(file, hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr);
        in >> *this;
        // A stream read without error is not enough: the implementation must exist and be
        // complete, or the cache is rejected.
        if (!in.failed() && pImpl_ && pImpl_->isComplete())
            return true;
        reason = in.failed() ? in.errorText() : "it holds scenarios without their data";
        // Preview groups are removed only when the stream itself was read without error; after a
        // stream failure the implementation is just deleted.
        if (pImpl_ && !in.failed())
            pImpl_->removePreviewGroups();
    }
    // The pointer is reset so that a rejected cache leaves no dangling pointer behind; the
    // constructor then allocates a new implementation.
    delete pImpl_;
    pImpl_ = nullptr;
    warn(path.string() + ": the cache of the game data base cannot be read (" + reason + "); " + textFile +
         " is read instead");
    return false;
}

void VLGuiDataBase::writeCache() const
{
    const std::filesystem::path path = cacheFile();
    if (path.empty())
        return;
    // The error is not examined: if the folder could not be made, the write below fails and gives
    // the warning.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::string reason;
    if (!perWriteFile(
            path.string(), [this](PerOstream& out) { out << *this; }, &reason))
        warn(path.string() + ": the cache of the game data base cannot be written (" + reason + "); the next start reads " +
             textFile + " again");
}

std::size_t VLGuiDataBase::multiplayerScenarioCount() const
{
    return pImpl_->multiplayerScenarios().size();
}

std::size_t VLGuiDataBase::singlePlayerScenarioCount() const
{
    return pImpl_->singlePlayerScenarios().size();
}

std::size_t VLGuiDataBase::skirmishScenarioCount() const
{
    return pImpl_->skirmishScenarios().size();
}

// The index runs from 0 to the count less one, so 0 to 2 for three scenarios. Only the assertion
// checks it, here and in the other indexed lookups.
const VLGuiScenarioData& VLGuiDataBase::multiplayerScenario(std::size_t index) const
{
    assert(index < pImpl_->multiplayerScenarios().size());
    return *pImpl_->multiplayerScenarios()[index];
}

const VLGuiScenarioData& VLGuiDataBase::singlePlayerScenario(std::size_t index) const
{
    assert(index < pImpl_->singlePlayerScenarios().size());
    return *pImpl_->singlePlayerScenarios()[index];
}

const VLGuiScenarioData& VLGuiDataBase::skirmishScenario(std::size_t index) const
{
    assert(index < pImpl_->skirmishScenarios().size());
    return *pImpl_->skirmishScenarios()[index];
}

bool VLGuiDataBase::findSinglePlayerScenario(std::string_view name) const
{
    return pImpl_->nameIndex().count(string(name)) != 0;
}

// The name must be present, so ask findSinglePlayerScenario first when it may not be.
const VLGuiScenarioData& VLGuiDataBase::singlePlayerScenario(std::string_view name) const
{
    const auto found = pImpl_->nameIndex().find(string(name));
    assert(found != pImpl_->nameIndex().end());
    return *found->second;
}

std::size_t VLGuiDataBase::campaignDefinitionCount() const
{
    return pImpl_->campaignDefinitions().size();
}

const SysPathName& VLGuiDataBase::campaignDefinition(std::size_t index) const
{
    assert(index < pImpl_->campaignDefinitions().size());
    return pImpl_->campaignDefinitions()[index];
}

// Written as a pointer to match perReadOwnedPointer in perRead; the two must change together.
void perWrite(PerOstream& out, const VLGuiDataBase& dataBase)
{
    out << static_cast<const VLGuiDataBaseImpl*>(dataBase.pImpl_);
}

void perRead(PerIstream& in, VLGuiDataBase& dataBase)
{
    perReadOwnedPointer(in, dataBase.pImpl_);
}

// An object not yet filled by perRead has no implementation, hence the null case.
std::ostream& operator<<(std::ostream& out, const VLGuiDataBase& dataBase)
{
    baseWriteDebugStart(out, "VLGuiDataBase", &dataBase);
    out << "pImpl_ ";
    if (dataBase.pImpl_)
        out << std::endl << *dataBase.pImpl_;
    else
        out << "none" << std::endl;
    baseWriteDebugEnd(out, "VLGuiDataBase", &dataBase);
    return out;
}
