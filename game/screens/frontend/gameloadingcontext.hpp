#pragma once
// VLGuiGameLoadingContext: the loading screen of a saved game. It loads the save in its
// constructor, behind the hoop of "Level_Load", and hands the loaded campaign to the context that
// continues it: a campaign's battle to the campaign's battle context, a quick battle to the quick
// battle's, a campaign between battles to its realm map (an empty campaign, with no realm map, to
// none).
//
// It is handed the campaign that the player leaves (none from the main menu) and where the load
// was asked for. That campaign is deleted once the load has succeeded. When both it and the save
// hold a battle, the logic world holding one, the running campaign is first kept in memory as its
// save would hold it and makes way for the read; a save that cannot be read then brings it back
// from there, its battle as it was (actors, simulation time, the wizard), and its retry save, left
// on disk meanwhile, with it. So a save that is missing or damaged anywhere never costs the running
// battle. It shows the message "Big_Message_Popup" (string 10134), over the battle when there is
// one, else over the loading screen's backdrop, and, once closed, the campaign goes back where it
// came from: the escape menu of the load menu's origin, the load menu itself from the main menu,
// the battle of a quick load (its request lowered), the campaign escape menu of a retry with the
// retry descriptor put back. Should the kept campaign not read back, the player goes to the main
// menu.
//
// A retry loads the retry save of the descriptor; one with no time point set fails as an
// unreadable save does, rather than loading the quick save. A retry that loaded deletes that
// retry save and writes a fresh retry point of the loaded campaign.

#include "game/screens/frontend/campaigndescriptor.hpp"

#include "game/screens/core/timepoint.hpp"

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiDialogScaffold;
class VLGuiMessagePopup;

class VLGuiGameLoadingContext : public GuiContext, public GuiUpdateResponder
{
public:
    // Where the load was asked for: the load menu's origins, a battle's quick load, a retry.
    enum Origin
    {
        MAIN_MENU = 0,
        CAMPAIGN_ESCAPE_MENU = 1,
        QBSP_ESCAPE_MENU = 2,
        BATTLE_LOST_MENU = 3,
        QUICK_LOAD = 4,
        RETRY = 5
    };

    // The save of the time point; an unset one loads the quick save. Takes ownership of the
    // campaign, which may be null.
    VLGuiGameLoadingContext(const VLGuiTimePoint& timePoint, VLGuiCampaign* pCampaign, Origin origin = QUICK_LOAD);
    // The retry save that the descriptor, taken out of the campaign, names. Takes ownership of the
    // campaign.
    VLGuiGameLoadingContext(const VLGuiCampaignDescriptor& retry, VLGuiCampaign* pCampaign);
    ~VLGuiGameLoadingContext() override;

    // From the start once loaded; after a failure once the message has closed.
    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiGameLoadingContext"; }
    void update() override;

    Origin origin() const { return origin_; }
    bool loaded() const { return pLoaded_ != nullptr; }
    // The campaign that was left: null when there was none or once the load succeeded.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null until loaded, and once handed on.
    VLGuiCampaign* loadedCampaign() const { return pLoaded_.get(); }
    // The failure's message while it is shown.
    const VLGuiMessagePopup* popup() const { return pPopup_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameLoadingContext& context);

private:
    // The load behind the loading screen, then the success's or the failure's consequences.
    void load(const VLGuiTimePoint& timePoint);
    std::unique_ptr<VLGuiCampaign> read(const VLGuiTimePoint& timePoint);
    GuiContext* returnContext();

    Origin origin_;
    VLGuiCampaignDescriptor retry_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLGuiCampaign> pLoaded_;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    std::unique_ptr<VLGuiMessagePopup> pPopup_;
    bool finished_ = false;
};
