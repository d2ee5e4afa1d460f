#pragma once
// VLGuiTalismanBank: one of the portmanteau's three talisman banks on its screen: six places in a
// row (place 0 at the bank's first-talisman item, each further place one step of the item
// "Next_Talisman" on, all at the first item's depth), a placeholder art behind them, which is its
// picking shape, and a VLGuiTalisman for each talisman of the logic bank. It takes a talisman put
// down on it while the logic bank is not full, and never an ingredient. Its talismans listen to
// it: each notification moves them to their places and redraws them.
//
// It keeps its talismans in the order they joined it.

#include "game/screens/campaign/portmanteaudroptarget.hpp"

#include "game/screens/core/notifyingwidget.hpp"

#include "game/data/enumerations.hpp"

#include "containers/vector.hpp"
#include "gui/cursortarget.hpp"
#include "maths/transform2d.hpp"

#include <cstddef>
#include <memory>

class GuiW4dCursorTarget;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiNotifyingWidgetHelper;
class VLGuiPMSpellPreviewer;
class VLGuiPortmanteauArtData;
class VLGuiPortmanteauDropCoordinator;
class VLGuiTalisman;
class VLLogTalismanBank;

class VLGuiTalismanBank : public GuiCursorTarget, public VLGuiPortmanteauDropTarget, public VLGuiNotifyingWidget
{
public:
    static constexpr std::size_t N_PLACES = 6;

    // A cursor target of the scaffold's command group, which owns it; the rest is not owned.
    VLGuiTalismanBank(VLLogTalismanBank& logicBank, VLGuiPortmanteauDropCoordinator& coordinator,
                      VLGuiPMSpellPreviewer* pPreviewer, VLGuiDialogScaffold& scaffold,
                      const VLGuiDialogItemData& firstTalisman, const VLGuiDialogItemData& placeholder,
                      const VLGuiPortmanteauArtData& artData, const VLGuiDialogData& dialog, bool movableTalismans);
    // Deletes its talismans, then its picking record and the placeholder art.
    ~VLGuiTalismanBank() override;

    string name() const override { return "VLGuiTalismanBank"; }

    float depth() const { return depth_; }
    // Place i modulo 6.
    const MexTransform2d& placeTransform(std::size_t i) const { return places_[i % N_PLACES]; }
    VLLogTalismanBank& logicBank() const { return *pLogicBank_; }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }
    VLGuiPortmanteauDropCoordinator& dropCoordinator() const { return *pCoordinator_; }
    const VLGuiPortmanteauArtData& artData() const { return *pArtData_; }
    const ctl_vector<VLGuiTalisman*>& talismans() const { return talismans_; }

    // LAW to CHAOS to NEUTRAL to LAW; the talismans redraw. The new alignment.
    Alignment toggleAlignment();
    void notifyTalismans();
    // The talisman joins the set and listens; or leaves both.
    void addTalisman(VLGuiTalisman* pTalisman);
    void removeTalisman(VLGuiTalisman* pTalisman);

    bool canAcceptTalisman(const VLGuiTalisman& talisman) const override;
    bool canAcceptIngredient(const VLGuiIngredientCarrier&) const override { return false; }
    void acceptTalisman(VLGuiTalisman* pTalisman) override;
    void acceptIngredient(VLGuiIngredientCarrier*) override {}

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiTalismanBank& bank);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;

private:
    MexTransform2d places_[N_PLACES];
    float depth_;
    VLLogTalismanBank* pLogicBank_;
    VLGuiDialogScaffold* pScaffold_;
    VLGuiPortmanteauDropCoordinator* pCoordinator_;
    const VLGuiPortmanteauArtData* pArtData_;
    VLGuiDialogArt* pPlaceholder_ = nullptr;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pListeners_;
    ctl_vector<VLGuiTalisman*> talismans_;
};
