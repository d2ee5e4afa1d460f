#pragma once
// VLGuiIngredientShelf: the portmanteau's ingredient shelf on its screen: three rows of six slots
// (row n's first slot at the item "First_Ingredient_Shelf_<n>", each further slot one step of the
// item "Next_Ingredient" on), a placeholder art behind each row ("Shelf_Placeholder_<n>") and a
// VLGuiIngredient for each filled slot. The placeholders are its picking shape; an ingredient
// lying on it names the shelf as drop target too. It takes an ingredient put down on it into the
// free slot nearest the pointer, and never a talisman.

#include "game/screens/campaign/portmanteaudroptarget.hpp"

#include "gui/cursortarget.hpp"
#include "maths/transform2d.hpp"

#include <cstddef>
#include <memory>

class GuiW4dCursorTarget;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiPMSpellPreviewer;
class VLGuiPortmanteauArtData;
class VLGuiPortmanteauDropCoordinator;
class VLLogIngredientShelf;

class VLGuiIngredientShelf : public GuiCursorTarget, public VLGuiPortmanteauDropTarget
{
public:
    static constexpr std::size_t N_SLOTS = 18;

    // A cursor target of the scaffold's command group, which owns it; the rest is not owned.
    VLGuiIngredientShelf(VLLogIngredientShelf& logicShelf, VLGuiPortmanteauDropCoordinator& coordinator,
                         VLGuiPMSpellPreviewer* pPreviewer, VLGuiDialogScaffold& scaffold,
                         const VLGuiPortmanteauArtData& artData, const VLGuiDialogData& dialog);
    // Deletes its picking record and the placeholder arts; its ingredients go with the group.
    ~VLGuiIngredientShelf() override;

    string name() const override { return "VLGuiIngredientShelf"; }

    // Slot i modulo 18.
    const MexTransform2d& slotTransform(std::size_t i) const { return slots_[i % N_SLOTS]; }
    VLLogIngredientShelf& logicShelf() const { return *pLogicShelf_; }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }
    VLGuiPortmanteauDropCoordinator& dropCoordinator() const { return *pCoordinator_; }
    const VLGuiPortmanteauArtData& artData() const { return *pArtData_; }
    VLGuiPMSpellPreviewer* previewer() const { return pPreviewer_; }

    // The empty slot nearest the pointer (squared distance in the dialog's plane; the lower index
    // of equal distances); N_SLOTS when none is empty.
    std::size_t nearestFreeSlot() const;

    bool canAcceptTalisman(const VLGuiTalisman&) const override { return false; }
    bool canAcceptIngredient(const VLGuiIngredientCarrier& carrier) const override;
    void acceptTalisman(VLGuiTalisman*) override {}
    void acceptIngredient(VLGuiIngredientCarrier* pCarrier) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngredientShelf& shelf);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;

private:
    MexTransform2d slots_[N_SLOTS];
    VLLogIngredientShelf* pLogicShelf_;
    VLGuiDialogScaffold* pScaffold_;
    VLGuiPortmanteauDropCoordinator* pCoordinator_;
    const VLGuiPortmanteauArtData* pArtData_;
    VLGuiPMSpellPreviewer* pPreviewer_;
    VLGuiDialogArt* pPlaceholders_[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
};
