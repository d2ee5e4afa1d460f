/*
 * Reads one dialog block into a private implementation object and answers lookups from it. The
 * block reader takes line after line from the shared tokeniser and passes each to the item or the
 * property reader; the item reader lets the item consume its own block before control comes back.
 * Items are stored under a normalised key, and lookups put the tag through the same function, so
 * both sides have to keep using it. A lookup that finds nothing still yields an item, made of
 * defaults.
 */
#include "game/screens/core/dialogdata.hpp"

#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/impl/dialogdatarepositoryimpl.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "maths/alignedbox2d.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <map>
#include <ostream>
#include <set>

namespace
{
// Text that is not a number reads as 0.
double numberOf(const string& token)
{
    // The value is used only when the conversion reports success, so whatever a failed one leaves
    // in it does not matter.
    double value = 0.0;
    return utlStringToDouble(token.view(), &value) ? value : 0.0;
}

// One constant item, made on first use, stands in for the missing tags of every dialog.
const VLGuiDialogItemData& defaultItem()
{
    static const VLGuiDialogItemData item;
    return item;
}
} // namespace

// The member initialisers are the values a dialog keeps for each property its block does not set.
class VLGuiDialogDataImpl
{
public:
    VLGuiDialogDataImpl(const VLGuiDialogDataRepositoryImpl* pRepository, std::string_view name)
        : name(name), pRepository(pRepository)
    {
    }

    void readItemLine(UtlLineTokeniser& tokeniser);
    void readPropertyLine(const UtlLineTokeniser::Tokens& tokens);

    MexAlignedBox2d viewportRect{0.0f, 0.0f, 640.0f, 480.0f};
    float cameraDepth = -1.0f;
    float cameraHitherClip = 0.25f;
    float cameraYonClip = 12.0f;
    double timeout = 31557600.0;
    ctl_vector<string> textureGroups;
    ctl_vector<SysPathName> modelFiles;
    SysPathName environmentFile;
    // Held by pointer, so a reference given out by itemData stays valid while the dialog lives;
    // the map's order is also the order of itemTags.
    std::map<string, std::unique_ptr<VLGuiDialogItemData>> items;
    string name;
    const VLGuiDialogDataRepositoryImpl* pRepository;
    // The missing tags already reported.
    mutable std::set<string> warnedTags;
};

void VLGuiDialogDataImpl::readItemLine(UtlLineTokeniser& tokeniser)
{
    // The token count is tested before the tag is read, and a tag already in the map counts as a
    // duplicate, so the first definition wins.
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 2 || items.count(vlGuiDialogKey(tokens[1].view())))
    {
        // Defines nothing; its block, when it has one, is read past so that the first
        // definition stays and the dialog goes on after it.
        VLGuiDialogItemData ignored;
        ignored.parse(tokeniser);
        return;
    }
    // The key is a copy, taken before parse moves the tokeniser on to the lines of the item's
    // block.
    const string tag = vlGuiDialogKey(tokens[1].view());
    // "item ok : button" makes four tokens, the colon being one of its own. A shorter line, a null
    // repository or a prototype not known yet gives a plain default item, without a message from
    // here.
    const bool fromPrototype = tokens.size() >= 4 && tokens[2] == ":" && pRepository &&
                               pRepository->hasPrototypeItem(tokens[3].view());
    auto pItem = fromPrototype ? std::make_unique<VLGuiDialogItemData>(pRepository->prototypeItem(tokens[3].view()))
                               : std::make_unique<VLGuiDialogItemData>();
    // An item whose parse fails is dropped, which leaves its tag free for a later definition.
    if (pItem->parse(tokeniser))
        items.emplace(tag, std::move(pItem));
}

void VLGuiDialogDataImpl::readPropertyLine(const UtlLineTokeniser::Tokens& tokens)
{
    // Lower-cases a copy, so property keywords match in any letter case while the values keep
    // theirs.
    string keyword = tokens[0];
    utlToLower(keyword);
    // The count includes the keyword: a rectangle needs 5 tokens, a single value 2. Further tokens
    // are ignored.
    const std::size_t n = tokens.size();
    if (keyword == "viewport_rect" && n >= 5)
    {
        // The file gives a corner and a size, the box takes two corners: "viewport_rect 10 20 100
        // 50" becomes (10, 20) to (110, 70).
        const double x = numberOf(tokens[1]);
        const double y = numberOf(tokens[2]);
        viewportRect = MexAlignedBox2d(static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(x + numberOf(tokens[3])),
                                       static_cast<float>(y + numberOf(tokens[4])));
    }
    else if (keyword == "camera_depth" && n >= 2)
        cameraDepth = static_cast<float>(numberOf(tokens[1]));
    else if (keyword == "camera_hither_clip" && n >= 2)
        cameraHitherClip = static_cast<float>(numberOf(tokens[1]));
    else if (keyword == "camera_yon_clip" && n >= 2)
        cameraYonClip = static_cast<float>(numberOf(tokens[1]));
    else if (keyword == "timeout" && n >= 2)
        timeout = numberOf(tokens[1]);
    else if (keyword == "texture_group" && n >= 2)
        textureGroups.push_back(tokens[1]);
    else if (keyword == "model_file" && n >= 2)
        modelFiles.push_back(SysPathName(tokens[1]));
    else if (keyword == "environment_file" && n >= 2)
        environmentFile = SysPathName(tokens[1]);
}

VLGuiDialogData::VLGuiDialogData(const VLGuiDialogDataRepositoryImpl* pRepository, std::string_view name)
    : pImpl_(std::make_unique<VLGuiDialogDataImpl>(pRepository, name))
{
}

// Defined here, where the implementation class is complete, as the unique_ptr in the header needs
// that to delete it.
VLGuiDialogData::~VLGuiDialogData() = default;

bool VLGuiDialogData::parse(UtlLineTokeniser& tokeniser)
{
    // Reading token 0 relies on the tokeniser delivering at least one token whenever it has not
    // finished, here and in the loop below.
    tokeniser.parseNextLine();
    if (tokeniser.finished() || tokeniser.tokens()[0] != "{")
        return false;
    for (;;)
    {
        tokeniser.parseNextLine();
        // The file ended before the closing brace; what was read up to here stays in the dialog,
        // although the result is false.
        if (tokeniser.finished())
            return false;
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "}")
            return true;
        // The item reader takes the item's own block, closing brace included, off the tokeniser. A
        // "}" seen by this loop is therefore the dialog's own, and an item that left its brace
        // unread would end the dialog early.
        if (tokens[0] == "item")
            pImpl_->readItemLine(tokeniser);
        else
            pImpl_->readPropertyLine(tokens);
    }
}

const string& VLGuiDialogData::name() const
{
    return pImpl_->name;
}

const MexAlignedBox2d& VLGuiDialogData::viewportRect() const
{
    return pImpl_->viewportRect;
}

float VLGuiDialogData::cameraDepth() const
{
    return pImpl_->cameraDepth;
}

float VLGuiDialogData::cameraHitherClip() const
{
    return pImpl_->cameraHitherClip;
}

float VLGuiDialogData::cameraYonClip() const
{
    return pImpl_->cameraYonClip;
}

double VLGuiDialogData::timeout() const
{
    return pImpl_->timeout;
}

const ctl_vector<string>& VLGuiDialogData::textureGroups() const
{
    return pImpl_->textureGroups;
}

const ctl_vector<SysPathName>& VLGuiDialogData::modelFiles() const
{
    return pImpl_->modelFiles;
}

bool VLGuiDialogData::hasEnvironmentFile() const
{
    // The disk is asked at each call, so the answer can change while the dialog stays the same.
    return pImpl_->environmentFile.isSet() && pImpl_->environmentFile.existsAsFile();
}

const SysPathName& VLGuiDialogData::environmentFile() const
{
    return pImpl_->environmentFile;
}

bool VLGuiDialogData::hasItem(std::string_view tag) const
{
    return pImpl_->items.count(vlGuiDialogKey(tag)) != 0;
}

const VLGuiDialogItemData& VLGuiDialogData::itemData(std::string_view tag) const
{
    // The same key serves the lookup, the record of warnings and the message, so "OK" and "ok"
    // count as one missing tag.
    const string key = vlGuiDialogKey(tag);
    const auto found = pImpl_->items.find(key);
    if (found != pImpl_->items.end())
        return *found->second;
    // The stand-in dialog of a missing name has been reported already.
    if (!pImpl_->name.empty() && pImpl_->warnedTags.insert(key).second)
    {
        // Reached once per tag, because the insertion into warnedTags succeeds only the first
        // time; that set is mutable since the lookup is const.
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The dialog '" << pImpl_->name << "' has no item '" << key
                        << "': it is built from the item defaults" << std::endl;
    }
    return defaultItem();
}

ctl_vector<string> VLGuiDialogData::itemTags() const
{
    // The tags are copied out, so the list remains usable whatever becomes of the dialog.
    ctl_vector<string> tags;
    tags.reserve(pImpl_->items.size());
    for (const auto& entry : pImpl_->items)
        tags.push_back(entry.first);
    return tags;
}

std::ostream& operator<<(std::ostream& out, const VLGuiDialogData& dialog)
{
    const VLGuiDialogDataImpl& impl = *dialog.pImpl_;
    baseWriteDebugStart(out, "VLGuiDialogData", &dialog);
    out << "name " << impl.name << std::endl
        << "viewport " << impl.viewportRect << std::endl
        << "camera depth " << impl.cameraDepth << " hither " << impl.cameraHitherClip << " yon "
        << impl.cameraYonClip << " timeout " << impl.timeout << std::endl
        << "texture groups";
    for (const string& group : impl.textureGroups)
        out << " " << group;
    out << std::endl << "model files";
    for (const SysPathName& path : impl.modelFiles)
        out << " " << path.pathname();
    out << std::endl << "environment file " << impl.environmentFile.pathname() << std::endl;
    // Each item prints itself after its tag, in the map's order rather than that of the file.
    for (const auto& [tag, pItem] : impl.items)
        out << "item " << tag << std::endl << *pItem;
    baseWriteDebugEnd(out, "VLGuiDialogData", &dialog);
    return out;
}
