#pragma once
// VLGuiRealmMapContext: the campaign between battles, on the realm map of its current realm. It
// owns the campaign and hands it on. Built, it writes the automatic saves that the campaign asks
// for ("WantsAutoSave" not 0, then cleared): a retry point, and a save titled by string 10552 with
// the scenario's name when the party stands on a region whose scenario the data base knows; then
// it shows the map and plays the menu music. Next: Options the campaign's escape menu, Character
// the character screen, a realm portal the realm map of the destination realm, a region the
// portmanteau when the campaign has one, else the region's screen.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiRealmMap;

class VLGuiRealmMapContext : public GuiContext, public GuiUpdateResponder
{
public:
    // Takes ownership of the campaign, which has its state and realms.
    explicit VLGuiRealmMapContext(VLGuiCampaign* pCampaign);
    ~VLGuiRealmMapContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiRealmMapContext"; }
    void update() override;

    // A campaign with its state and realms has a realm map; an empty one has none.
    static bool canShow(const VLGuiCampaign& campaign);

    // Null once createNextContext has deleted it.
    VLGuiRealmMap* screen() const { return pScreen_.get(); }
    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRealmMapContext& context);

private:
    void autoSave();

    bool finished_ = false;
    std::unique_ptr<VLGuiRealmMap> pScreen_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
