#pragma once
// VLGuiTalisman: one talisman of a bank on the portmanteau screen, drawn by its
// VLGuiTalismanVisual at its place in the bank. Command 1 of the keyboard translator
// "Portmanteau" within the art data's spell radius of a talisman holding an ingredient carries
// the ingredient out of it (the talisman looks empty meanwhile; the portmanteau changes only at
// the put-down); outside the radius, when talismans may move, it carries the whole talisman.
// Command 2 puts the piece down on the drop target under the pointer when that accepts it, else
// the piece goes back. Under the pointer it is the drop target and shows its ingredient (or a
// blank, when empty) in the spell previewer.
//
// Destroyed while carried, the carry is abandoned: the portmanteau holds everything as before.
// Its tooltip, a VLGuiToolTip hanging under its visual, is let go before the visual.

#include "game/screens/campaign/ingredientcarrier.hpp"
#include "game/screens/campaign/portmanteaudroptarget.hpp"

#include "game/screens/core/tooltipowner.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"

#include <cstddef>
#include <memory>

class GuiW4dCursorTarget;
class VLGuiIngredientShelf;
class VLGuiIngredientVisual;
class VLGuiPMSpellPreviewer;
class VLGuiPMSpellPreviewerHelper;
class VLGuiTalismanBank;
class VLGuiTalismanVisual;
class VLGuiToolTip;
class VLLogIngredient;
class VLLogTalisman;

class VLGuiTalisman : public GuiCursorTarget,
                      public VLGuiPortmanteauDropTarget,
                      public GuiDragHandler,
                      public VLGuiIngredientCarrier,
                      public VLGuiWidgetListener,
                      public VLGuiToolTipOwner
{
public:
    enum CarryMode
    {
        NOT_CARRIED = 0,
        CARRYING_INGREDIENT = 1,
        CARRIED_WHOLE = 2
    };

    // The talisman lies in the bank's logic bank; it joins the bank's set.
    VLGuiTalisman(VLLogTalisman* pTalisman, VLGuiTalismanBank* pBank, VLGuiPMSpellPreviewer* pPreviewer,
                  bool movable);
    ~VLGuiTalisman() override;

    string name() const override { return "VLGuiTalisman"; }

    VLLogTalisman& logicTalisman() const { return *pTalisman_; }
    VLGuiTalismanBank& bank() const { return *pBank_; }
    const VLGuiTalismanVisual& visual() const { return *pVisual_; }
    CarryMode carryMode() const { return mode_; }
    bool isEmpty() const;

    void moveToBank(VLGuiTalismanBank* pBank);
    void moveToPlace();
    // Its spell's picture and cost; its alignment's picture when it makes no spell. A tooltip of
    // its that is up takes its text anew.
    void redraw();
    // The talisman takes the ingredient and redraws.
    void setIngredient(VLLogIngredient* pIngredient);

    // The tooltip's text: an empty talisman's alignment (10029 law, 10031 chaos, 10030 neutral);
    // else 10032 with the spell's name (or 10026), the ingredient's name, the spell's description
    // (or 10033) and its cost for this portmanteau (or "-").
    string toolTipText() const;

    bool canAcceptTalisman(const VLGuiTalisman& talisman) const override;
    bool canAcceptIngredient(const VLGuiIngredientCarrier&) const override { return true; }
    void acceptTalisman(VLGuiTalisman* pTalisman) override;
    void acceptIngredient(VLGuiIngredientCarrier* pCarrier) override;

    // GuiDragHandler: command 2 puts the piece down.
    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent&) override { return false; }
    void cursorMoved(const GuiCursor&) override {}

    void moveToShelf(VLGuiIngredientShelf* pShelf, std::size_t slot) override;
    void moveToTalisman(VLGuiTalisman* pTalisman) override;

    // From its bank: to its place, and redrawn.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // A tooltip of the art data's "Talisman_Tooltip" item beside the visual, with toolTipText.
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiTalisman& talisman);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    void showInSource(std::size_t source);

    VLLogTalisman* pTalisman_;
    VLGuiTalismanBank* pBank_;
    std::unique_ptr<VLGuiPMSpellPreviewerHelper> pHelper_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
    VLGuiTalismanVisual* pVisual_ = nullptr;
    VLGuiIngredientVisual* pCarried_ = nullptr;
    CarryMode mode_ = NOT_CARRIED;
    bool movable_;
    // Held by the input event manager while shown.
    VLGuiToolTip* pToolTip_ = nullptr;
};
