#pragma once
// VLGuiSpellIcon: one spell of the player's wizard on the heads-up display, standing in a slot of
// the overlay's inventory bank. It shows the spell's picture (the cell of the spell data's
// texture name in the item's atlas, the placeholder when the atlas lacks it), a recharge shade,
// one of 25 slice models (slice 24 x mana / cost, 24 at or above the cost), and a spinning
// highlight while the spell is the current resource. A click makes it current, so that the next
// right click in the battle casts the spell there; a double click on a summoning spell also
// selects every mobile actor of the local race of the class it summons. The cursor over a
// target shows why a cast would fail; each cast remembers the icon with the overlay.
//
// The icon is disabled (drawn at alpha 0.3, never current) while a spell bound to the control
// limit finds its caster at the limit, and for good once its spell goes.
//
// The item "Spell_Icon" gives the model, depth and scale, "TXW_Placeholder_Texture" (atlas and
// placeholder picture), "Grad_Model", "Grad_Relative_Depth", "Slices_Model_Root" and
// "Slices_Relative_Depth"; "Spell_Icon_Tooltip" the tooltip (string 1001: the spell's name and
// its cost). The slice prototypes, the spin and the "in game options" / "spell icon axis
// markers" switch are made once a run and shared by every icon.

#include "game/screens/ingame/cursormodesource.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "game/screens/core/tooltipowner.hpp"

#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/spells/spellobserver.hpp"

#include "gui/pushbutton.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

class GuiW4dBoundedIdMapper;
class VLGuiDialogData;
class VLGuiIngameCommandGroup;
class VLGuiIngameOverlay;
class VLGuiIngameScaffold;
class VLGuiResourceBank;
class VLGuiSpellIconState;
class VLGuiToolTip;
class VLLogSpell;
class W4dEntity;

class VLGuiSpellIcon : public GuiPushButton,
                       public VLGuiResource,
                       public VLLogSpellObserver,
                       public VLGuiCursorModeSource,
                       public VLGuiResourceBankEntry,
                       public VLGuiToolTipOwner
{
public:
    // Takes a pick id, a slot of the bank and the spell's deletion observer slot.
    VLGuiSpellIcon(VLLogSpell& spell, GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& bank,
                   const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup,
                   VLGuiIngameOverlay& overlay);
    ~VLGuiSpellIcon() override;

    string name() const override { return "VLGuiSpellIcon"; }

    // The resource: casts where the spell allows it, each remembered with the overlay.
    void orderToPoint(const MexPoint3d& point) override;
    // At the object's place; remembered whether or not a cast happened.
    void orderOntoHandHeld(VLLogHandHeldObject& object) override;
    void orderOntoCorpse(VLLogCorpse& corpse) override;
    void orderOntoActor(VLLogActor& actor) override;
    std::int32_t defaultCursor() const override;
    std::int32_t cursorForPoint(const MexPoint3d& point) const override;
    std::int32_t cursorForHandHeld(const VLLogHandHeldObject& object) const override;
    std::int32_t cursorForCorpse(const VLLogCorpse& corpse) const override;
    std::int32_t cursorForActor(const VLLogActor& actor) const override;
    // The highlight shown and the cost pending on the caster's mana, and back.
    void activate() override;
    void deactivate() override;

    // The spell is going: forgotten, released and disabled; the icon stays.
    void spellDeleted(VLLogSpell* pSpell) override;

    // DEFAULT_CURSOR over the icon.
    std::int32_t cursorMode() override;

    void place(const MexTransform2d& slot) override;
    string entryName() const override;

    // The repeat step, then the recharge shade and the control limit.
    void update() override;
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    // Null once the spell went.
    VLLogSpell* spell() const;
    std::uint32_t sliceIndex() const;
    float alpha() const;
    // The times a slice model was replaced.
    std::uint32_t sliceChanges() const;
    W4dEntity& iconEntity() const;
    W4dEntity& highlightEntity() const;
    W4dEntity& slicesEntity() const;
    // The spell's picture shows (false: the placeholder).
    bool showsSpellPicture() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSpellIcon& icon);

protected:
    void clicked() override;
    void buttonCursorEntered() override;
    void buttonCursorLeft() override;
    void cursorTargetDisabledStateChanged(bool disabled) override;

private:
    // The cursor mode of a can-cast test's result; DEFAULT_CURSOR without a spell.
    static std::int32_t cursorOfResult(VLLogCastResult result);
    std::int32_t cursorOfTest(const std::function<void(const VLLogSpell&, VLLogCastResult*)>& canCast) const;
    void remembered();

    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiResourceBank* pBank_;
    std::unique_ptr<VLGuiSpellIconState> pState_;
    std::uint32_t pickId_ = 0;
    VLGuiToolTip* pToolTip_ = nullptr;
};
