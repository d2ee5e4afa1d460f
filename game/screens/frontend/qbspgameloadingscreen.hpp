#pragma once
// VLGuiQBSPGameLoadingScreen: the loading screen of a single-player quick battle, the dialog
// "QBSP_Game_Load" built as every loading screen is (vlGuiBuildLoadingScreen). Its first update
// builds the battle synchronously while the hoop shows the progress: the player's character goes
// into a new cast of characters, the game data are filled from the options record, the open
// slots' races are declared (the player's slot 0 first, as PC, the others AI), and the campaign
// is given the data and the cast and starts its battle under its rule: the timed score's limit of
// the game time in minutes, or the default victory rule.
//
// The load runs under the weighted load-step sequence "Load_QBSP_Game" (version 1) of the GUI
// manager's progress data, which the battle's build steps through; a run without it stores a new
// one, whose measured times weight the later loads.

#include "game/screens/frontend/qbspoptions.hpp"

#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class BaseProgressTaskSequence;
class VLGuiCampaign;
class VLGuiDialogScaffold;
class VLGuiProgressHoop;
class VLLogCastOfCharacters;
class VLLogCharacterData;
class VLLogGameData;

class VLGuiQBSPGameLoadingScreen : public GuiUpdateResponder
{
public:
    VLGuiQBSPGameLoadingScreen(std::unique_ptr<VLLogCharacterData> pCharacter, const VLGuiQBSPOptions& options);
    ~VLGuiQBSPGameLoadingScreen() override;

    string name() const override { return "VLGuiQBSPGameLoadingScreen"; }
    void update() override;

    bool isFinished() const { return done_; }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }
    // Null once the load has handed it to the progress indicator.
    VLGuiProgressHoop* hoop() const { return pHoop_.get(); }
    // Gives the loaded campaign away; null before the load or once taken.
    VLGuiCampaign* takeCampaign() { return pCampaign_.release(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameLoadingScreen& screen);

    // The sequence "Load_QBSP_Game" of the progress data, made and stored there when missing.
    static BaseProgressTaskSequence& loadSequence();
    // Fills the game data from the record and gives the scenario the open slots' races.
    static void setUpGameData(const VLGuiQBSPOptions& options, VLLogGameData& gameData);

private:
    void load();

    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    bool done_ = false;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    VLGuiQBSPOptions options_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
    std::unique_ptr<VLGuiProgressHoop> pHoop_;
};
