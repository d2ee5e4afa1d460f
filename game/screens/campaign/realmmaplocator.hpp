#pragma once
// VLGuiRealmMapLocator: a region or a realm portal of the realm map, the model placed on the
// landscape that the player points at and clicks. A left press on the model (command 1 of the
// "Realm_Map" translator) tells the listeners with click kind SELECT; the locator's trigger zones
// tell them with ENTER when the armed party leader reaches one. While the listeners are told,
// isNotifying is true and clickKind says why.
//
// The model plays its animations under three animation ids: the state (1: "hide", "reveal",
// "show_incomplete_locked", "show_complete_unlocked", "show_complete_locked"), the cursor (2:
// "on_idle", "on_cursor_enter", "on_select") and the sound (3: "cursor_enter_sound",
// "selection_sound"). A model without one of them plays nothing for it.
//
// The anchor is an entity under the dialog's root kept over the model on screen, at which the
// locator's tooltip stands; the locator keeps it there, and the tooltip on the screen, each time
// placeAnchor runs (every frame).

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/tooltipowner.hpp"

#include "gui/cursortarget.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class GuiTranslator;
class MexPoint2d;
class MexPoint3d;
class VLGuiDialogItemData;
class VLGuiScaffoldRoot;
class VLGuiToolTip;
class VLLogCampaignState;
class W4dEntity;
class W4dScene;

class VLGuiRealmMapLocator : public GuiCursorTarget, public VLGuiNotifyingWidget, public VLGuiToolTipOwner
{
public:
    enum ClickKind : int
    {
        SELECT = 0,
        ENTER = 1
    };
    // The animation ids of the model's plans.
    enum AnimationKind : std::uint32_t
    {
        STATE = 1,
        CURSOR = 2,
        SOUND = 3
    };
    enum CursorVisual : int
    {
        ON_IDLE = 0,
        ON_CURSOR_ENTER = 1,
        ON_SELECT = 2
    };

    // A tooltip still out forgets the locator; then the anchor goes.
    ~VLGuiRealmMapLocator() override;

    string name() const override { return "VLGuiRealmMapLocator"; }

    // The model's world position.
    MexPoint3d position() const;
    // The locator stands where the campaign state puts the party.
    virtual bool isCurrent(const VLLogCampaignState& state) const = 0;
    // Where the party starts when the locator is current.
    virtual MexPoint2d startPoint(const VLLogCampaignState& state) const = 0;
    // To be revealed by the tour.
    virtual bool isNewlyRevealed() const = 0;
    // Plays "reveal" from the start time and reveals it in the campaign data; the end time
    // becomes the start time plus the reveal's length.
    virtual void revealAt(double startTime, double* pEndTime) = 0;
    virtual bool isSelected() const = 0;
    // Arms the trigger zones for the leader's identity.
    virtual void select(std::uint32_t leaderIdentity) = 0;
    virtual void deselect() = 0;
    // The party's new position once the locator is entered.
    virtual void applyToCampaignState(VLLogCampaignState& state) const = 0;
    // "on_cursor_enter" while the pointer is over, else "on_select" while selected, else "on_idle".
    void refreshCursorVisual();
    void playCursorEnterSound();

    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override { pToolTip_ = nullptr; }

    void addListener(VLGuiWidgetListener* pListener) override { listeners_.addListener(pListener); }
    void removeListener(VLGuiWidgetListener* pListener) override { listeners_.removeListener(pListener); }
    std::size_t nListeners() const { return listeners_.nListeners(); }

    int clickKind() const { return clickKind_; }
    bool isNotifying() const { return notifying_; }
    bool isCursorOver() const { return cursorOver_; }
    // The cursor visual playing, -1 before the first.
    int cursorAnimation() const { return cursorAnimation_; }
    W4dEntity& model() const { return *pModel_; }
    W4dEntity& anchor() const { return *pAnchor_; }
    // The anchor to the dialog point over the model, as the scene's camera shows it.
    void placeAnchor();
    // The dialog point (y up) at which the scene's camera shows the world point; false without a
    // camera or a viewport.
    bool dialogPoint(const MexPoint3d& world, MexPoint2d* pPoint) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRealmMapLocator& locator);

protected:
    // On the group of the realm map's scaffold; the model becomes pickable for the locator.
    VLGuiRealmMapLocator(GuiW4dCommandGroup& group, W4dEntity* pModel, const VLGuiScaffoldRoot& root, W4dScene& scene,
                         const VLGuiDialogItemData& toolTipItem);

    void notify(ClickKind kind);
    // The locator's tooltip text; empty gives none.
    virtual string toolTipText() const = 0;

    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    VLGuiNotifyingWidgetHelper listeners_;
    int cursorAnimation_ = -1;
    int clickKind_ = SELECT;
    bool notifying_ = false;
    bool cursorOver_ = false;
    W4dEntity* pModel_;
    const VLGuiScaffoldRoot& root_;
    W4dScene& scene_;
    const VLGuiDialogItemData& toolTipItem_;
    GuiW4dCursorTarget binding_;
    W4dEntity* pAnchor_;
    VLGuiToolTip* pToolTip_ = nullptr;
};

// The model's animation of the kind and name, played: the state kind adds to what plays, the
// cursor and sound kinds first clear their own plans. The end time is the start time plus the
// animation's length (the start time for a model without it). Repetitions 0xFFFFFFFF play
// without end.
double vlGuiPlayLocatorAnimation(W4dEntity& model, VLGuiRealmMapLocator::AnimationKind kind, std::string_view name,
                                 double startTime, std::uint32_t repetitions);
// The same from the world clock's present time.
double vlGuiPlayLocatorAnimation(W4dEntity& model, VLGuiRealmMapLocator::AnimationKind kind, std::string_view name,
                                 std::uint32_t repetitions);
