#include "game/screens/frontend/loadingscreen.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/progresshoop.hpp"

#include "gui/resourcestring.hpp"

namespace
{
constexpr std::uint32_t LOADING_TEXT = 10237;
constexpr bool DRIVES_WORLD_CLOCK = true;
} // namespace

VLGuiLoadingScreenParts::VLGuiLoadingScreenParts() = default;
VLGuiLoadingScreenParts::VLGuiLoadingScreenParts(VLGuiLoadingScreenParts&&) noexcept = default;
VLGuiLoadingScreenParts& VLGuiLoadingScreenParts::operator=(VLGuiLoadingScreenParts&&) noexcept = default;

VLGuiLoadingScreenParts::~VLGuiLoadingScreenParts()
{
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
