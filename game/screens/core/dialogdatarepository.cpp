/*
 * Reads dialog files into two tables keyed by lower-cased name, one for dialogs and one for
 * prototype items, and answers lookups from them. load runs the top-level loop and hands the
 * tokeniser, still on the keyword's line, to addDialog or addPrototypeItem, where the new object
 * reads its own block. An object enters its table only after its parse succeeded, so one that was
 * cut off is not found by name. The public class forwards to the implementation object, and
 * dialogData puts a shared empty dialog in place of a missing one.
 */
#include "game/screens/core/dialogdatarepository.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/impl/dialogdatarepositoryimpl.hpp"
#include "game/screens/core/impl/dialogitemdataimpl.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

namespace
{
const VLGuiDialogData& emptyDialog()
{
    // Made on the first call and kept until the process ends, so the reference can be handed out
    // for any number of missing names. It belongs to no repository and has no name.
    static const VLGuiDialogData dialog(nullptr, "");
    return dialog;
}

// A line that defines nothing: its block, when it has one, is read past.
void skipItemBlock(UtlLineTokeniser& tokeniser)
{
    // A throwaway item reads by the same rules as a real one, so the tokeniser ends in the same
    // place: on the "}" line, or ready to give out again a line that was not "{".
    VLGuiDialogItemData ignored;
    ignored.parse(tokeniser);
}
} // namespace

string vlGuiDialogKey(std::string_view name)
{
    // Insertions and lookups both go through this key, so "Options" and "options" meet in one
    // entry.
    string key(name);
    utlToLower(key);
    return key;
}

VLGuiDialogDataRepositoryImpl::VLGuiDialogDataRepositoryImpl() = default;

VLGuiDialogDataRepositoryImpl::~VLGuiDialogDataRepositoryImpl() = default;

bool VLGuiDialogDataRepositoryImpl::addDialog(UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    // Without a name, or with a known one, the following lines are read as top-level lines.
    if (tokens.size() < 2 || hasDialog(tokens[1].view()))
        return false;
    // Copied out of the tokens now, because parse moves the tokeniser on to other lines.
    const string name = vlGuiDialogKey(tokens[1].view());
    auto pDialog = std::make_unique<VLGuiDialogData>(this, name.view());
    // A failed parse deletes the new dialog and leaves its name free for a later definition.
    if (!pDialog->parse(tokeniser))
        return false;
    dialogs_.emplace(name, std::move(pDialog));
    return true;
}

bool VLGuiDialogDataRepositoryImpl::addPrototypeItem(UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 2 || hasPrototypeItem(tokens[1].view()))
    {
        skipItemBlock(tokeniser);
        return false;
    }
    const string name = vlGuiDialogKey(tokens[1].view());
    // The line "prototype_item okbutton : button" has four tokens, with ":" at index 2 and the
    // base at index 3. The base must have been read already; with an unknown one the item starts
    // from the default values.
    const bool fromBase = tokens.size() >= 4 && tokens[2] == ":" && hasPrototypeItem(tokens[3].view());
    auto pItem = fromBase ? std::make_unique<VLGuiDialogItemData>(prototypeItem(tokens[3].view()))
                          : std::make_unique<VLGuiDialogItemData>();
    // An item without a block also succeeds, so a line with a base and no block stores a plain
    // copy of that base.
    if (!pItem->parse(tokeniser))
        return false;
    prototypeItems_.emplace(name, std::move(pItem));
    return true;
}

bool VLGuiDialogDataRepositoryImpl::hasPrototypeItem(std::string_view name) const
{
    return prototypeItems_.count(vlGuiDialogKey(name)) != 0;
}

const VLGuiDialogItemData& VLGuiDialogDataRepositoryImpl::prototypeItem(std::string_view name) const
{
    // The name must be known, so ask hasPrototypeItem first, as addPrototypeItem does.
    return *prototypeItems_.at(vlGuiDialogKey(name));
}

bool VLGuiDialogDataRepositoryImpl::hasDialog(std::string_view name) const
{
    return dialogs_.count(vlGuiDialogKey(name)) != 0;
}

const VLGuiDialogData* VLGuiDialogDataRepositoryImpl::dialog(std::string_view name) const
{
    const auto found = dialogs_.find(vlGuiDialogKey(name));
    return found == dialogs_.end() ? nullptr : found->second.get();
}

VLGuiDialogDataRepository& VLGuiDialogDataRepository::instance()
{
    // The items' string pool goes after the repository whose items hold its strings.
    vlGuiDialogItemStrings();
    // Statics are destroyed in the reverse order of their construction, which is why the call
    // above has to come before this line.
    static VLGuiDialogDataRepository repository;
    return repository;
}

VLGuiDialogDataRepository::VLGuiDialogDataRepository() : pImpl_(std::make_unique<VLGuiDialogDataRepositoryImpl>())
{
}

// Defined here because the header only declares the implementation class, and unique_ptr needs the
// whole class to delete it.
VLGuiDialogDataRepository::~VLGuiDialogDataRepository() = default;

bool VLGuiDialogDataRepository::load(const SysPathName& path)
{
    // The archive is read without an existence test: a missing entry is the archive's concern.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return false;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    // Lower case throughout lets the keyword tests below match any spelling in the file.
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    while (!tokeniser.finished())
    {
        const string& keyword = tokeniser.tokens()[0];
        if (keyword == "dialog")
            pImpl_->addDialog(tokeniser);
        else if (keyword == "prototype_item")
            pImpl_->addPrototypeItem(tokeniser);
        // After a block the tokeniser stands on its "}" line, and this moves past it. After an
        // item without a block it gives out the line that was put back. When the file ended inside
        // a block there is nothing more to read.
        if (!tokeniser.finished())
            tokeniser.parseNextLine();
    }
    return true;
}

bool VLGuiDialogDataRepository::hasDialog(std::string_view name) const
{
    return pImpl_->hasDialog(name);
}

const VLGuiDialogData& VLGuiDialogDataRepository::dialogData(std::string_view name) const
{
    if (const VLGuiDialogData* pDialog = pImpl_->dialog(name))
        return *pDialog;
    const string key = vlGuiDialogKey(name);
    // The test takes the lower-cased key, so two spellings of one missing name share a single
    // warning.
    if (pImpl_->firstReportOfMissingDialog(key))
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "No dialog file defines the dialog '" << key << "': its screen is built empty"
                        << std::endl;
    }
    return emptyDialog();
}

ctl_vector<string> VLGuiDialogDataRepository::dialogNames() const
{
    ctl_vector<string> names;
    names.reserve(pImpl_->dialogs().size());
    for (const auto& entry : pImpl_->dialogs())
        names.push_back(entry.first);
    return names;
}

std::ostream& operator<<(std::ostream& out, const VLGuiDialogDataRepository& repository)
{
    const VLGuiDialogDataRepositoryImpl& impl = *repository.pImpl_;
    baseWriteDebugStart(out, "VLGuiDialogDataRepository", &repository);
    out << "prototype items " << impl.prototypeItems().size() << std::endl;
    // An item is made without its name, so the name is written here from the table's key.
    for (const auto& [name, pItem] : impl.prototypeItems())
        out << "prototype " << name << std::endl << *pItem;
    out << "dialogs " << impl.dialogs().size() << std::endl;
    for (const auto& entry : impl.dialogs())
        out << *entry.second;
    baseWriteDebugEnd(out, "VLGuiDialogDataRepository", &repository);
    return out;
}
