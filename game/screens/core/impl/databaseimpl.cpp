/*
 * Fills the scenario lists and the name index from a text file or from a persistent cache, and
 * deletes the scenarios at the end. readTextFile hands each section to its reader, and a scenario
 * block gets the data base itself while it is read. A cache goes through perRead, which parks the
 * index's pointers in indexRead_ until enterIndexRead can sort them by name; isComplete then tells
 * whether the result is usable. The containers hold raw pointers and may share a scenario, so code
 * that deletes scenarios or removes their sets has to track which ones it has handled.
 */
#include "game/screens/core/impl/databaseimpl.hpp"

#include "game/screens/core/scenariodata.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

namespace
{
constexpr std::size_t reservedScenarios = 20;
// No data base holds more scenarios; a cache that says so is damaged.
constexpr std::uint32_t maxIndexEntries = 0x100000;
} // namespace

VLGuiDataBaseImpl::VLGuiDataBaseImpl()
{
    // Room made in advance, not a limit: a twenty-first scenario just makes the list grow.
    singlePlayer_.reserve(reservedScenarios);
    skirmish_.reserve(reservedScenarios);
    multiplayer_.reserve(reservedScenarios);
}

// Leaves the lists empty and without reserved room, for perRead to fill.
VLGuiDataBaseImpl::VLGuiDataBaseImpl(PerConstructor) {}

VLGuiDataBaseImpl::~VLGuiDataBaseImpl()
{
    // A scenario may be in a list and in the index (and, in a damaged cache, in more places).
    std::unordered_set<VLGuiScenarioData*> deleted;
    // insert reports false for a pointer seen before. A scenario in multiplayer_ and in nameIndex_
    // is deleted while the list is walked and skipped when the index is.
    const auto deleteOnce = [&deleted](VLGuiScenarioData* pScenario) {
        if (pScenario && deleted.insert(pScenario).second)
            delete pScenario;
    };
    for (const Scenarios* pList : {&multiplayer_, &singlePlayer_, &skirmish_, &indexRead_})
        for (VLGuiScenarioData* pScenario : *pList)
            deleteOnce(pScenario);
    // Reaches the scenarios that no list holds, such as a named one whose block was in error.
    for (const auto& entry : nameIndex_)
        deleteOnce(entry.second);
}

void VLGuiDataBaseImpl::readTextFile(const SysPathName& path)
{
    // The archive is read without an existence test: a missing entry reads as empty.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    while (!tokeniser.finished())
    {
        // The tokeniser converts to lower case, so the keywords compared below must be written in
        // lower case. A line with another keyword is passed over, as read stays true.
        const string keyword = tokeniser.tokens()[0];
        string error;
        bool read = true;
        if (keyword == "multiplayer")
            read = readScenarioSection(tokeniser, multiplayer_, &error);
        else if (keyword == "singleplayer")
            read = readScenarioSection(tokeniser, singlePlayer_, &error);
        else if (keyword == "skirmish")
            read = readScenarioSection(tokeniser, skirmish_, &error);
        else if (keyword == "campaigns")
            read = readCampaignSection(tokeniser, &error);
        if (!read)
        {
            // Sections read before the error keep their contents, and so does the failing one up
            // to the bad entry.
            BaseUserError& errors = BaseUserError::instance();
            errors.setErrorType(BaseUserError::WARNING);
            errors.stream() << tokeniser.fileName() << "(" << tokeniser.lineNumber() << "): " << error
                            << "; the game data base is read no further" << std::endl;
            return;
        }
        // A section reader stops on its "}" line, which this steps over. The test is needed
        // because the file may have ended inside the section.
        if (!tokeniser.finished())
            tokeniser.parseNextLine();
    }
}

// Starts on the keyword line itself, which is why the section's own name and "{" are accepted as
// lines. The end of the file closes the section like a "}", while readCampaignSection treats it as
// an error.
bool VLGuiDataBaseImpl::readScenarioSection(UtlLineTokeniser& tokeniser, Scenarios& scenarios, string* pError)
{
    const string section = tokeniser.tokens()[0];
    while (!tokeniser.finished())
    {
        const string keyword = tokeniser.tokens()[0];
        if (keyword == "}")
            return true;
        if (keyword == "scenario")
        {
            // The unique_ptr owns the scenario until it is known where it goes: into the list,
            // into the index alone, or nowhere, in which case it is deleted on return.
            auto pScenario = std::make_unique<VLGuiScenarioData>();
            string reason;
            const bool valid = pScenario->read(tokeniser, *this, &reason);
            if (!valid)
            {
                *pError = (pScenario->name().empty() ? string("a scenario without a name")
                                                     : "the scenario '" + pScenario->name() + "'") +
                          " is in error: " + reason;
                // A named scenario in error stays in the index when it is the first of its name.
                const auto entry = nameIndex_.find(pScenario->name());
                // Comparing the pointers matters: when an earlier scenario has the same name, the
                // entry is that one's, and the failed scenario has to be deleted here. When the
                // entry is this scenario, deleting it would leave the index dangling.
                if (entry != nameIndex_.end() && entry->second == pScenario.get())
                    pScenario.release();
                return false;
            }
            scenarios.push_back(pScenario.release());
        }
        else if (keyword != section && keyword != "{")
        {
            *pError = "'" + keyword + "' is no line of a " + section + " section";
            return false;
        }
        if (!tokeniser.finished())
            tokeniser.parseNextLine();
    }
    return true;
}

bool VLGuiDataBaseImpl::readCampaignSection(UtlLineTokeniser& tokeniser, string* pError)
{
    UtlTokeniserParser parser;
    if (!parser.checkOpenBrace(tokeniser))
    {
        *pError = "the campaigns line is not followed by a line holding only '{'";
        return false;
    }
    while (!tokeniser.finished())
    {
        const string& first = tokeniser.tokens()[0];
        if (first == "}")
            return true;
        const SysPathName path(first);
        if (SysMetaFile::useMetaFile() || path.exists())
            campaignDefinitions_.push_back(path);
        else
        {
            // A missing definition file is reported and left out, but the section is read on. With
            // the archive in use no existence test is made and the path is taken as it stands.
            parser.errorStream() << "Campaign definition file '" << first << "' does not exist";
            parser.reportError(tokeniser);
        }
        tokeniser.parseNextLine();
    }
    *pError = "the file ends inside the campaigns section";
    return false;
}

void VLGuiDataBaseImpl::enterInNameIndex(const string& name, VLGuiScenarioData* pScenario)
{
    // emplace does not replace an entry, so the first scenario of a name keeps it.
    // readScenarioSection relies on this when it decides who owns a failed scenario.
    nameIndex_.emplace(name, pScenario);
}

bool VLGuiDataBaseImpl::isComplete() const
{
    for (const Scenarios* pList : {&multiplayer_, &singlePlayer_, &skirmish_})
        for (const VLGuiScenarioData* pScenario : *pList)
            if (!pScenario || !pScenario->hasImplementation())
                return false;
    for (const auto& entry : nameIndex_)
        if (!entry.second || !entry.second->hasImplementation())
            return false;
    // Index entries that were not entered: without an implementation, or a name given twice.
    return indexRead_.empty();
}

void VLGuiDataBaseImpl::removePreviewGroups() const
{
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    std::unordered_set<const VLGuiScenarioData*> seen;
    const auto remove = [&sets, &seen](const VLGuiScenarioData* pScenario) {
        // The order of the tests counts: the group name is asked only of a scenario that has an
        // implementation, and insert lets a scenario found in several places through once.
        if (pScenario && pScenario->hasImplementation() && seen.insert(pScenario).second &&
            !pScenario->previewGroupName().empty())
            sets.removeSet(pScenario->previewGroupName());
    };
    for (const Scenarios* pList : {&multiplayer_, &singlePlayer_, &skirmish_, &indexRead_})
        for (const VLGuiScenarioData* pScenario : *pList)
            remove(pScenario);
    for (const auto& entry : nameIndex_)
        remove(entry.second);
}

// Runs through atItemEnd, as the names are known only when the scenarios themselves have been
// read. A pointer that is entered is nulled in indexRead_, so what remains there marks the cache
// as incomplete. With scenarios named A, B and A, the first two are entered and the third stays.
void VLGuiDataBaseImpl::enterIndexRead(PerIstream&, void* pImpl)
{
    VLGuiDataBaseImpl& impl = *static_cast<VLGuiDataBaseImpl*>(pImpl);
    for (VLGuiScenarioData*& pScenario : impl.indexRead_)
    {
        // A scenario of a name entered before (in a damaged cache) stays the index's own.
        if (pScenario && pScenario->hasImplementation() && impl.nameIndex_.emplace(pScenario->name(), pScenario).second)
            pScenario = nullptr;
    }
    // What is left is owned here until the data base goes: it may be a list's scenario too.
    Scenarios left;
    // Copies only the pointers still set, so a fully entered index leaves indexRead_ empty, as
    // isComplete requires.
    for (VLGuiScenarioData* pScenario : impl.indexRead_)
        if (pScenario)
            left.push_back(pScenario);
    impl.indexRead_.swap(left);
}

void perWrite(PerOstream& out, const VLGuiDataBaseImpl& impl)
{
    out << impl.campaignDefinitions_ << impl.multiplayer_ << impl.singlePlayer_ << impl.skirmish_
        << impl.previewCounter_;
    perWriteCount(out, static_cast<std::uint32_t>(impl.nameIndex_.size()));
    // Only the pointers are written, not the keys, since enterIndexRead takes each name from its
    // scenario.
    for (const auto& entry : impl.nameIndex_)
        out << static_cast<const VLGuiScenarioData*>(entry.second);
}

void perRead(PerIstream& in, VLGuiDataBaseImpl& impl)
{
    in >> impl.campaignDefinitions_ >> impl.multiplayer_ >> impl.singlePlayer_ >> impl.skirmish_ >>
        impl.previewCounter_;
    // The count is bounded by maxIndexEntries (1,048,576) before the reserve below, so a damaged
    // number cannot ask for unlimited memory.
    const std::uint32_t count = Persistence::instance().readCount(in, 5, maxIndexEntries, "name index size");
    // The pointers stay where they are read until the item is over (a later object may set them).
    impl.indexRead_.reserve(count);
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        // The reserve above covers these pushes when indexRead_ starts empty, so the vector does
        // not reallocate and the address of each slot holds until the item ends. The slot starts
        // as null until a pointer is set.
        impl.indexRead_.push_back(nullptr);
        in >> impl.indexRead_.back();
    }
    Persistence::instance().atItemEnd(in, &VLGuiDataBaseImpl::enterIndexRead, &impl);
}

std::ostream& operator<<(std::ostream& out, const VLGuiDataBaseImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiDataBaseImpl", &impl);
    for (const SysPathName& path : impl.campaignDefinitions_)
        out << "campaign definition " << path << std::endl;
    // The printed size counts null entries too, though they are skipped in the listing.
    const auto list = [&out](const char* title, const VLGuiDataBaseImpl::Scenarios& scenarios) {
        out << title << " " << scenarios.size() << std::endl;
        for (const VLGuiScenarioData* pScenario : scenarios)
            if (pScenario)
                out << *pScenario;
    };
    list("multiplayer scenarios", impl.multiplayer_);
    list("single-player scenarios", impl.singlePlayer_);
    list("skirmish scenarios", impl.skirmish_);
    out << "preview counter " << impl.previewCounter_ << std::endl;
    // Only the names are printed: a scenario that is in the index alone shows no details here.
    for (const auto& entry : impl.nameIndex_)
        out << "name index " << entry.first << std::endl;
    baseWriteDebugEnd(out, "VLGuiDataBaseImpl", &impl);
    return out;
}
