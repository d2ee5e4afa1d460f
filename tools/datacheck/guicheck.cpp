/*
 * Loads the GUI's dialog files and follows the names in them to the models, fonts, textures and
 * texts behind them, writing a line for what is not found. run() sets up the device, string table
 * and texture groups, then sends the dialogs and after them the prototype items through the
 * checks, down to checkModel, checkFont, checkTexture and checkString for single names. These
 * share checked_, which remembers what was already dealt with, and missing_, which decides the
 * result. Texture groups have to load before model sets, and model sets before the items that name
 * their models.
 */
#include "guicheck.hpp"

#include "datafiles.hpp"

#include "game/data/stringidtable.hpp"
#include "game/logic/actors/modelsetfile.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/impl/dialogdatarepositoryimpl.hpp"
#include "game/screens/core/ringmodel.hpp"

#include "base/usererror.hpp"
#include "gui/fontmanager.hpp"
#include "gui/stringtable.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturegroups.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace
{
bool endsWith(std::string_view text, std::string_view end)
{
    // The size test has to come first: with "ab" and ".fnt", 2 - 4 would wrap to a huge position
    // and substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool startsWith(std::string_view text, std::string_view start)
{
    // substr cuts the count to what is there, so a text shorter than the start compares unequal
    // and does not throw.
    return text.substr(0, start.size()) == start;
}

class GuiCheck
{
public:
    explicit GuiCheck(std::ostream& out) : out_(out) {}

    // Good for one call per object: checked_ and the counters are not reset, so a second run would
    // skip loads and add to the old counts.
    bool run();

private:
    void missing(const string& where, const char* what, std::string_view name)
    {
        // With a where of "dialog main item ok", this gives "  dialog main item ok: model ring
        // missing".
        out_ << "  " << where << ": " << what << " " << name << " missing\n";
        ++missing_;
    }
    // Runs the load and reports it when it counted errors: textures that did not load.
    void countingErrors(const string& where, std::string_view file, const std::function<void()>& load)
    {
        // The error count runs for the whole process, so only its change across the load says
        // anything about this load. However many errors one load counts, it adds a single line and
        // a single missing.
        const std::uint32_t before = BaseUserError::instance().totalErrorCount();
        load();
        if (BaseUserError::instance().totalErrorCount() != before)
            missing(where, "texture of", file);
    }

    void readTextureGroups();
    void checkDialog(const VLGuiDialogData& dialog);
    void checkItem(const string& where, const VLGuiDialogItemData& item);
    void checkBank(const string& where, const VLGuiDialogData& dialog, const VLGuiDialogItemData& bank);
    void checkItemTags(const string& where, const VLGuiDialogData& dialog, const VLGuiDialogItemData& item);
    void checkModel(const string& where, std::string_view name);
    void checkFont(const string& where, std::string_view path);
    void checkString(const string& where, std::string_view name);
    void checkTexture(const string& where, std::string_view name);

    std::ostream& out_;
    VLGuiDialogDataRepository dialogs_;
    std::unique_ptr<RenTextureGroups> pTextureGroups_;
    // Keys carry their kind in front, such as "model x" or "font x", so that a model and a font of
    // the same name do not hide each other.
    std::set<string> checked_;
    std::uint32_t missing_ = 0;
    std::uint32_t nModels_ = 0;
    std::uint32_t nFonts_ = 0;
    std::uint32_t nStrings_ = 0;
};

bool GuiCheck::run()
{
    // Textures load on a device only; the check needs no window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The setenv above passes 0 for overwrite, so a video driver already chosen in the environment
    // stays. The device is the first local here and therefore the last destroyed.
    const RenDevice device(nullptr, true, 64, 48);
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    GuiStringTable strings(SysPathName("vl2strings.dll"));
    // The installed table is a local of run(), so it has to be removed again before run() returns,
    // or the pointer would dangle. checkString reads its texts through it.
    installGuiStringTable(&strings);
    readTextureGroups();

    const string files("dialog files");
    // A file that fails to load is reported, and the check goes on with the dialogs that are
    // there.
    for (const char* file : {"Data/Preload_Dialog.dat", "Data/Dialog.dat"})
        if (!dialogs_.load(SysPathName(file)))
            missing(files, "file", file);
    for (const string& name : dialogs_.dialogNames())
        checkDialog(dialogs_.dialogData(name.view()));
    // Prototypes that no dialog uses are checked against the model files of all of them.
    for (const auto& [name, pItem] : dialogs_.impl().prototypeItems())
        checkItem("prototype_item " + name, *pItem);

    out_ << "dialogs: " << dialogs_.dialogNames().size() << " dialogs, " << dialogs_.impl().prototypeItems().size()
         << " prototype items, " << nModels_ << " models, " << nFonts_ << " fonts, " << nStrings_ << " strings, "
         << missing_ << " missing\n";
    // What holds textures goes before the device.
    removeGuiStringTable();
    // The managers are singletons that live on after run(), so what they hold has to be dropped by
    // hand while the device still exists; the texture groups are a member and would outlive it
    // too.
    GuiFontManager::instance().clear();
    W4dEntityRepository::instance().clearAll();
    pTextureGroups_.reset();
    return missing_ == 0;
}

void GuiCheck::readTextureGroups()
{
    // Made before the file is looked for, so checkDialog can use the pointer even when there is no
    // groups file. Without that file no groups are read in, and the early return reports nothing
    // itself.
    pTextureGroups_ = std::make_unique<RenTextureGroups>(RenTexManager::instance().textureSetManager());
    const SysPathName path("Data/TextureGroups.dat");
    if (!dataFileExists(path))
        return;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    pTextureGroups_->read(tokeniser);
}

void GuiCheck::checkDialog(const VLGuiDialogData& dialog)
{
    const string where = "dialog " + dialog.name();
    // The texture groups first: models and fonts take their textures from them.
    bool newGroups = false;
    for (const string& group : dialog.textureGroups())
    {
        // A group is defined the first time a dialog names it. An unknown group is reported for
        // every dialog that names it, since it never enters checked_.
        if (!pTextureGroups_->contains(group))
            missing(where, "texture group", group.view());
        else if (checked_.insert("group " + group).second)
        {
            pTextureGroups_->defineGroup(group);
            newGroups = true;
        }
    }
    // Loading is put off until all of the dialog's new groups are defined, so one loadAll serves
    // them together. A dialog that brings no new group skips it.
    if (newGroups)
        countingErrors(where, "its texture groups", [this] { pTextureGroups_->loadAll(); });
    for (const SysPathName& modelFile : dialog.modelFiles())
    {
        SysPathName modelSet;
        modelSetFileName(&modelSet, modelFile);
        // A model set that several dialogs share is loaded once, at the first dialog naming it,
        // and its texture errors are reported under that dialog. One that does not exist is
        // reported at each.
        if (!modelSet.existsAsFile())
            missing(where, "model set", modelSet.pathname().view());
        else if (checked_.insert("set " + modelSet.pathname()).second)
            countingErrors(where, modelSet.pathname().view(),
                           [&modelSet] { W4dEntityRepository::instance().load(modelSet, true); });
    }
    // The two disagree when the dialog states an environment file but has no path set for it, or
    // the reverse; either case is reported.
    if (dialog.hasEnvironmentFile() != dialog.environmentFile().isSet())
        missing(where, "environment file", dialog.environmentFile().pathname().view());
    for (const string& tag : dialog.itemTags())
    {
        const VLGuiDialogItemData& item = dialog.itemData(tag.view());
        checkItem(where + " item " + tag, item);
        checkItemTags(where + " item " + tag, dialog, item);
        if (item.hasProperty("row_stem"))
            checkBank(where + " item " + tag, dialog, item);
    }
}

// A resource bank names its row items by its stem and their numbers; together they give its slots.
void GuiCheck::checkBank(const string& where, const VLGuiDialogData& dialog, const VLGuiDialogItemData& bank)
{
    // An absent property counts as 0, so a bank without "row_count" has no rows and ends up
    // reported as having no slot.
    const auto count = [](const VLGuiDialogItemData& item, std::string_view name) {
        const ctl_vector<string> values = item.property(name);
        return values.empty() ? 0 : utlLeadingInteger(values.front().view());
    };
    const string stem = bank.property("row_stem").front();
    std::int32_t slots = 0;
    for (std::int32_t row = 0; row < count(bank, "row_count"); ++row)
    {
        // Row numbers start at 0 and are not padded: the stem "row" with a "row_count" of 3 asks
        // for the items row0, row1 and row2.
        string name(stem);
        name += std::to_string(row);
        // A missing row adds no slots. For the others max() keeps a negative count from cancelling
        // the slots of other rows.
        if (!dialog.hasItem(name.view()))
            missing(where, "row item", name.view());
        else
            slots += std::max(0, count(dialog.itemData(name.view()), "resource_count"));
    }
    if (slots == 0)
        missing(where, "slot of", "the bank");
}

// An edit box names the items of its text and its frame, a radio button the item of its tooltip.
void GuiCheck::checkItemTags(const string& where, const VLGuiDialogData& dialog, const VLGuiDialogItemData& item)
{
    // hasProperty guards the [0], and an item that lacks the property is passed over without a
    // report. The tag is looked up in the same dialog only.
    for (const char* property : {"textitemtag", "frameitemtag", "tooltip_data"})
        if (item.hasProperty(property) && !dialog.hasItem(item.property(property)[0].view()))
            missing(where, "item", item.property(property)[0].view());
}

void GuiCheck::checkItem(const string& where, const VLGuiDialogItemData& item)
{
    // A wizard portrait panel's model is the stem of its dials, one for each of its five slots,
    // each with its backdrop and face.
    if (item.hasProperty("mana_ring_model") && item.hasProperty("selection_rect_model") && !item.model().empty())
        for (const char* slot : {"00", "01", "02", "03", "04"})
            for (const std::string& stem : {std::string(item.model().view()), std::string("wizarddisco"),
                                           std::string("wizardface")})
                checkModel(where, stem + slot);
    else if (!item.model().empty())
        checkModel(where, item.model().view());
    // The item's own font is checked here; the fonts for its states come from free properties
    // further down.
    if (!item.font().empty())
        checkFont(where, item.font().view());
    // Free properties name models ("Canvas_Model"), fonts ("Font_On_Focus") and texts (IDS_ names).
    for (const char* property : {"canvas_model", "bevel_model", "edge_tile_model", "ringmodel", "portraitmodel",
                                 "selectionmodel", "focusmodel", "mana_ring_model", "selection_rect_model",
                                 "not_reciprocated_model", "knobmodel"})
        if (item.hasProperty(property))
            checkModel(where, item.property(property)[0].view());
    // Toggle buttons and radio buttons name the textures of their looks.
    for (const char* property : {"tex_normal", "tex_cursor_over", "tex_pressed", "unselected_texture",
                                 "selected_texture", "ghosted_texture", "timeremainingtexturefilename",
                                 "timeelapsedtexturefilename", "txw_placeholder_texture", "open_texture_filename",
                                 "closed_texture_filename"})
        if (item.hasProperty(property))
            checkTexture(where, item.property(property)[0].view());
    // A ring shows the races' textures.
    if (item.hasProperty("ringmodel"))
        for (int race = 0; race <= 8; ++race)
            checkTexture(where, vlGuiRingTextureName(race).view());
    // Each state is optional, and only those the item sets are checked.
    for (const char* state : {"font_on_idle", "font_on_focus", "font_on_disable", "font_on_execute"})
        if (item.hasProperty(state))
            checkFont(where, item.property(state)[0].view());
    if (item.hasProperty("displaystring"))
        checkString(where, item.property("displaystring")[0].view());
}

void GuiCheck::checkModel(const string& where, std::string_view name)
{
    // nModels_ counts different names, found or not, while a missing model is reported at every
    // place that names it.
    if (checked_.insert("model " + string(name)).second)
        ++nModels_;
    if (!W4dEntityRepository::instance().contains(string(name)))
        missing(where, "model", name);
}

void GuiCheck::checkFont(const string& where, std::string_view path)
{
    // The ending is tested first, so a name without ".fnt" is reported without looking for a file.
    // The comparison is case-sensitive.
    if (!endsWith(path, ".fnt") || !dataFileExists(SysPathName(path)))
    {
        missing(where, "font", path);
        return;
    }
    // Only a font that exists gets here and is counted. It is loaded once, for its effect on the
    // error count, so a texture that fails is reported at the first place naming the font.
    if (checked_.insert("font " + string(path)).second)
    {
        ++nFonts_;
        countingErrors(where, path, [path] { GuiFontManager::instance().font(SysPathName(path)); });
    }
}

void GuiCheck::checkTexture(const string& where, std::string_view name)
{
    // Unlike a model or string, a texture that fails is reported only at the first place that
    // names it, because the load itself is the test.
    if (checked_.insert("texture " + string(name)).second)
        countingErrors(where, name, [name] { RenTexManager::instance().createTexture(name); });
}

void GuiCheck::checkString(const string& where, std::string_view name)
{
    if (checked_.insert("string " + string(name)).second)
        ++nStrings_;
    const VLPhysStringIdTable& ids = VLPhysStringIdTable::instance();
    // The id is asked for only once contains() has confirmed the name. A known id can still fail
    // in the branch below, when the installed string table gives an empty text for it.
    if (!startsWith(name, "ids_") || !ids.contains(name))
        missing(where, "string id", name);
    else if (installedGuiStringTable()->string(static_cast<std::uint32_t>(ids.id(name))).empty())
        missing(where, "text of", name);
}
} // namespace

bool checkGuiData(std::ostream& out)
{
    return GuiCheck(out).run();
}
