/*
 * Fills a scenario's data from its block of text and carries it to and from the cache. Reading
 * walks the tokeniser line by line, puts the values into the implementation object, and names,
 * defines and loads the preview texture set only when no error was found. Coming back from the
 * cache, the fields are streamed in and a callback at the item's end makes the same set. The
 * accessors answer straight from the implementation, which an object made for persistence lacks
 * until it has been read.
 */
#include "game/screens/core/scenariodata.hpp"

#include "game/screens/core/impl/databaseimpl.hpp"
#include "game/screens/core/impl/scenariodataimpl.hpp"

#include "game/data/stringidtable.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "utility/textutilities.hpp"

#include <cassert>
#include <ostream>
#include <string>

namespace
{
constexpr std::size_t difficultyCount = 4;

// An empty path is an unset one.
SysPathName pathOf(const string& text)
{
    return text.empty() ? SysPathName() : SysPathName(text);
}

// Four equal entries, so that a lookup by difficulty needs no special case for a shared path. A
// repeated line adds four more behind them, and indices 0 to 3 keep giving the first line's paths.
void appendForEveryDifficulty(ctl_vector<SysPathName>& files, const string& path)
{
    for (std::size_t i = 0; i < difficultyCount; ++i)
        files.push_back(pathOf(path));
}

// The block of named difficulties after a "scn_file" or "conditions" line without a value; the
// tokeniser is left on its "}" line.
void readDifficultyBlock(UtlLineTokeniser& tokeniser, ctl_vector<SysPathName>& files)
{
    string paths[difficultyCount];
    // The parser fills the slots by name, so the lines may come in any order; the empty default
    // leaves a missing difficulty as an unset path that still holds its place in the list.
    UtilityParser parser(tokeniser, false);
    parser.addString("apprentice", &paths[0], "");
    parser.addString("initiate", &paths[1], "");
    parser.addString("adept", &paths[2], "");
    parser.addString("wizard", &paths[3], "");
    parser.parse();
    for (const string& path : paths)
        files.push_back(pathOf(path));
}

// The lookup happens while the text is read; the cache then stores the number, not the name.
std::uint32_t stringIdOf(const string& name)
{
    return static_cast<std::uint32_t>(VLPhysStringIdTable::instance().id(name.view()));
}

const SysPathName& noPath()
{
    // Static, because the accessors hand out references that must outlive the call.
    static const SysPathName path;
    return path;
}

// The texture set named by the preview group name (when there is one), of the planet's "Preview"
// folder when it exists, defined and loaded with no progress reporter current meanwhile.
void createPreviewGroupOf(const VLGuiScenarioDataImpl& impl)
{
    // A scenario gets its group name only after passing its checks, so one cached in error has
    // none and is skipped here.
    if (impl.previewGroupName.empty())
        return;
    ctl_vector<string> locations;
    // Without a planet file or its folder the list stays empty, and the set is defined all the
    // same.
    if (impl.planetFile.isSet())
    {
        SysPathName preview = impl.planetFile.directory();
        preview.combine(SysPathName("Preview"));
        if (preview.existsAsDirectory())
            locations.push_back(preview.pathname());
    }
    // The loading bar of the step that makes the data base does not show the sets' loading.
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    // The pointer is saved first, since clearing loses it; it is put back below only if there was
    // one.
    clearCurrentProgressReporter();
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    sets.defineSet(impl.previewGroupName, locations);
    sets.loadSet(impl.previewGroupName);
    if (pReporter)
        setCurrentProgressReporter(pReporter);
}

// Once the item holding a scenario read back is over: its preview set, when it read whole.
void createPreviewGroupAfterReading(PerIstream& in, void* pImpl)
{
    // After a failed read the planet path and group name may be incomplete, so no set is made from
    // them. The cast relies on the callback being registered with an implementation object's
    // address.
    if (!in.failed())
        createPreviewGroupOf(*static_cast<const VLGuiScenarioDataImpl*>(pImpl));
}
} // namespace

VLGuiScenarioData::VLGuiScenarioData() : pImpl_(new VLGuiScenarioDataImpl()) {}

// Starts without an implementation, as reading supplies an owned one; deleting the null pointer is
// harmless if that never happens.
VLGuiScenarioData::VLGuiScenarioData(PerConstructor) : pImpl_(nullptr) {}

VLGuiScenarioData::~VLGuiScenarioData()
{
    delete pImpl_;
}

// Errors do not stop the walk: the rest of the block is still consumed, so that the tokeniser ends
// on the closing line for the caller. The text behind pError is written in either case, empty on
// success, so the pointer must not be null.
bool VLGuiScenarioData::read(UtlLineTokeniser& tokeniser, VLGuiDataBaseImpl& dataBase, string* pError)
{
    VLGuiScenarioDataImpl& impl = *pImpl_;
    // A reference, not a copy: after each parseNextLine it shows the new line's tokens.
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    const bool named = tokens.size() >= 2;
    // Cut before a zero byte, as a string read back from the cache is: the text's index and the
    // cache's then hold the same names.
    if (named)
        impl.name = string(tokens[1].view().substr(0, tokens[1].view().find('\0')));

    std::string error;
    // Keeps the first reason only, with the line current at that moment; for the checks after the
    // loop that is the closing line or the end of the file.
    const auto inError = [&error, &tokeniser](const std::string& reason) {
        if (error.empty())
            error = reason + " (line " + std::to_string(tokeniser.lineNumber()) + ")";
    };
    bool closed = false;
    tokeniser.parseNextLine();
    while (!tokeniser.finished())
    {
        // Copied, because a difficulty block moves the tokeniser on and the token would change
        // with it.
        const string keyword = tokens[0];
        if (keyword == "}")
        {
            closed = true;
            break;
        }
        const bool hasValue = tokens.size() >= 2;
        // Tested before the check for a value, since a lone "{" is legal. The two file keywords
        // come before it for the same reason: without a value they open a block.
        if (keyword == "scenario" || keyword == "{" || keyword == "cd_tracks")
        {
        }
        else if (keyword == "scn_file" || keyword == "conditions")
        {
            ctl_vector<SysPathName>& files = keyword == "scn_file" ? impl.scnFiles : impl.conditionsFiles;
            if (tokens.size() == 1)
                readDifficultyBlock(tokeniser, files);
            else if (tokens.size() == 2)
                appendForEveryDifficulty(files, tokens[1]);
        }
        else if (!hasValue)
            inError("'" + std::string(keyword.view()) + "' without its value");
        else if (keyword == "planet")
            impl.planetFile = SysPathName(tokens[1]);
        else if (keyword == "environment")
            impl.environmentFile = SysPathName(tokens[1]);
        else if (keyword == "preview_textures_vram_share")
            impl.previewGroupVramFraction = utlLeadingDecimal(tokens[1].view()) / 100.0;
        else if (keyword == "button_preview_texture")
            impl.buttonPreviewTexture = tokens[1];
        else if (keyword == "display_string")
            impl.displayStringId = stringIdOf(tokens[1]);
        else if (keyword == "description_string")
            impl.descriptionStringId = stringIdOf(tokens[1]);
        else
            inError("unknown keyword '" + std::string(keyword.view()) + "'");
        // After a difficulty block this steps past the inner "}", which would otherwise be taken
        // for the scenario's own. The block may also have run to the end of the file, hence the
        // test.
        if (!tokeniser.finished())
            tokeniser.parseNextLine();
    }
    if (!closed)
        inError("the file ends before the scenario's '}'");
    // The share is already a fraction here: 25 was stored as 0.25 and passes, 150 as 1.5 and
    // fails. Writing it as a negated range also rejects a value that is not a number.
    if (error.empty() && !(impl.previewGroupVramFraction > 0.0 && impl.previewGroupVramFraction <= 1.0))
        inError("preview_textures_vram_share is not above 0 and at most 100");
    if (error.empty() && !SysMetaFile::useMetaFile() && (!impl.planetFile.isSet() || !impl.planetFile.exists()))
        inError("the planet file '" + std::string(impl.planetFile.pathname().view()) + "' does not exist");

    // The number is taken after all the checks, so a scenario in error uses none up. With number 3
    // the set is "Scenario_Preview_3".
    if (error.empty())
    {
        impl.previewGroupName = "Scenario_Preview_" + std::to_string(dataBase.takePreviewNumber());
        createPreviewGroupOf(impl);
    }
    if (named)
        dataBase.enterInNameIndex(impl.name, this);
    // Keeps the indices 0 to 3 valid for a scenario that names no conditions.
    if (impl.conditionsFiles.empty())
        appendForEveryDifficulty(impl.conditionsFiles, string());
    *pError = error;
    return error.empty();
}

const string& VLGuiScenarioData::name() const
{
    return pImpl_->name;
}

const SysPathName& VLGuiScenarioData::planetFile() const
{
    return pImpl_->planetFile;
}

const SysPathName& VLGuiScenarioData::environmentFile() const
{
    return pImpl_->environmentFile;
}

const SysPathName& VLGuiScenarioData::scnFile(std::size_t difficulty) const
{
    // Stops a debug build on a bad index; where asserts are compiled out, the line below returns
    // the shared empty path instead of reading past the vector.
    assert(difficulty < pImpl_->scnFiles.size());
    return difficulty < pImpl_->scnFiles.size() ? pImpl_->scnFiles[difficulty] : noPath();
}

const SysPathName& VLGuiScenarioData::conditionsFile(std::size_t difficulty) const
{
    assert(difficulty < pImpl_->conditionsFiles.size());
    return difficulty < pImpl_->conditionsFiles.size() ? pImpl_->conditionsFiles[difficulty] : noPath();
}

std::size_t VLGuiScenarioData::scnFileCount() const
{
    return pImpl_->scnFiles.size();
}

std::size_t VLGuiScenarioData::conditionsFileCount() const
{
    return pImpl_->conditionsFiles.size();
}

const string& VLGuiScenarioData::previewGroupName() const
{
    return pImpl_->previewGroupName;
}

const string& VLGuiScenarioData::buttonPreviewTexture() const
{
    return pImpl_->buttonPreviewTexture;
}

double VLGuiScenarioData::previewTexturesVramShare() const
{
    return pImpl_->previewGroupVramFraction;
}

std::uint32_t VLGuiScenarioData::displayStringId() const
{
    return pImpl_->displayStringId;
}

std::uint32_t VLGuiScenarioData::descriptionStringId() const
{
    return pImpl_->descriptionStringId;
}

void perWrite(PerOstream& out, const VLGuiScenarioData& scenario)
{
    out << scenario.pImpl_;
}

void perRead(PerIstream& in, VLGuiScenarioData& scenario)
{
    perReadOwnedPointer(in, scenario.pImpl_);
}

// The order of the fields is the saved format: the reading function below must take them in the
// same order, so a new field goes into both at the same place.
void perWrite(PerOstream& out, const VLGuiScenarioDataImpl& impl)
{
    out << impl.name << impl.planetFile << impl.environmentFile << impl.scnFiles << impl.conditionsFiles
        << impl.displayStringId << impl.descriptionStringId << impl.buttonPreviewTexture << impl.previewGroupName
        << impl.previewGroupVramFraction;
}

void perRead(PerIstream& in, VLGuiScenarioDataImpl& impl)
{
    in >> impl.name >> impl.planetFile >> impl.environmentFile >> impl.scnFiles >> impl.conditionsFiles >>
        impl.displayStringId >> impl.descriptionStringId >> impl.buttonPreviewTexture >> impl.previewGroupName >>
        impl.previewGroupVramFraction;
    // The callback keeps this object's address until the item ends, so the implementation must not
    // be moved or deleted before then.
    Persistence::instance().atItemEnd(in, &createPreviewGroupAfterReading, &impl);
}

std::ostream& operator<<(std::ostream& out, const VLGuiScenarioDataImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiScenarioDataImpl", &impl);
    out << "name " << impl.name << std::endl;
    out << "planet file " << impl.planetFile << std::endl;
    out << "environment file " << impl.environmentFile << std::endl;
    for (const SysPathName& path : impl.scnFiles)
        out << "scn file " << path << std::endl;
    for (const SysPathName& path : impl.conditionsFiles)
        out << "conditions file " << path << std::endl;
    out << "display string id " << impl.displayStringId << std::endl;
    out << "description string id " << impl.descriptionStringId << std::endl;
    out << "button preview texture " << impl.buttonPreviewTexture << std::endl;
    out << "preview group " << impl.previewGroupName << " share " << impl.previewGroupVramFraction << std::endl;
    baseWriteDebugEnd(out, "VLGuiScenarioDataImpl", &impl);
    return out;
}

std::ostream& operator<<(std::ostream& out, const VLGuiScenarioData& scenario)
{
    baseWriteDebugStart(out, "VLGuiScenarioData", &scenario);
    out << "pImpl_ ";
    // Null in an object made for persistence that has not been read, so printing one is allowed.
    if (scenario.pImpl_)
        out << std::endl << *scenario.pImpl_;
    else
        out << "none" << std::endl;
    baseWriteDebugEnd(out, "VLGuiScenarioData", &scenario);
    return out;
}
