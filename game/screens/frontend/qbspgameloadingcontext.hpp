#pragma once
// VLGuiQBSPGameLoadingContext: the loading screen of a single-player quick battle. It owns the
// screen, which builds the battle in its first update; its one exit hands the loaded campaign to
// the quick battle's in-game context.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiQBSPGameLoadingScreen;
class VLGuiQBSPOptions;
class VLLogCharacterData;

class VLGuiQBSPGameLoadingContext : public GuiContext, public GuiUpdateResponder
{
public:
    // With configurable statistics (`statisticsAndTalisman_` 1) the character's statistics are
    // committed first, so that bought upgrades can no longer be refunded.
    VLGuiQBSPGameLoadingContext(std::unique_ptr<VLLogCharacterData> pCharacter, const VLGuiQBSPOptions& options);
    ~VLGuiQBSPGameLoadingContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    // Asked once, when finished: the screen is deleted and a VLGuiQBSPInGameContext takes the campaign.
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBSPGameLoadingContext"; }
    void update() override;

    // Null once the next context is made.
    VLGuiQBSPGameLoadingScreen* screen() const { return pScreen_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameLoadingContext& context);

private:
    std::unique_ptr<VLGuiQBSPGameLoadingScreen> pScreen_;
    bool finished_ = false;
};
