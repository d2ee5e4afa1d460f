#pragma once
// VLGuiGameSavingContext: the quick save of a single-player battle. Made, it shows the dialog
// "Game_Saving_Screen" (its item "Message" with string 10550, no pointer) and draws one frame;
// finished from the start, it writes the campaign to the quick save when the sequencer asks it
// for its successor (a failure is not reported: the battle goes on from where it was) and hands
// the campaign back to the battle's context: the campaign's for a single-player game, else the
// quick battle's.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiDialogScaffold;

class VLGuiGameSavingContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiGameSavingContext(VLGuiCampaign* pCampaign);
    ~VLGuiGameSavingContext() override;

    bool isFinished() const override { return true; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiGameSavingContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameSavingContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
};
