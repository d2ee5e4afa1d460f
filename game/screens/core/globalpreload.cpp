/*
 * Runs the one-time loading behind a progress bar. globalPreload reads the general data, wraps the
 * display in an indicator and hands it to runGlobalPreload, which drives a tracker over the table
 * from preloadStepTable. Steps and table rows are matched by position alone, so the calls and the
 * rows must keep the same order and number. The model and font loaders divide their step's part of
 * the bar further by pushing limits on the reporter. The GUI manager must already hold its
 * load-step timings and texture groups, since both are reached through references.
 */
#include "game/screens/core/globalpreload.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/impl/guimanagerimpl.hpp"
#include "game/screens/core/inputeventmanager.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"

#include "game/data/aiprofilestore.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/difficultymodifiers.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/materialoverlay.hpp"
#include "game/data/portmanteaudatarepository.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/actors/modelsetfile.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "containers/vector.hpp"
#include "gui/fontmanager.hpp"
#include "render/texmanager.hpp"
#include "render/texturegroups.hpp"
#include "render/texturesetmanager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simstats.hpp"
#include "simulation/timesources.hpp"
#include "simulation/variableholder.hpp"
#include "system/fileinfo.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/entityrepository.hpp"

#include "platform/system/userfolders.hpp"

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

namespace
{
// Goes through the manager's log, which passes text on only while there is a current progress
// reporter; otherwise the text is dropped.
void log(const std::string& text)
{
    VLGuiManager::instance().log(string(text));
}

// For "Loading fonts" and 0.5 the result is "Loading fonts took 0.5 seconds." with a line break at
// its end.
std::string tookText(const char* what, double seconds)
{
    std::ostringstream text;
    text << what << " took " << seconds << " seconds.\n";
    return text.str();
}

double elapsed(const PhysTimer& timer)
{
    return timer.time() - timer.startTime();
}

const VLPhysGeneralData& generalData()
{
    return VLPhysDataParser::instance().generalData();
}

// The existing model-set file of a model path; false when there is none.
bool modelSetFile(const SysPathName& modelPath, SysPathName* pFile, std::uint64_t* pSize)
{
    // The file name is written even when the result is false, but the size is not, so callers
    // start it at 0.
    modelSetFileName(pFile, modelPath);
    if (!pFile->existsAsFile())
        return false;
    *pSize = SysFileInfo(*pFile).size();
    return true;
}
} // namespace

// The error_code form of create_directories does not throw, and the code is not looked at: a
// folder that cannot be made does not stop the preload. Without a data folder nothing is tried.
void createUserDirectories()
{
    const std::filesystem::path data = platform::system::dataFolder();
    if (data.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(data / "screenshots", error);
}

// A stored sequence is returned as it is, with the multipliers it has. Changes to the rows below
// therefore take effect only where the repository finds no such sequence.
BaseProgressTaskSequence& preloadStepTable()
{
    BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
    // The repository finds a sequence by its name alone.
    if (repository.hasSequence("Global_Preload", 8))
        return *repository.sequence("Global_Preload", 8);
    // The row number is the index runGlobalPreload gives to setTaskTime, such as 0 for the sound
    // and 2 for the texture groups, so a row added or moved here means changing those indices and
    // the step calls as well. The multiplier of "Load_Global_Models" is tiny because its metric is
    // a byte count: 10,000,000 bytes times 0.0000021 is 21, in the range of the other rows.
    const struct
    {
        const char* name;
        double multiplier;
    } steps[] = {{"Init_Sound", 9.6},
                 {"Load_Dialog_Data", 0.75},
                 {"Add_Texture_Group_Definitions", 0.092},
                 {"Load_Textures", 63.0},
                 {"Activate_Permanent_Textures", 0.1},
                 {"Load_Global_Models", 0.0000021},
                 {"Load_Global_Models_Deferred", 0.0000021},
                 {"Load_Fonts", 0.11},
                 {"Check_RenDevice_Capabilities", 0.082},
                 {"Load_VLGuiDataBase", 9.2},
                 {"Load_VLPhysIngredientDataStore", 0.24},
                 {"Load_VLPhysSpellDataStore", 0.67},
                 {"Load_VLPhysPortmanteauDataRepository", 0.46},
                 {"Load_VLPhysAIProfileStore", 0.45},
                 {"Load_VLPhysExperienceData", 0.1},
                 {"Load_VLPhysDifficultyModifiersData", 0.13},
                 {"Load_VLPhysHandHeldObjectDataStore", 0.3},
                 {"Load_SimStats", 0.16},
                 {"Load_VLLogImmobileBehaviourDataStore", 0.1}};
    auto* pSequence = new BaseProgressTaskSequence("Global_Preload", 8);
    for (const auto& step : steps)
        pSequence->addTask(new BaseProgressTask(step.name, step.multiplier));
    // The repository gets the sequence as a raw pointer and is where the next call finds it. The
    // returned reference is good only as long as the repository keeps it.
    repository.addSequence(pSequence);
    return *pSequence;
}

// Skips missing model sets just as loadGlobalModels does, and counts a model listed twice twice,
// so the total equals the bytes that function adds up over the same list.
std::uint64_t modelSetsSize(const ctl_vector<SysPathName>& list)
{
    std::uint64_t total = 0;
    for (const SysPathName& model : list)
    {
        SysPathName file;
        std::uint64_t size = 0;
        if (modelSetFile(model, &file, &size))
            total += size;
    }
    return total;
}

// This sum over both lists serves as a step metric only. Inside the model steps the bar is divided
// by the size of the one list being loaded.
std::uint64_t globalModelsSize()
{
    return modelSetsSize(generalData().persistedModels()) + modelSetsSize(generalData().deferredModels());
}

// totalSize should be modelSetsSize of the same list, so that the last file ends at 1. With files
// of 30 and 70 bytes and a total of 100, the first covers 0 to 0.3 and the second 0.3 to 1.
void loadGlobalModels(const ctl_vector<SysPathName>& list, BaseProgressReporter& reporter, std::uint64_t totalSize,
                      bool immediate)
{
    log("Loading global models...");
    const PhysTimer timer(&physRealTimeSource());
    // Limits are pushed once for the whole list and only changed for each file, so the single
    // popLimits after the loop restores the caller's range, even when no file was found.
    reporter.pushLimits(0.0f, 1.0f);
    std::uint64_t done = 0;
    for (const SysPathName& model : list)
    {
        SysPathName file;
        std::uint64_t size = 0;
        if (!modelSetFile(model, &file, &size))
            continue;
        // Files of no bytes at all share the bar evenly as none.
        if (totalSize > 0)
            reporter.changeLimits(float(double(done) / double(totalSize)), float(double(done + size) / double(totalSize)));
        const string text = "Loading " + file.pathname();
        reporter.information(text.c_str(), 6);
        W4dEntityRepository::instance().load(file, immediate, &reporter);
        reporter.information(text.c_str(), 5);
        // Added only after the load, so that the next file's share starts where this one's ended.
        done += size;
    }
    reporter.popLimits();
    log(tookText("Loading global models", elapsed(timer)));
}

std::uint32_t fontCount()
{
    return static_cast<std::uint32_t>(generalData().fonts().size());
}

// Each font gets an equal share whatever its size: of 4 fonts, the one at index 1 covers 0.25 to
// 0.5. An empty list never enters the loop, so nothing is divided by zero. The font returned by
// the manager is not kept, as the call is made for its loading.
void loadFonts(BaseProgressReporter& reporter)
{
    log("Loading fonts...");
    const PhysTimer timer(&physRealTimeSource());
    const ctl_vector<string>& fonts = generalData().fonts();
    const float n = float(fonts.size());
    for (std::size_t i = 0; i < fonts.size(); ++i)
    {
        reporter.pushLimits(float(i) / n, float(i + 1) / n);
        GuiFontManager::instance().font(SysPathName(fonts[i]));
        log(std::string(fonts[i]));
        reporter.popLimits();
    }
    log(tookText("Loading fonts", elapsed(timer)));
}

void activatePermanentTextures()
{
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    if (!sets.isDefined("permanent") || !sets.isLoaded("permanent"))
        return;
    // The lock has to come before the release: releaseUnused drops loaded sets that are not
    // locked, which would include this one.
    sets.setLocked("permanent", true);
    sets.releaseUnused();
}

// All metrics are collected and given to the tracker before the first step starts, so the bar's
// division is settled before any work is shown. The step calls below must follow the order of
// preloadStepTable.
void runGlobalPreload(VLGuiLoadingProgressIndicator& indicator)
{
    VLGuiManager& manager = VLGuiManager::instance();
    const VLPhysGeneralData& general = generalData();
    const std::uint32_t fonts = fontCount();
    const bool sound = manager.soundEnabled();
    // Has to be read now: the third step defines the groups, after which their folders no longer
    // count as undefined.
    const std::uint32_t textureFolders = manager.textureGroups().undefinedDirectoryCount();
    const std::uint64_t models = globalModelsSize();

    BaseProgressTracker tracker(preloadStepTable(), indicator);
    // With sound off the step weighs nothing but is still run with empty work, because leaving it
    // out would shift every later step onto the wrong row.
    tracker.setTaskTime(0, sound ? 1.0 : 0.0);
    tracker.setTaskTime(2, textureFolders);
    tracker.setTaskTime(5, double(models));
    tracker.setTaskTime(6, fonts);

    // One step: its status, then its work timed on the real-time clock; the model steps start
    // before they say so.
    const auto step = [&](const char* status, auto work, bool statusAfterStart = false) {
        if (!statusAfterStart)
            indicator.setStatus(status);
        tracker.startTask();
        if (statusAfterStart)
            indicator.setStatus(status);
        const PhysTimer timer(&physRealTimeSource());
        work();
        const double seconds = elapsed(timer);
        // The measured seconds go to the tracker and are also returned; only the texture step uses
        // the returned value, for its log line.
        tracker.finishTask(seconds);
        return seconds;
    };

    step("Initialising sound...", [&] {
        if (sound)
            manager.initSound(indicator);
    });
    step("Loading dialog data...", [] { VLGuiDialogDataRepository::instance().load(SysPathName("Data/Dialog.dat")); });
    step("Creating texture groups...", [&] { manager.textureGroups().defineAll(); });
    const double textureSeconds = step("Loading textures...", [&] {
        log("Loading textures...");
        manager.textureGroups().loadAll();
    });
    log(tookText("Loading textures", textureSeconds));
    step("Activating permanent textures...", [] { activatePermanentTextures(); });
    step(
        "Loading global models...(not deferred)",
        [&] {
            // The persisted models are loaded with the immediate flag set, the deferred ones in
            // the next step without it.
            loadGlobalModels(general.persistedModels(), indicator, modelSetsSize(general.persistedModels()), true);
        },
        true);
    step(
        "Loading global models...(deferred)",
        [&] {
            loadGlobalModels(general.deferredModels(), indicator, modelSetsSize(general.deferredModels()), false);
            // Applied once both model lists have been through the repository, so that it can find
            // models of either list.
            VLPhysDataParser::instance().applyUseModels();
        },
        true);
    step("Loading fonts...", [&] { loadFonts(indicator); });
    // Startup can leave the manager without a device, and then there is nothing to probe.
    step("Checking RenDevice capabilities...", [&] {
        if (manager.renderDevice())
            probeReplaceColourSupport();
    });
    // From here on, the instance() calls are made for their first-use construction and the results
    // are dropped. A store that something else has already asked for costs its step next to
    // nothing.
    step("Loading VLGuiDataBase...", [] { VLGuiDataBase::instance(); });
    step("Loading VLPhysIngredientDataStore...", [] { VLPhysIngredientDataStore::instance(); });
    step("Loading VLPhysSpellDataStore...", [] { VLPhysSpellDataStore::instance(); });
    step("Loading VLPhysPortmanteauDataRepository...", [] { VLPhysPortmanteauDataRepository::instance(); });
    step("Loading VLPhysAIProfileStore...", [] { VLPhysAIProfileStore::instance(); });
    step("Loading VLPhysExperienceData...", [] { VLPhysExperienceData::instance(); });
    step("Loading VLPhysDifficultyModifiersData...", [] { VLPhysDifficultyModifiers::instance(); });
    step("Loading VLPhysHandHeldObjectDataStore...", [] { VLPhysHandHeldObjectDataStore::instance(); });
    step("Loading SimStats...", [] { SimStats::instance(); });
    step("Loading VLLogImmobileBehaviourDataStore...", [] { VLLogImmobileBehaviourDataStore::instance(); });
}

// A variable that already exists keeps its value, so availability restored from saved variables is
// not reset. For new ones the index decides: 7 gives 1, 8 gives 0.
void makeWizardAvailabilityVariables()
{
    SimVariableHolder& variables = VLGuiManager::instance().globalVariables();
    const VLPhysGeneralData& general = generalData();
    ctl_vector<SimMetaVariable*> availability;
    for (std::size_t i = 0; i < general.nWizardNames(); ++i)
    {
        const string name = general.wizardName(i).name() + "_available";
        SimMetaVariable* pVariable = variables.variable(name);
        if (!pVariable)
        {
            pVariable = new SimMetaVariable(name, i < 8 ? 1 : 0);
            variables.add(pVariable);
        }
        // Found and newly made variables are both collected, so the registry override below
        // reaches every wizard name. The vector only borrows the pointers, which belong with the
        // holder.
        availability.push_back(pVariable);
    }
    if (SysRegistry::instance().queryIntegerValue("in game options", "set all wizards to available",
                                                  SysRegistry::CURRENT_USER) != 0)
        for (SimMetaVariable* pVariable : availability)
            pVariable->value(1);
}

// The order matters: the general data before the indicator, the steps before the tooltip times,
// and the variables before they are saved.
void globalPreload(VLGuiProgressDisplay* pDisplay)
{
    createUserDirectories();
    // The steps' metrics come from the general data. Their reading reports a whole range of its
    // own, which would fill the bar at once: it is done before the bar's indicator is made.
    generalData();
    VLGuiLoadingProgressIndicator indicator(pDisplay, false);
    runGlobalPreload(indicator);

    VLGuiManager& manager = VLGuiManager::instance();
    // The pointer is null before the manager's Startup and after its shutdown.
    if (VLGuiInputEventManager* pInput = manager.impl().inputEventManager)
    {
        pInput->setToolTipDelay(generalData().tooltipDelay());
        pInput->setToolTipDuration(generalData().tooltipDuration());
    }
    makeWizardAvailabilityVariables();
    // Saving last stores the new defaults and any override. Since existing variables are kept,
    // wizards made available by the override stay so in later runs, even once the registry value
    // is 0 again.
    manager.saveGlobalVariables();
}
