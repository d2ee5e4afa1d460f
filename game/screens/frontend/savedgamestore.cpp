/*
 * Keeps saves, retry saves and one quick save, each as a descriptor in memory, a file of its own
 * and an entry in an index file. The constructor reads the indexes and rebuilds unreadable lists
 * from the save files' headers. Saving goes through writeSave, which enters a save in the lists
 * only once its file is in place; loading goes through loadSave. Both give the retry save a copy
 * of its own, so that a save file and a running campaign do not depend on the same retry file.
 * Time points are the lists' keys and numbers name the files, so new ones are checked against
 * everything the store holds.
 */
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/savedcampaignloadsequence.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/tasks/progresstracker.hpp"
#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* saveListFile = "descrips.bin";
constexpr const char* retryListFile = "retrys.bin";
constexpr const char* quickSaveFile = "kwikdesc.bin";
constexpr std::uint32_t quickSaveNameId = 10034;
// Names the running campaign kept in memory in the warnings.
constexpr const char* keptLabel = "(the running campaign, in memory)";
// One entry per save number at most.
constexpr std::uint32_t maxListEntries = VLGuiSavedGameFiles::lastSaveNumber - VLGuiSavedGameFiles::firstSaveNumber + 1;

string quickSaveName()
{
    return GuiResourceString(quickSaveNameId).text();
}

// The bytes of the smallest descriptor, which bounds an index's count by the bytes left.
std::uint32_t smallestDescriptorBytes()
{
    // The second of two items may be the smaller (what the first one wrote is not repeated).
    static const std::uint32_t bytes = [] {
        std::ostringstream buffer;
        PerOstream out(buffer);
        out << VLGuiCampaignDescriptor();
        const std::size_t first = buffer.str().size();
        out << VLGuiCampaignDescriptor();
        const std::size_t second = buffer.str().size() - first;
        // If the first descriptor took 40 bytes and the second 24, the bound would be 24. It is
        // never below 1, so it cannot be zero.
        return static_cast<std::uint32_t>(std::max<std::size_t>(std::min(first, second), 1));
    }();
    return bytes;
}

void warn(const std::filesystem::path& file, const char* what, const char* reason)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << file.string() << ": " << what << ": " << reason << std::endl;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Stores a clone, so the caller's descriptor stays independent. An entry with the same time point
// is kept and the new one dropped; whoever wants to replace an entry has to take the old one out
// first.
void add(VLGuiSavedGameStore::Descriptors* pList, const VLGuiCampaignDescriptor& descriptor)
{
    if (pList->find(descriptor.timePoint()) == pList->end())
        pList->emplace(descriptor.timePoint(), descriptor.clone());
}

// Goes through the whole list, because its key is the time point and not the number.
bool holdsNumber(const VLGuiSavedGameStore::Descriptors& list, unsigned number)
{
    for (const auto& entry : list)
        if (entry.second->saveNumber() == number)
            return true;
    return false;
}

// The tracker of one load, current while it lives, when a reporter takes the progress.
class LoadTracking
{
public:
    explicit LoadTracking(bool battleInProgress)
    {
        // With no reporter there is no tracker and tracker() returns null, which callers have to
        // test.
        if (!hasCurrentProgressReporter())
            return;
        pTracker_ = std::make_unique<BaseProgressTracker>(savedCampaignLoadSequence(battleInProgress),
                                                          currentProgressReporter());
        BaseProgressTracker::setCurrent(pTracker_.get());
    }
    // Runs before pTracker_ is destroyed, so the tracker stops being the current one while it
    // still exists.
    ~LoadTracking()
    {
        if (pTracker_)
            BaseProgressTracker::clearCurrent();
    }
    LoadTracking(const LoadTracking&) = delete;
    LoadTracking& operator=(const LoadTracking&) = delete;

    BaseProgressTracker* tracker() const { return pTracker_.get(); }

private:
    std::unique_ptr<BaseProgressTracker> pTracker_;
};
} // namespace

// What stands before the campaign in a save file, in this order: battle flag, own, retry, spare.
// saveBytes writes it, while readCampaign, readSaveHeader and writeRetryCopy read it, so a change
// of order or content has to be made in all four.
struct VLGuiSavedGameStore::Header
{
    bool battleInProgress = false;
    VLGuiCampaignDescriptor own;
    VLGuiCampaignDescriptor retry;
    VLGuiCampaignDescriptor spare;
};

VLGuiSavedGameStore& VLGuiSavedGameStore::instance()
{
    // Made on the first call, which therefore does the file reading of the constructor.
    static VLGuiSavedGameStore store;
    return store;
}

VLGuiSavedGameStore::VLGuiSavedGameStore()
{
    // Comes first, so that the indexes a rebuild writes have a folder to go to.
    VLGuiSavedGameFiles::makeFolder();
    const std::filesystem::path quick = VLGuiSavedGameFiles::indexFile(quickSaveFile);
    // Read before the lists, because rebuildLists uses pQuickSave_ to keep the quick save's file
    // out of them. An index whose save file is gone leaves the store without a quick save.
    if (VLGuiSavedGameFiles::isFile(quick))
    {
        std::ifstream file(quick, std::ios::binary);
        PerIstream in(file);
        auto pDescriptor = std::make_unique<VLGuiCampaignDescriptor>();
        in >> *pDescriptor;
        if (in.failed())
            warn(quick, "quick save index", in.errorText());
        else if (pDescriptor->fileExists())
            pQuickSave_ = std::move(pDescriptor);
    }
    const bool savesRead = readDescriptorFile(VLGuiSavedGameFiles::indexFile(saveListFile), &saves_);
    const bool retriesRead = readDescriptorFile(VLGuiSavedGameFiles::indexFile(retryListFile), &retries_);
    // Both results are gathered first, so one pass over the folder serves whichever lists are
    // missing.
    if (!savesRead || !retriesRead)
        rebuildLists(!savesRead, !retriesRead);
}

VLGuiSavedGameStore::~VLGuiSavedGameStore() = default;

const VLGuiSavedGameStore::Descriptors& VLGuiSavedGameStore::savedGames() const
{
    return saves_;
}

const VLGuiSavedGameStore::Descriptors& VLGuiSavedGameStore::retrySaves() const
{
    return retries_;
}

bool VLGuiSavedGameStore::newSave(VLGuiCampaign& campaign, const string& name)
{
    VLGuiCampaignDescriptor descriptor;
    // setName has to come first, as writeSave takes its target from the path drawn there.
    // writeSave also sets the time point, which add needs as the key.
    if (!descriptor.setName(name, numbersTaken(&campaign)) || !writeSave(campaign, descriptor))
        return false;
    add(&saves_, descriptor);
    writeSaveList();
    return true;
}

bool VLGuiSavedGameStore::overwriteSave(VLGuiCampaign& campaign, const VLGuiTimePoint& timePoint)
{
    const auto found = saves_.find(timePoint);
    if (found == saves_.end())
        return false;
    // Works on a copy, so a failed write leaves the listed entry unchanged.
    VLGuiCampaignDescriptor descriptor = *found->second;
    if (!writeSave(campaign, descriptor))
        return false;
    // writeSave may have changed the lists: find the entry again.
    auto node = saves_.extract(timePoint);
    *node.mapped() = descriptor;
    // The save has a new time point, and a map's key can be changed only while its node is out of
    // the map. The descriptor object itself stays the same one.
    node.key() = descriptor.timePoint();
    saves_.insert(std::move(node));
    writeSaveList();
    return true;
}

bool VLGuiSavedGameStore::deleteSave(const VLGuiTimePoint& timePoint)
{
    const auto found = saves_.find(timePoint);
    if (found == saves_.end())
        return false;
    Header header;
    bool headerRead = false;
    // The header is read before the file goes, because it tells which retry copy belongs to this
    // save. An unreadable header does not stop the deletion; the retry copy then stays.
    if (found->second->fileExists())
        headerRead = readSaveHeader(VLGuiSavedGameFiles::fileOf(found->second->path()), &header, true);
    deleteSaveFile(*found->second);
    saves_.erase(found);
    writeSaveList();
    if (headerRead && header.retry.timePoint().isSet() && header.retry.fileExists())
        deleteRetry(header.retry.timePoint());
    return true;
}

bool VLGuiSavedGameStore::quickSave(VLGuiCampaign& campaign)
{
    // Only the first quick save draws a number. Later ones reuse the descriptor and so overwrite
    // the same file.
    const bool first = !pQuickSave_;
    if (first)
    {
        auto pDescriptor = std::make_unique<VLGuiCampaignDescriptor>();
        if (!pDescriptor->setName(quickSaveName(), numbersTaken(&campaign)))
            return false;
        pQuickSave_ = std::move(pDescriptor);
    }
    const bool written = writeSave(campaign, *pQuickSave_);
    // A first quick save that failed leaves none: there is no file to load.
    if (first && !written)
    {
        pQuickSave_.reset();
        return false;
    }
    // Also reached when a later quick save fails. writeSave then left the descriptor alone, so the
    // index still describes the earlier save.
    writeQuickSaveDescriptor();
    return written;
}

bool VLGuiSavedGameStore::hasQuickSave() const
{
    return pQuickSave_ != nullptr;
}

const VLGuiCampaignDescriptor* VLGuiSavedGameStore::quickSaveDescriptor() const
{
    return pQuickSave_.get();
}

std::unique_ptr<VLGuiCampaign> VLGuiSavedGameStore::loadQuickSave()
{
    if (!pQuickSave_)
        return nullptr;
    const VLGuiCampaignDescriptor descriptor = *pQuickSave_;
    return loadSave(descriptor);
}

std::unique_ptr<VLGuiCampaign> VLGuiSavedGameStore::loadSavedGame(const VLGuiTimePoint& timePoint)
{
    // The quick save is kept apart from saves_, so it has to be asked for separately.
    if (pQuickSave_ && pQuickSave_->timePoint() == timePoint)
        return loadQuickSave();
    const auto found = saves_.find(timePoint);
    if (found == saves_.end())
        return nullptr;
    const VLGuiCampaignDescriptor descriptor = *found->second;
    return loadSave(descriptor);
}

std::unique_ptr<VLGuiCampaign> VLGuiSavedGameStore::loadRetryGame(const VLGuiTimePoint& timePoint)
{
    const auto found = retries_.find(timePoint);
    if (found == retries_.end())
        return nullptr;
    // A copy, because loadSave may add to retries_ while it still uses the descriptor.
    const VLGuiCampaignDescriptor descriptor = *found->second;
    return loadSave(descriptor);
}

bool VLGuiSavedGameStore::saveRetryPoint(VLGuiCampaign& campaign)
{
    // A campaign has one retry save at a time, so the former one goes before the new one is
    // written.
    if (campaign.retryDescriptor().timePoint().isSet() && campaign.retryDescriptor().fileExists())
        deleteRetry(campaign.retryDescriptor().timePoint());
    // The player's save is parked in the spare descriptor, which writeSave puts into the header.
    // loadSave takes it from there again when the file turns out to be a retry save.
    campaign.spareDescriptor() = campaign.saveDescriptor();
    campaign.saveDescriptor() = campaign.retryDescriptor();
    // Emptied so that writeSave finds no retry save to copy, and a retry file does not bring
    // another one with it.
    campaign.retryDescriptor() = VLGuiCampaignDescriptor();
    campaign.retryDescriptor().setRetry(true);
    VLGuiCampaignDescriptor retry = campaign.saveDescriptor();
    retry.setRetry(true);
    // setName draws a new number under the old name, so the retry save gets a file of its own.
    const bool written = retry.setName(retry.name(), numbersTaken(&campaign)) && writeSave(campaign, retry);
    // After a failure the path drawn names no file: destroying the campaign deletes nothing through it.
    campaign.retryDescriptor() = retry;
    // Needed in both outcomes: after success writeSave has put the retry save's descriptor here,
    // and after failure the former retry descriptor is still here.
    campaign.saveDescriptor() = campaign.spareDescriptor();
    if (written)
    {
        add(&retries_, retry);
        writeRetryList();
    }
    return written;
}

bool VLGuiSavedGameStore::deleteRetry(const VLGuiTimePoint& timePoint)
{
    const auto found = retries_.find(timePoint);
    // When the file is already gone this returns false and the entry stays in the list.
    if (found == retries_.end() || !found->second->timePoint().isSet() || !found->second->fileExists())
        return false;
    deleteSaveFile(*found->second);
    retries_.erase(found);
    writeRetryList();
    return true;
}

// Writes the campaign to the file of the descriptor, whose path must already have been set by
// setName. The descriptor, the campaign's save descriptor and the lists change only after the file
// is written; if that fails, a retry copy made on the way is removed again. On success the
// descriptor comes back with a new time point, so a caller that has it in a list must enter it
// under the new key.
bool VLGuiSavedGameStore::writeSave(VLGuiCampaign& campaign, VLGuiCampaignDescriptor& descriptor)
{
    const std::filesystem::path target = VLGuiSavedGameFiles::fileOf(descriptor.path());
    if (target.empty())
        return false;
    // A battle that has ended leaves its results in the campaign and is not saved as in progress.
    const bool battleInProgress = campaign.hasIngame() && !campaign.ingame()->hasEnded();
    if (campaign.hasIngame() && !battleInProgress)
        campaign.applyBattleExit();

    // An overwrite: the old file's retry copy goes once the new save is in place.
    VLGuiTimePoint oldRetry;
    if (VLGuiSavedGameFiles::isFile(target))
    {
        // Read now, since the write below replaces the file and with it the only record of which
        // retry copy it had.
        Header old;
        if (readSaveHeader(target, &old, true) && old.retry.timePoint().isSet() && old.retry.fileExists() &&
            retries_.count(old.retry.timePoint()) != 0)
            oldRetry = old.retry.timePoint();
    }

    // The save's own copy of the campaign's retry save.
    VLGuiCampaignDescriptor retry = campaign.retryDescriptor();
    bool retryCopied = false;
    // A new save's number is in no list yet, so it is passed as reserved. Without that the copy
    // could draw the same number, and the two would share one file.
    if (retry.timePoint().isSet() && retry.fileExists())
        retryCopied = copyRetry(campaign.retryDescriptor(), campaign, descriptor.saveNumber(), &retry);

    // The new time point goes into a copy first, so that a failed write leaves the caller's
    // descriptor with its old one.
    VLGuiCampaignDescriptor own = descriptor;
    own.setTimePoint(freshTimePoint());
    std::string bytes;
    std::string error;
    if (!saveBytes(campaign, {battleInProgress, own, retry, campaign.spareDescriptor()}, &bytes, &error))
    {
        warn(target, "saved game", error.c_str());
        if (retryCopied)
            VLGuiSavedGameFiles::removeFile(VLGuiSavedGameFiles::fileOf(retry.path()));
        return false;
    }
    if (!VLGuiSavedGameFiles::writeFile(target, bytes, &error))
    {
        warn(target, "saved game", error.c_str());
        if (retryCopied)
            VLGuiSavedGameFiles::removeFile(VLGuiSavedGameFiles::fileOf(retry.path()));
        return false;
    }

    descriptor = own;
    // The campaign keeps its own retry descriptor; the copy is named only in the file and in
    // retries_.
    campaign.saveDescriptor() = own;
    bool retriesChanged = false;
    if (oldRetry.isSet())
    {
        const auto found = retries_.find(oldRetry);
        if (found != retries_.end() && found->second->fileExists())
        {
            deleteSaveFile(*found->second);
            retries_.erase(found);
            retriesChanged = true;
        }
    }
    if (retryCopied)
    {
        // Listed only now, so a save that failed leaves no entry for a removed file.
        add(&retries_, retry);
        retriesChanged = true;
    }
    if (retriesChanged)
        writeRetryList();
    return true;
}

bool VLGuiSavedGameStore::saveBytes(VLGuiCampaign& campaign, const Header& header, std::string* pBytes,
                                    std::string* pError)
{
    std::ostringstream bytes;
    PerOstream out(bytes);
    perWriteRaw(out, header.battleInProgress);
    out << header.own << header.retry << header.spare;
    // Written through a pointer, to match perReadOwnedPointer in readCampaign.
    out << &campaign;
    if (out.failed())
        *pError = out.errorText();
    else if (!bytes)
        *pError = "cannot gather the bytes";
    else
    {
        *pBytes = bytes.str();
        return true;
    }
    return false;
}

// Reads the header and then the campaign, and returns null after a warning if either fails. The
// header's descriptors are only handed back in pHeader; loadSave and readKept each decide what the
// campaign gets from them.
std::unique_ptr<VLGuiCampaign> VLGuiSavedGameStore::readCampaign(std::istream& source, const std::filesystem::path& file,
                                                                 Header* pHeader)
{
    Header& header = *pHeader;
    VLGuiCampaign* pCampaign = nullptr;
    PerIstream in(source, hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr);
    perReadRaw(in, header.battleInProgress);
    if (!in.failed())
    {
        // The battle flag has to be read before this, since it selects the sequence of steps. The
        // block ends the tracking before the result is judged.
        LoadTracking tracking(header.battleInProgress);
        const auto start = std::chrono::steady_clock::now();
        // Times the first step of the sequence, the reading of the three descriptors. Each read is
        // skipped once one has failed, but the step is finished either way.
        if (tracking.tracker())
            tracking.tracker()->startTask();
        in >> header.own;
        if (!in.failed())
            in >> header.retry;
        if (!in.failed())
            in >> header.spare;
        if (tracking.tracker())
            tracking.tracker()->finishTask(secondsSince(start));
        if (!in.failed())
            perReadOwnedPointer(in, pCampaign);
    }
    if (in.failed() || !pCampaign)
    {
        warn(file, "saved game", in.failed() ? in.errorText() : "holds no campaign");
        // Its descriptors are still empty: deleting it deletes no retry save.
        delete pCampaign;
        return nullptr;
    }
    return std::unique_ptr<VLGuiCampaign>(pCampaign);
}

// Puts the running campaign into memory with its descriptors unchanged: no new number or time
// point, and no copy of the retry save. readKept is the counterpart and restores all three.
bool VLGuiSavedGameStore::keep(VLGuiCampaign& campaign, std::string* pBytes) const
{
    const bool battleInProgress = campaign.hasIngame() && !campaign.ingame()->hasEnded();
    if (campaign.hasIngame() && !battleInProgress)
        campaign.applyBattleExit();
    std::string error;
    if (saveBytes(campaign,
                  {battleInProgress, campaign.saveDescriptor(), campaign.retryDescriptor(), campaign.spareDescriptor()},
                  pBytes, &error))
        return true;
    warn(keptLabel, "saved game", error.c_str());
    return false;
}

std::unique_ptr<VLGuiCampaign> VLGuiSavedGameStore::readKept(const std::string& bytes) const
{
    std::istringstream source(bytes);
    Header header;
    std::unique_ptr<VLGuiCampaign> pKept = readCampaign(source, keptLabel, &header);
    if (!pKept)
        return nullptr;
    pKept->saveDescriptor() = header.own;
    pKept->retryDescriptor() = header.retry;
    pKept->spareDescriptor() = header.spare;
    return pKept;
}

// Reads a save and gives the campaign its descriptors. A missing file gives null without a
// warning, a damaged one null with the warning from readCampaign.
std::unique_ptr<VLGuiCampaign> VLGuiSavedGameStore::loadSave(const VLGuiCampaignDescriptor& descriptor)
{
    const std::filesystem::path file = VLGuiSavedGameFiles::fileOf(descriptor.path());
    if (!VLGuiSavedGameFiles::isFile(file))
        return nullptr;
    std::ifstream source(file, std::ios::binary);
    if (!source)
        return nullptr;
    Header header;
    std::unique_ptr<VLGuiCampaign> pLoaded = readCampaign(source, file, &header);
    if (!pLoaded)
        return nullptr;
    // The own descriptor of a retry file names the retry save itself. The player's save was parked
    // in spare by saveRetryPoint, so that one becomes the campaign's save.
    pLoaded->saveDescriptor() = header.own.isRetry() ? header.spare : header.own;
    pLoaded->spareDescriptor() = header.spare;
    // Stays empty when there is no retry save or its copy fails, so the campaign does not hold on
    // to the copy belonging to the file.
    pLoaded->retryDescriptor() = VLGuiCampaignDescriptor();
    pLoaded->retryDescriptor().setRetry(true);
    // The loaded campaign's own copy of the retry save: the file's copy stays with the file.
    if (header.retry.timePoint().isSet() && header.retry.fileExists())
    {
        VLGuiCampaignDescriptor copy;
        // The loaded campaign's descriptors are already set, so numbersTaken keeps the copy off
        // their numbers. Nothing else needs reserving, and 0 is not a save number.
        if (copyRetry(header.retry, *pLoaded, 0, &copy))
        {
            pLoaded->retryDescriptor() = copy;
            add(&retries_, copy);
            writeRetryList();
        }
    }
    return pLoaded;
}

// Copies a retry save to a new file under a free number and a new time point. The copy is not
// entered in retries_: the caller does that once its own work has succeeded, or removes the file.
bool VLGuiSavedGameStore::copyRetry(const VLGuiCampaignDescriptor& source, const VLGuiCampaign& campaign,
                                    unsigned reserved, VLGuiCampaignDescriptor* pCopy)
{
    VLGuiCampaignDescriptor copy = source;
    copy.setRetry(true);
    const VLGuiCampaignDescriptor::NumberTaken taken = numbersTaken(&campaign);
    // The reserved number counts as taken on top of those that the store and the campaign hold.
    const bool named = copy.setName(source.name(), [&](unsigned number) { return number == reserved || taken(number); });
    // A failed copy is not reported: the copy's path then names no file (or is unset).
    *pCopy = copy;
    if (!named)
        return false;
    // The copy and its source may both be in retries_, so they need different time points as keys.
    copy.setTimePoint(freshTimePoint());
    if (!writeRetryCopy(VLGuiSavedGameFiles::fileOf(source.path()), copy))
        return false;
    *pCopy = copy;
    return true;
}

// Puts a new own descriptor into the copied file and takes over the rest byte for byte, so the
// campaign in it is never built.
bool VLGuiSavedGameStore::writeRetryCopy(const std::filesystem::path& source, const VLGuiCampaignDescriptor& copy) const
{
    std::ifstream file(source, std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    if (!file)
        return false;
    const std::string bytes = read.str();
    // The header's battle flag and own descriptor, each an item of its own: the rest stays as it is.
    bool battleInProgress = false;
    std::size_t rest = 0;
    {
        std::istringstream header(bytes);
        PerIstream in(header);
        perReadRaw(in, battleInProgress);
        // Read only to find where it ends; its content is dropped.
        VLGuiCampaignDescriptor own;
        if (!in.failed())
            in >> own;
        if (in.failed())
        {
            warn(source, "retry save", in.errorText());
            return false;
        }
        // If flag and descriptor take 50 bytes, the copy gets the new flag and descriptor followed
        // by the source from byte 50 on. The new descriptor may therefore differ in length.
        rest = in.bytesRead();
    }
    std::ostringstream written;
    {
        PerOstream out(written);
        perWriteRaw(out, battleInProgress);
        out << copy;
        if (out.failed())
            return false;
    }
    return VLGuiSavedGameFiles::writeFile(VLGuiSavedGameFiles::fileOf(copy.path()), written.str() + bytes.substr(rest));
}

// Finds the descriptor without reading a file. The pointer belongs to the store and holds only
// while the entry does.
const VLGuiCampaignDescriptor* VLGuiSavedGameStore::saveToLoad(const VLGuiTimePoint& timePoint, bool retry) const
{
    if (retry)
    {
        const auto found = retries_.find(timePoint);
        return found == retries_.end() ? nullptr : found->second.get();
    }
    // An unset time point asks for the quick save, whatever its time.
    if (pQuickSave_ && (!timePoint.isSet() || pQuickSave_->timePoint() == timePoint))
        return pQuickSave_.get();
    if (!timePoint.isSet())
        return nullptr;
    const auto found = saves_.find(timePoint);
    return found == saves_.end() ? nullptr : found->second.get();
}

// Reads all three descriptors, so damage in any of them gives false. The flag is written only on
// success.
bool VLGuiSavedGameStore::readsHeader(const VLGuiCampaignDescriptor& descriptor, bool* pBattleInProgress) const
{
    Header header;
    if (!readSaveHeader(VLGuiSavedGameFiles::fileOf(descriptor.path()), &header, true))
        return false;
    *pBattleInProgress = header.battleInProgress;
    return true;
}

// With whole false it stops after the own descriptor, which is all that a rebuild needs. A file
// that cannot be opened gives false silently, a damaged one with a warning; pHeader may then be
// partly filled.
bool VLGuiSavedGameStore::readSaveHeader(const std::filesystem::path& file, Header* pHeader, bool whole) const
{
    std::ifstream source(file, std::ios::binary);
    if (!source)
        return false;
    PerIstream in(source);
    perReadRaw(in, pHeader->battleInProgress);
    if (!in.failed())
        in >> pHeader->own;
    if (whole && !in.failed())
        in >> pHeader->retry;
    if (whole && !in.failed())
        in >> pHeader->spare;
    if (in.failed())
    {
        warn(file, "saved game header", in.errorText());
        return false;
    }
    return true;
}

bool VLGuiSavedGameStore::readDescriptorFile(const std::filesystem::path& file, Descriptors* pList) const
{
    if (!VLGuiSavedGameFiles::isFile(file))
        return false;
    std::ifstream source(file, std::ios::binary);
    if (!source)
        return false;
    PerIstream in(source);
    // Two limits are passed for the count: the smallest size of an entry, and one entry per
    // number, which is 99996 - 10001 + 1 = 89996.
    const std::uint32_t count =
        Persistence::instance().readCount(in, smallestDescriptorBytes(), maxListEntries, "saved-game count");
    // Gathered apart from pList, so that a file that fails halfway leaves the caller's list as it
    // was.
    Descriptors read;
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        VLGuiCampaignDescriptor descriptor;
        in >> descriptor;
        // Entries naming no file of the store's own form are dropped.
        if (!in.failed() && descriptor.fileExists())
            add(&read, descriptor);
    }
    if (in.failed())
    {
        warn(file, "saved-game index", in.errorText());
        return false;
    }
    *pList = std::move(read);
    return true;
}

// Fills the lists asked for from the save files themselves and writes their indexes, so the next
// start can read those instead. It may also find the quick save when none is known.
void VLGuiSavedGameStore::rebuildLists(bool saves, bool retries)
{
    const std::filesystem::path folder = VLGuiSavedGameFiles::folder();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The forms taking an error code do not throw; a folder that cannot be read simply ends the
    // loop.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::string name = it->path().filename().string();
        // Only this copy of the name is folded for the test below; the path keeps its letters.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.size() > 4 && name.ends_with(".cpn") && VLGuiSavedGameFiles::isFile(it->path()))
            files.push_back(it->path());
    }
    // Directory order is not fixed. Sorting makes the outcome repeatable where the first file
    // wins: for equal time points in add, and for the quick save below.
    std::sort(files.begin(), files.end());
    const string quickName = quickSaveName();
    for (const std::filesystem::path& file : files)
    {
        Header header;
        // The test is on the path stored in the header, not on the file just read, so a save whose
        // header names a file that is not there is left out.
        if (!readSaveHeader(file, &header, false) || !header.own.fileExists())
            continue;
        // The known quick save must not show up among the ordinary saves as well.
        if (pQuickSave_ && header.own.saveNumber() == pQuickSave_->saveNumber())
            continue;
        // Retry saves have no name: only a named save is the quick save.
        if (!header.own.isRetry() && !quickName.empty() && header.own.name() == quickName)
        {
            // Once a quick save is known, further files of that name are neither taken for it nor
            // listed.
            if (!pQuickSave_)
            {
                pQuickSave_ = header.own.clone();
                writeQuickSaveDescriptor();
            }
        }
        else if (header.own.isRetry() ? retries : saves)
            add(header.own.isRetry() ? &retries_ : &saves_, header.own);
    }
    if (saves)
        writeSaveList();
    if (retries)
        writeRetryList();
}

void VLGuiSavedGameStore::writeSaveList()
{
    writeList(saveListFile, saves_);
}

void VLGuiSavedGameStore::writeRetryList()
{
    writeList(retryListFile, retries_);
}

void VLGuiSavedGameStore::writeQuickSaveDescriptor()
{
    const std::filesystem::path file = VLGuiSavedGameFiles::indexFile(quickSaveFile);
    if (file.empty() || !pQuickSave_)
        return;
    std::ostringstream bytes;
    bool failed = false;
    {
        PerOstream out(bytes);
        out << *pQuickSave_;
        failed = out.failed() || !bytes;
    }
    // A failed write removes the index too, so an outdated one does not stay behind.
    if (failed || !VLGuiSavedGameFiles::writeFile(file, bytes.str()))
        VLGuiSavedGameFiles::removeFile(file);
}

void VLGuiSavedGameStore::writeList(const char* fileName, const Descriptors& list)
{
    const std::filesystem::path file = VLGuiSavedGameFiles::indexFile(fileName);
    if (file.empty())
        return;
    std::ostringstream bytes;
    bool failed = false;
    {
        PerOstream out(bytes);
        // The keys are not written: readDescriptorFile gets them back from each descriptor's time
        // point.
        perWriteCount(out, static_cast<std::uint32_t>(list.size()));
        for (const auto& entry : list)
            out << *entry.second;
        failed = out.failed() || !bytes;
    }
    // A list that cannot be written goes: the next start rebuilds it rather than read an old one.
    if (failed || !VLGuiSavedGameFiles::writeFile(file, bytes.str()))
        VLGuiSavedGameFiles::removeFile(file);
}

void VLGuiSavedGameStore::deleteSaveFile(const VLGuiCampaignDescriptor& descriptor)
{
    VLGuiSavedGameFiles::removeFile(VLGuiSavedGameFiles::fileOf(descriptor.path()));
}

// Gives a time point that no list entry and no quick save has. Two saves with equal times would
// share one key, and add would drop the second.
VLGuiTimePoint VLGuiSavedGameStore::freshTimePoint() const
{
    VLGuiTimePoint timePoint;
    timePoint.setToNow();
    while (holdsTimePoint(timePoint))
    {
        const VLGuiTimePoint::FileTime& time = timePoint.fileTime();
        // The two halves are joined before adding 1 so that the carry works: high 1 and low
        // 0xFFFFFFFF become high 2 and low 0.
        const std::uint64_t ticks = (std::uint64_t(time.high) << 32 | time.low) + 1;
        timePoint.setFileTime({static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)});
    }
    return timePoint;
}

bool VLGuiSavedGameStore::holdsTimePoint(const VLGuiTimePoint& timePoint) const
{
    return saves_.count(timePoint) != 0 || retries_.count(timePoint) != 0 ||
           (pQuickSave_ && pQuickSave_->timePoint() == timePoint);
}

// The function returned looks at the store and the campaign each time it is called, so both must
// outlive it. The campaign may be null; otherwise its three numbers count as taken even if no list
// holds them.
VLGuiCampaignDescriptor::NumberTaken VLGuiSavedGameStore::numbersTaken(const VLGuiCampaign* pCampaign) const
{
    return [this, pCampaign](unsigned number) {
        if (holdsNumber(saves_, number) || holdsNumber(retries_, number) ||
            (pQuickSave_ && pQuickSave_->saveNumber() == number))
            return true;
        return pCampaign && (pCampaign->saveDescriptor().saveNumber() == number ||
                             pCampaign->retryDescriptor().saveNumber() == number ||
                             pCampaign->spareDescriptor().saveNumber() == number);
    };
}

// Writes each descriptor in full, the lists in order of their time points.
std::ostream& operator<<(std::ostream& out, const VLGuiSavedGameStore& store)
{
    baseWriteDebugStart(out, "VLGuiSavedGameStore", &store);
    out << "saves " << store.saves_.size() << std::endl;
    for (const auto& entry : store.saves_)
        out << *entry.second;
    out << "retry saves " << store.retries_.size() << std::endl;
    for (const auto& entry : store.retries_)
        out << *entry.second;
    if (store.pQuickSave_)
        out << "quick save " << *store.pQuickSave_;
    baseWriteDebugEnd(out, "VLGuiSavedGameStore", &store);
    return out;
}
