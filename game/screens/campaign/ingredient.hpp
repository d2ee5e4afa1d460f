#pragma once
// VLGuiIngredient: one ingredient lying in a slot of the portmanteau's shelf, drawn by its
// VLGuiIngredientVisual. Command 1 of the keyboard translator "Portmanteau" over it picks it up:
// it leaves its slot at once (the ingredient is then held by this piece alone) and follows the
// pointer, drawn at the drop coordinator's depth and not picked; command 2 puts it down on the
// drop target under the pointer when that accepts it, else back into the slot it left. Under the
// pointer it names the shelf as drop target and shows its ingredient in the spell previewer.
//
// Destroyed while carried (a screen that ends during a carry), it puts its ingredient back into
// the slot it left, so that nothing is lost from the portmanteau. Its tooltip, a VLGuiToolTip
// hanging under its visual, is let go before the visual.

#include "game/screens/campaign/ingredientcarrier.hpp"

#include "game/screens/core/tooltipowner.hpp"

#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"

#include <cstddef>
#include <memory>

class GuiTranslator;
class GuiW4dCursorTarget;
class VLGuiIngredientShelf;
class VLGuiIngredientVisual;
class VLGuiPMSpellPreviewer;
class VLGuiPMSpellPreviewerHelper;
class VLGuiToolTip;
class VLLogIngredient;
class VLLogIngredientShelf;

class VLGuiIngredient : public GuiCursorTarget,
                        public GuiDragHandler,
                        public VLGuiIngredientCarrier,
                        public VLGuiToolTipOwner
{
public:
    // The ingredient lies in a slot of the shelf's logic shelf; a new visual shows it there.
    VLGuiIngredient(VLLogIngredient* pIngredient, VLGuiIngredientShelf* pShelf, VLGuiPMSpellPreviewer* pPreviewer);
    // The same, adopting a visual carried out of a talisman (ownership passes), which moves to the slot.
    VLGuiIngredient(VLLogIngredient* pIngredient, VLGuiIngredientShelf* pShelf, VLGuiPMSpellPreviewer* pPreviewer,
                    VLGuiIngredientVisual* pVisual);
    ~VLGuiIngredient() override;

    string name() const override { return "VLGuiIngredient"; }

    VLLogIngredient* ingredient() const { return pIngredient_; }
    // The slot it lies in, or the one it left while carried.
    std::size_t slot() const { return slot_; }
    bool isCarried() const { return carried_; }
    const VLGuiIngredientVisual& visual() const { return *pVisual_; }

    // The tooltip's text: 10027 with the ingredient's name and the names of the spells it makes at
    // CHAOS, NEUTRAL and LAW, each 10026 where it makes none.
    string toolTipText() const;

    // GuiDragHandler: command 2 puts it down.
    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent&) override { return false; }
    void cursorMoved(const GuiCursor&) override {}

    void moveToShelf(VLGuiIngredientShelf* pShelf, std::size_t slot) override;
    void moveToTalisman(VLGuiTalisman* pTalisman) override;

    // A tooltip of the art data's "Ingredient_Tooltip" item beside the visual, with toolTipText.
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngredient& ingredient);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    void buildPicking();
    void moveToSlot();

    VLLogIngredient* pIngredient_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
    VLGuiIngredientShelf* pShelf_;
    // Outlives the pieces: the put-back of a carried ingredient at destruction uses it.
    VLLogIngredientShelf* pLogicShelf_;
    std::unique_ptr<VLGuiPMSpellPreviewerHelper> pHelper_;
    VLGuiIngredientVisual* pVisual_;
    std::size_t slot_ = 0;
    bool carried_ = false;
    // Held by the input event manager while shown.
    VLGuiToolTip* pToolTip_ = nullptr;
};

