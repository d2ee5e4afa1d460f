#pragma once
// VLGuiQBSPGameLoadingScreen: the screen "QBSP_Game_Load". Its first update builds the quick
// battle synchronously: the player's character goes into a new cast of characters, the game data
// are filled from the options record, the open slots' races are declared, and the campaign is
// given the data and the cast and starts its battle under its rule (timed score or the default
// victory rule).

#include "game/screens/frontend/qbspoptions.hpp"

#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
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
    // Gives the loaded campaign away; null before the load or once taken.
    VLGuiCampaign* takeCampaign() { return pCampaign_.release(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameLoadingScreen& screen);

private:
    void load();
    void setUpGameData(VLLogGameData& gameData) const;

    bool done_ = false;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    VLGuiQBSPOptions options_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
};
