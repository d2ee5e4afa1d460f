/*
 * Loads the game data base once through the game's own reader, then walks the loaded result and
 * writes a line for whatever it names that cannot be found. One run() drives it all: it sets up a
 * device and the string table, catches what the reader prints, and passes the scenarios it lists
 * to the per-scenario checks. These share one output stream and one counter, which gives both the
 * closing count and the result. A finding never ends the run, so one pass reports them all.
 */
#include "databasecheck.hpp"

#include "datafiles.hpp"

#include "game/data/stringidtable.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/impl/databaseimpl.hpp"
#include "game/screens/core/scenariodata.hpp"

#include "base/usererror.hpp"
#include "gui/stringtable.hpp"
#include "render/device.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturedirectorypreloader.hpp"
#include "render/textureset.hpp"
#include "render/texturesetmanager.hpp"
#include "system/pathname.hpp"
#include "utility/textutilities.hpp"

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

namespace
{
class DataBaseCheck
{
public:
    explicit DataBaseCheck(std::ostream& out) : out_(out) {}

    bool run();

private:
    // Each problem passes through here, so the lines written and the final count cannot drift
    // apart.
    void missing(const std::string& where, const std::string& what)
    {
        out_ << "  " << where << ": " << what << " missing\n";
        ++missing_;
    }
    void checkScenario(const std::string& where, const VLGuiScenarioData& scenario);
    void checkFile(const std::string& where, const char* what, const SysPathName& path);
    void checkPreview(const std::string& where, const VLGuiScenarioData& scenario);
    void checkString(const std::string& where, const char* what, std::uint32_t id);

    std::ostream& out_;
    // Points at a local of run(), so it is valid only during that call; checkString() relies on it
    // being set.
    const GuiStringTable* pStrings_ = nullptr;
    std::uint32_t missing_ = 0;
};

bool DataBaseCheck::run()
{
    // The last argument 0 leaves a driver already set in the environment alone. This has to come
    // before the device is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const RenDevice device(nullptr, true, 64, 48);
    const GuiStringTable strings(SysPathName("vl2strings.dll"));
    pStrings_ = &strings;

    // What the reader refuses: its parser's messages and its warnings.
    std::ostringstream refused;
    // The parser's messages go to std::cerr, so its buffer is swapped while the data base loads
    // and put back straight after, while the local stream still exists.
    std::streambuf* pErrors = std::cerr.rdbuf(refused.rdbuf());
    // The counter belongs to a shared instance and may already hold warnings from earlier loading,
    // so only a change counts: 3 before and 3 after is no finding.
    const std::uint32_t warningsBefore = BaseUserError::instance().warningCount();
    const SysPathName file("data/db.dat");
    const bool exists = dataFileExists(file);
    {
        const VLGuiDataBase dataBase(file);
        std::cerr.rdbuf(pErrors);
        if (!exists)
            missing("data base", "data/db.dat");
        std::istringstream lines(refused.str());
        for (std::string line; std::getline(lines, line);)
            missing("data/db.dat", "(refused) " + line);
        if (BaseUserError::instance().warningCount() != warningsBefore)
            missing("data/db.dat", "(the reader stopped early: see the refused lines) the rest of the file");

        // Gathers the addresses of the scenarios the three lists reach. A scenario in the name
        // index but not in here was named in the file yet is in none of them, and is reported
        // below as in error.
        std::set<const VLGuiScenarioData*> listed;
        const auto list = [&](const char* kind, std::size_t count, auto scenario) {
            for (std::size_t i = 0; i < count; ++i)
            {
                const VLGuiScenarioData& data = (dataBase.*scenario)(i);
                listed.insert(&data);
                checkScenario(std::string(kind) + " scenario " + data.name().c_str(), data);
            }
        };
        using Lookup = const VLGuiScenarioData& (VLGuiDataBase::*)(std::size_t) const;
        // The cast names the exact member function, by index and const, as the lambda's auto
        // parameter cannot choose among overloads.
        list("multiplayer", dataBase.multiplayerScenarioCount(), static_cast<Lookup>(&VLGuiDataBase::multiplayerScenario));
        list("single-player", dataBase.singlePlayerScenarioCount(),
             static_cast<Lookup>(&VLGuiDataBase::singlePlayerScenario));
        list("skirmish", dataBase.skirmishScenarioCount(), static_cast<Lookup>(&VLGuiDataBase::skirmishScenario));
        for (const auto& [name, pScenario] : dataBase.impl().nameIndex())
            if (!listed.count(pScenario))
                missing("scenario " + std::string(name.c_str()), "(in error) a valid block");
        for (std::size_t i = 0; i < dataBase.campaignDefinitionCount(); ++i)
            checkFile("campaigns", "campaign definition file", dataBase.campaignDefinition(i));

        // Written after the checks, since missing_ is only complete then.
        out_ << "data base: " << dataBase.multiplayerScenarioCount() << " multiplayer, "
             << dataBase.singlePlayerScenarioCount() << " single-player, " << dataBase.skirmishScenarioCount()
             << " skirmish scenarios, " << dataBase.campaignDefinitionCount() << " campaigns, " << missing_
             << " missing\n";
    }
    // The preview sets hold textures: they go before the device.
    RenTexManager::instance().deleteTextureSetManager();
    return missing_ == 0;
}

void DataBaseCheck::checkScenario(const std::string& where, const VLGuiScenarioData& scenario)
{
    checkFile(where, "planet file", scenario.planetFile());
    checkFile(where, "environment file", scenario.environmentFile());
    // Too few files is one finding and each absent file another: three files with one not found
    // give two lines.
    if (scenario.scnFileCount() < 4)
        missing(where, "scn_file of every difficulty");
    for (std::size_t i = 0; i < scenario.scnFileCount(); ++i)
        checkFile(where, "scn_file", scenario.scnFile(i));
    // A scenario may have no conditions; a path given must name a file.
    for (std::size_t i = 0; i < scenario.conditionsFileCount(); ++i)
        if (scenario.conditionsFile(i).isSet())
            checkFile(where, "conditions file", scenario.conditionsFile(i));
    checkPreview(where, scenario);
    checkString(where, "display_string", scenario.displayStringId());
    checkString(where, "description_string", scenario.descriptionStringId());
}

// An unset path counts as missing too, so callers must test isSet() first for a path that may be
// left out.
void DataBaseCheck::checkFile(const std::string& where, const char* what, const SysPathName& path)
{
    if (!path.isSet() || !dataFileExists(path))
        missing(where, std::string(what) + " " + path.pathname().c_str());
}

void DataBaseCheck::checkPreview(const std::string& where, const VLGuiScenarioData& scenario)
{
    // Without a set both tests below fail, giving two lines: no pictures and no button picture.
    const RenTextureSet* pSet = RenTexManager::instance().textureSetManager().set(scenario.previewGroupName());
    std::uint32_t pictures = 0;
    bool button = false;
    string buttonName = scenario.buttonPreviewTexture();
    utlToLower(buttonName);
    if (pSet)
        pSet->forEachPreloader([&](const RenTextureDirectoryPreloader& preloader) {
            for (const RenTexture& texture : preloader.textures())
            {
                // A null texture neither counts as a picture nor can serve as the button.
                if (texture.isNull())
                    continue;
                ++pictures;
                // Both names are lower-cased and the texture's is cut to its file name, so case
                // and folder do not matter in the match.
                string name = SysPathName(texture.fileName()).filename();
                utlToLower(name);
                button = button || name == buttonName;
            }
        });
    if (pictures == 0)
        missing(where, "preview pictures (in " + std::string(scenario.planetFile().directory().pathname().c_str()) +
                           "\\Preview\\Texture32)");
    if (!button)
        missing(where, "button_preview_texture " + std::string(scenario.buttonPreviewTexture().c_str()) +
                           " (among the preview pictures)");
}

void DataBaseCheck::checkString(const std::string& where, const char* what, std::uint32_t id)
{
    // An id that is undefined or 0 has no text to look up, so a string yields one line at most:
    // for its name or for its empty text.
    if (id == static_cast<std::uint32_t>(VLPhysStringIdTable::undefinedId) || id == 0)
        missing(where, std::string(what) + " (an IDS_ name of data/strings.dat)");
    else if (pStrings_->string(id).empty())
        missing(where, std::string(what) + " text of id " + std::to_string(id));
}
} // namespace

bool checkDataBase(std::ostream& out)
{
    // A new object for each call starts the count at zero.
    return DataBaseCheck(out).run();
}
