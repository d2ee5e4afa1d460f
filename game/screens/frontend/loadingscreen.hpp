#pragma once
// The loading screens' common build: the dialog on a scaffold of its own command group, which
// goes on top of the scaffold stack, with its pointer hidden for the load; the progress hoop of
// its item "Progress_Hoop", set to 0; the head model of "Head_Art"; the text of "Loading_Text"
// (string 10237); and the art of "Background_Art". The head, the text and the art belong to the
// scaffold's root; the hoop is the caller's until it hands it to the loading progress indicator.
//
// The saved game's loading screen is the dialog "Level_Load"; the other loading screens use the
// same items on dialogs of their own.

#include <memory>
#include <string_view>

class BaseProgressTaskSequence;
class GuiW4dCommandGroup;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiProgressHoop;

inline constexpr std::string_view vlGuiSavedGameLoadingDialog = "Level_Load";

struct VLGuiLoadingScreenParts
{
    VLGuiLoadingScreenParts();
    VLGuiLoadingScreenParts(VLGuiLoadingScreenParts&&) noexcept;
    VLGuiLoadingScreenParts& operator=(VLGuiLoadingScreenParts&&) noexcept;
    // The hoop goes before the scaffold whose root holds its models.
    ~VLGuiLoadingScreenParts();

    std::unique_ptr<VLGuiDialogScaffold> pScaffold;
    std::unique_ptr<VLGuiProgressHoop> pHoop;
    // The root's.
    VLGuiDialogText* pLoadingText = nullptr;
};

// The scaffold is made on the command group when one is given (it then owns the group).
VLGuiLoadingScreenParts vlGuiBuildLoadingScreen(std::string_view dialogName,
                                                GuiW4dCommandGroup* pCommandGroup = nullptr);

// The seven steps that building a battle starts and finishes, in order and with their first
// weights: the sequence of the name, version 1, from the GUI manager's progress data when it holds
// one, else made and stored there, so that the measured times weight the later loads.
BaseProgressTaskSequence& vlGuiBattleLoadSequence(std::string_view sequenceName);
