/*
 * Builds the widgets common to the loading screens and supplies the list of weighted steps for a
 * battle's load. vlGuiBuildLoadingScreen returns its parts by move, so the caller ends up owning
 * the scaffold and the hoop, while the other widgets stay with the root. vlGuiBattleLoadSequence
 * works apart from it and keeps its result in the GUI manager's progress data, where later calls
 * find it.
 */
#include "game/screens/frontend/loadingscreen.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/progresshoop.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "gui/resourcestring.hpp"

#include <array>
#include <utility>

namespace
{
constexpr std::uint32_t LOADING_TEXT = 10237;
constexpr bool DRIVES_WORLD_CLOCK = true;
// Sequences are looked up by version as well as by name, so one already stored under this version
// is used with the steps it has.
constexpr unsigned int BATTLE_SEQUENCE_VERSION = 1;

// The battle's build starts and finishes them in this order.
constexpr std::array<std::pair<std::string_view, double>, 7> BATTLE_LOAD_STEPS{{
    {"Create_IngameScaffold", 0.1},
    {"Create_Terrain", 1.0},
    {"Create_Environment", 0.1},
    {"Play_CD", 0.1},
    {"CreateScenarioFromData", 1.0},
    {"Parse_Actions_And_Conditions", 0.5},
    {"Create_Scroller_And_Overlay", 0.1},
}};
} // namespace

// The special members are defined here because unique_ptr needs the complete scaffold and hoop
// types to destroy them, and the header only declares those.
VLGuiLoadingScreenParts::VLGuiLoadingScreenParts() = default;
VLGuiLoadingScreenParts::VLGuiLoadingScreenParts(VLGuiLoadingScreenParts&&) noexcept = default;
VLGuiLoadingScreenParts& VLGuiLoadingScreenParts::operator=(VLGuiLoadingScreenParts&&) noexcept = default;

VLGuiLoadingScreenParts::~VLGuiLoadingScreenParts()
{
    // Explicit resets keep the order independent of how the members are declared; after a move
    // both pointers are null and nothing happens.
    pHoop.reset();
    pScaffold.reset();
}

VLGuiLoadingScreenParts vlGuiBuildLoadingScreen(std::string_view dialogName, GuiW4dCommandGroup* pCommandGroup)
{
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData(dialogName);
    VLGuiLoadingScreenParts parts;
    parts.pScaffold = pCommandGroup ? std::make_unique<VLGuiDialogScaffold>(dialog, pCommandGroup, DRIVES_WORLD_CLOCK)
                                    : std::make_unique<VLGuiDialogScaffold>(dialog, DRIVES_WORLD_CLOCK);
    parts.pScaffold->hide();
    const VLGuiScaffoldRoot& root = parts.pScaffold->root();
    parts.pHoop = std::make_unique<VLGuiProgressHoop>(dialog.itemData("Progress_Hoop"), dialog, root);
    parts.pHoop->setProgress(0.0f);
    new VLGuiDialogArt(dialog.itemData("Head_Art"), root);
    parts.pLoadingText =
        new VLGuiDialogText(dialog.itemData("Loading_Text"), root, GuiResourceString(LOADING_TEXT).text().view());
    new VLGuiDialogArt(dialog.itemData("Background_Art"), root);
    return parts;
}

BaseProgressTaskSequence& vlGuiBattleLoadSequence(std::string_view sequenceName)
{
    BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
    if (repository.hasSequence(sequenceName, BATTLE_SEQUENCE_VERSION))
        return *repository.sequence(sequenceName, BATTLE_SEQUENCE_VERSION);
    auto* pSequence = new BaseProgressTaskSequence(sequenceName, BATTLE_SEQUENCE_VERSION);
    // The first weights add up to 2.9, not 1; Create_Terrain and CreateScenarioFromData make up
    // 2.0 of that.
    for (const auto& [name, weight] : BATTLE_LOAD_STEPS)
        pSequence->addTask(new BaseProgressTask(name, weight));
    repository.addSequence(pSequence);
    return *pSequence;
}
