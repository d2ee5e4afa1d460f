/*
 * Draws one castable spell as three models (picture, recharge slice and highlight) and turns
 * orders from the battle into casts. A click hands the icon to the resource manager; orders and
 * cursor queries that arrive later run the spell's can-cast tests. The models and the borrowed
 * pointers live in a state object, built once the pick id and the bank slot are known because it
 * needs both. The shade is polled: update() compares mana with cost and swaps the slice model when
 * the index changes. The spell may be deleted before the icon, so code that runs after
 * construction tests the spell pointer before using it.
 */
#include "game/screens/ingame/spellicon.hpp"

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/axismarker.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/spelldata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/timedangleplan.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "world/entityplan.hpp"
#include "world/uvplans.hpp"

#include <array>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

namespace
{
constexpr std::uint32_t N_SLICES = 25;
// Both the last valid index and the multiplier of the recharge fraction, so a full charge lands on
// slice 24 and not one past the end.
constexpr std::uint32_t FULL_SLICE = N_SLICES - 1;
constexpr float DISABLED_ALPHA = 0.3f;
// A year: the picture holds for as long as a battle could.
constexpr double PICTURE_DURATION = 31536000.0;
// showSpellPicture() clears this id before it adds its plan under the same id, so two picture
// plans do not pile up on the icon model.
constexpr std::uint32_t PICTURE_ANIMATION_ID = 1;
// At one turn a second this lasts about eleven and a half days.
constexpr std::uint32_t SPIN_REPETITIONS = 1000000;

bool axisMarkers()
{
    // Read at the first call and kept, so a change in the registry takes effect at the next run.
    static const bool on = SysRegistry::instance().queryIntegerValue("in game options", "spell icon axis markers",
                                                                     SysRegistry::CURRENT_USER) != 0;
    return on;
}

// The shared slice prototypes, root00 to root24, made by the first icon of the run.
const std::array<const W4dEntity*, N_SLICES>& slicePrototypes(const VLGuiDialogItemData& item)
{
    // The initialiser runs at the first call, so the item of a later call has no influence on the
    // slices. The array stays allocated for the rest of the run, because the icons keep copying
    // from it.
    static const std::array<const W4dEntity*, N_SLICES>* pSlices = [&item] {
        auto* pMade = new std::array<const W4dEntity*, N_SLICES>{};
        const string root = vlGuiFirstValue(item, "Slices_Model_Root");
        for (std::uint32_t i = 0; i < N_SLICES; ++i)
        {
            // Indices below ten are padded to two digits: 7 gives the root followed by "07", 12
            // the root followed by "12".
            const std::string name = std::string(root.view()) + (i < 10 ? "0" : "") + std::to_string(i);
            (*pMade)[i] = &vlGuiArtPrototype(string(name), &item);
            // The art comes back as const while the registry takes a mutable entity, hence the
            // cast.
            VLPhysEntityIdRegistry::instance().assignGuiId(const_cast<W4dEntity&>(*(*pMade)[i]));
        }
        return pMade;
    }();
    return *pSlices;
}

// One turn a second about the axis (1, 0, 0) through the first icon's highlight position.
const W4dEntityPlan::MotionPlanPtr& highlightSpin(const MexPoint3d& position)
{
    // Made at the first call; the position passed by later icons is ignored.
    static const W4dEntityPlan::MotionPlanPtr* pSpin = [&position] {
        PhysTimedAnglePlan::Angles angles(new ctl_vector<MexRadians>);
        PhysTimedAnglePlan::Times times(new ctl_vector<float>);
        const double pi = std::numbers::pi;
        for (const double angle : {0.0, pi / 2, pi, 3 * pi / 2, 2 * pi})
            angles->push_back(MexRadians(angle));
        // One time fewer than there are angles: the first angle is the start, and each time ends a
        // quarter turn. The quarter from pi/2 to pi, for example, ends at 0.5.
        for (const float time : {0.25f, 0.5f, 0.75f, 1.0f})
            times->push_back(time);
        return new W4dEntityPlan::MotionPlanPtr(
            new PhysTimedAnglePlan(angles, times, MexVec3(1.0f, 0.0f, 0.0f), position));
    }();
    return *pSpin;
}

float relativeDepth(const VLGuiDialogItemData& item, std::string_view name)
{
    // Zero, the icon's own depth, stands unless a number is written over it.
    float value = 0.0f;
    vlGuiFirstNumber(item, name, &value);
    return value;
}
} // namespace

// Holds the models of one icon and what they are drawn from. It owns the three models; the
// scaffold, managers, overlay, dialog items and spell are borrowed, and the dialog items must
// outlive it because their addresses are kept.
class VLGuiSpellIconState
{
public:
    VLGuiSpellIconState(VLLogSpell& spell, const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                        const MexTransform2d& slot, VLGuiIngameScaffold& scaffold,
                        VLGuiIngameCommandGroup& commandGroup, VLGuiIngameOverlay& overlay, std::uint32_t pickId);
    ~VLGuiSpellIconState();
    VLGuiSpellIconState(const VLGuiSpellIconState&) = delete;
    VLGuiSpellIconState& operator=(const VLGuiSpellIconState&) = delete;

    const VLGuiScaffoldRootBase& root() const { return pScaffold_->root(); }
    // A copy of the prototype under the root at the slot, the depth offset from the icon's, scaled
    // as the icon; under the icon model when there is one, keeping its place.
    W4dEntity* placedCopy(const W4dEntity& prototype, const MexTransform2d& slot, float extraDepth,
                          std::uint32_t pickId) const;
    void showSpellPicture();
    void showSlice(std::uint32_t index);
    void applyAlpha() const;

    // Must be null until the first placedCopy() returns, since that call uses it to tell the icon
    // model from the models attached to it.
    W4dEntity* pIconEntity_ = nullptr;
    W4dEntity* pGradEntity_ = nullptr;
    W4dEntity* pSlicesEntity_ = nullptr;
    // Has to match the model in pSlicesEntity_, because update() skips the swap when the index is
    // unchanged.
    std::uint32_t sliceIndex_ = FULL_SLICE;
    // Kept here as well as on the models, so that a slice made later can take it over.
    float alpha_ = 1.0f;
    // A copy, so that the entry name and the tooltip still have a name after the spell is gone.
    string spellName_;
    // The last cost read from the spell; it stays in use for the shade and the tooltip once the
    // spell is gone.
    std::int32_t cost_ = 0;
    VLLogSpell* pSpell_;
    VLGuiIngameScaffold* pScaffold_;
    VLGuiResourceManager* pResourceManager_;
    VLGuiIngameOverlay* pOverlay_;
    VLGuiIngameCommandGroup* pCommandGroup_;
    const VLGuiDialogItemData* pToolTipItem_;
    const VLGuiDialogItemData* pIconItem_;
    bool spellPicture_ = false;
    std::uint32_t sliceChanges_ = 0;
};

VLGuiSpellIconState::VLGuiSpellIconState(VLLogSpell& spell, const VLGuiDialogItemData& iconItem,
                                         const VLGuiDialogItemData& toolTipItem, const MexTransform2d& slot,
                                         VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup,
                                         VLGuiIngameOverlay& overlay, std::uint32_t pickId)
    : spellName_(spell.name()),
      cost_(spell.cost()),
      pSpell_(&spell),
      pScaffold_(&scaffold),
      pResourceManager_(&commandGroup.resourceManager()),
      pOverlay_(&overlay),
      pCommandGroup_(&commandGroup),
      pToolTipItem_(&toolTipItem),
      pIconItem_(&iconItem)
{
    // Comes first: the highlight and the slice made below attach themselves to this model.
    pIconEntity_ = placedCopy(vlGuiArtPrototype(iconItem.model(), &iconItem), slot, 0.0f, pickId);
    showSpellPicture();

    pGradEntity_ = placedCopy(vlGuiArtPrototype(vlGuiFirstValue(iconItem, "Grad_Model"), &iconItem), slot,
                              relativeDepth(iconItem, "Grad_Relative_Depth"), pickId);
    pGradEntity_->visible(false);
    if (axisMarkers())
    {
        new VLPhysAxisMarker(pIconEntity_, MexTransform3d());
        new VLPhysAxisMarker(pGradEntity_, MexTransform3d());
    }

    // Starts at the full slice, in agreement with sliceIndex_; the first update() brings it in
    // line with the mana.
    pSlicesEntity_ = placedCopy(*slicePrototypes(iconItem)[FULL_SLICE], slot,
                                relativeDepth(iconItem, "Slices_Relative_Depth"), pickId);

    // The position is read after the highlight was attached, so it is relative to the icon model.
    // The spin starts now and goes on while the highlight is hidden; activate() and deactivate()
    // just switch its visibility.
    const W4dEntityPlan::MotionPlanPtr& spin = highlightSpin(pGradEntity_->localTransform().position());
    pGradEntity_->entityPlanForEdit().motionPlan(spin, SimManager::instance().simTime().time(), SPIN_REPETITIONS);
}

VLGuiSpellIconState::~VLGuiSpellIconState()
{
    // The highlight and the slice go with it.
    delete pIconEntity_;
}

W4dEntity* VLGuiSpellIconState::placedCopy(const W4dEntity& prototype, const MexTransform2d& slot, float extraDepth,
                                           std::uint32_t pickId) const
{
    auto* pEntity = new W4dEntity(prototype, root().rootEntity(),
                                  root().itemTransform(slot, pIconItem_->depth() + extraDepth));
    vlGuiScaleArt(*pEntity, pIconItem_->scale(), root());
    // All models of an icon carry the same pick id, the one the id mapper gave for the button.
    pEntity->clientData(pickId);
    VLPhysEntityIdRegistry::instance().assignGuiId(*pEntity);
    // Null during the first call, which makes the icon model itself. Later copies become its
    // children, so they move with it and are deleted with it.
    if (pIconEntity_)
        pEntity->attachTo(pIconEntity_);
    return pEntity;
}

// Switches the icon model from the atlas's placeholder cell to the cell of the spell's picture.
// Each early return leaves the model's texture as the prototype has it and spellPicture_ false.
void VLGuiSpellIconState::showSpellPicture()
{
    // Two values are needed: the atlas name, then the name of the placeholder within it.
    const ctl_vector<string> atlasNames = pIconItem_->property("TXW_Placeholder_Texture");
    const VLPhysSpellData* pData = pSpell_->spellData();
    if (atlasNames.size() < 2 || !pData)
        return;
    const RenTexture atlas = RenTexManager::instance().createTexture(atlasNames[0].view());
    std::size_t placeholder = 0;
    std::size_t picture = 0;
    // Both names must be found, since the plan needs the cell the model is mapped to now as well
    // as the one to show.
    if (!atlas.hasLayout() || !atlas.layout()->find(atlasNames[1].view(), placeholder) ||
        !atlas.layout()->find(pData->textureName().view(), picture))
        return;
    pIconEntity_->clearAnimation(PICTURE_ANIMATION_ID);
    spellPicture_ = addTextureWelderUVPlan(pIconEntity_, atlas, placeholder, picture, 0.0, 1, PICTURE_ANIMATION_ID,
                                           PICTURE_DURATION, 0);
}

// Replaces the slice model by a fresh copy of another prototype. The index must be below N_SLICES,
// as it is not checked here; update() yields 0 to 24.
void VLGuiSpellIconState::showSlice(std::uint32_t index)
{
    W4dEntity* pOld = pSlicesEntity_;
    // Parent, local transform, scale and pick id are all taken from the old model, which therefore
    // has to live until they are copied.
    auto* pNew = new W4dEntity(*slicePrototypes(*pIconItem_)[index], pOld->pParent(), pOld->localTransform());
    if (pOld->hasScale())
        pNew->scale(pOld->scale(), true);
    pNew->clientData(pOld->clientData());
    // A new copy knows nothing of the icon's disabled state; without this line a dimmed icon would
    // get a slice at the prototype's alpha.
    pNew->meshInstanceAlpha(alpha_);
    delete pOld;
    pSlicesEntity_ = pNew;
    sliceIndex_ = index;
    ++sliceChanges_;
}

void VLGuiSpellIconState::applyAlpha() const
{
    // The highlight is included even while hidden, so that it has the right alpha when it is next
    // shown.
    for (W4dEntity* pEntity : {pIconEntity_, pSlicesEntity_, pGradEntity_})
        pEntity->meshInstanceAlpha(alpha_);
}

VLGuiSpellIcon::VLGuiSpellIcon(VLLogSpell& spell, GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& bank,
                               const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                               VLGuiIngameCommandGroup& commandGroup, VLGuiIngameOverlay& overlay)
    : GuiPushButton(&commandGroup.navigator()), pIdMapper_(&idMapper), pBank_(&bank)
{
    // The id and the slot are taken before the state is built, because the models are placed at
    // the slot and stamped with the id.
    pickId_ = idMapper.add(this);
    const MexTransform2d& slot = bank.addEntry(this);
    pState_ = std::make_unique<VLGuiSpellIconState>(spell, dialog.itemData("Spell_Icon"),
                                                    dialog.itemData("Spell_Icon_Tooltip"), slot, scaffold,
                                                    commandGroup, overlay, pickId_);
    // Registered last, since spellDeleted() uses pState_, which exists from here on.
    spell.setDeletionObserver(this);
}

// Undoes the constructor's registrations while pState_ is still there. Releasing the resource has
// to precede the reset, because deactivate() reaches the highlight and the spell through the
// state.
VLGuiSpellIcon::~VLGuiSpellIcon()
{
    VLGuiSpellIconState& state = *pState_;
    state.pScaffold_->cursorManager().clearCursorModeSource(this);
    state.pResourceManager_->releaseResource(this);
    vlGuiLetToolTipGo(pToolTip_);
    // Zero stands for no id taken.
    if (pickId_ != 0)
        pIdMapper_->remove(pickId_);
    // The spell has a single observer slot. If another observer has taken it since, clearing it
    // would cut that one off.
    if (state.pSpell_ && state.pSpell_->isDeletionObserver(this))
        state.pSpell_->clearDeletionObserver();
    pBank_->removeEntry(this);
    // The models go after the icon has left the id mapper and the bank; the local reference is
    // dead from here on.
    pState_.reset();
}

std::int32_t VLGuiSpellIcon::cursorOfResult(VLLogCastResult result)
{
    switch (result)
    {
    case VLLogCastResult::SUCCEEDED:
        return CAST_SPELL;
    case VLLogCastResult::NOT_ENOUGH_MANA:
        return NOT_ENOUGH_MANA;
    case VLLogCastResult::NOT_CASTABLE_AT_THIS:
        return INVALID_LOCATION;
    case VLLogCastResult::BEHIND_COVER:
        return NO_LINE_OF_SIGHT;
    case VLLogCastResult::OUT_OF_RANGE:
        return OUT_OF_RANGE;
    }
    // Reached by a result that has no case above.
    return DEFAULT_CURSOR;
}

void VLGuiSpellIcon::remembered()
{
    pState_->pOverlay_->setLastSpellIcon(this);
}

void VLGuiSpellIcon::orderToPoint(const MexPoint3d& point)
{
    VLLogSpell* pSpell = pState_->pSpell_;
    // Tested again at the moment of the order, whatever the cursor showed before. A refused cast
    // returns early and leaves the overlay's last icon as it was.
    if (!pSpell || !pSpell->canCastAtLocation(point))
        return;
    pSpell->castAtLocation(point);
    remembered();
}

void VLGuiSpellIcon::orderOntoHandHeld(VLLogHandHeldObject& object)
{
    orderToPoint(object.position());
    // After a successful cast orderToPoint() has already done this; the call makes the difference
    // when the cast was refused.
    remembered();
}

void VLGuiSpellIcon::orderOntoCorpse(VLLogCorpse& corpse)
{
    VLLogSpell* pSpell = pState_->pSpell_;
    if (!pSpell || !pSpell->canCastAtCorpse(corpse))
        return;
    pSpell->castAtCorpse(&corpse);
    remembered();
}

void VLGuiSpellIcon::orderOntoActor(VLLogActor& actor)
{
    VLLogSpell* pSpell = pState_->pSpell_;
    if (!pSpell || !pSpell->canCastAtActor(actor))
        return;
    pSpell->cast(&actor);
    remembered();
}

std::int32_t VLGuiSpellIcon::defaultCursor() const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiSpellIcon::cursorForPoint(const MexPoint3d& point) const
{
    // The return value of the test is dropped, because the result code also says why a cast would
    // fail.
    return cursorOfTest([&point](const VLLogSpell& spell, VLLogCastResult* pResult) {
        spell.canCastAtLocation(point, pResult);
    });
}

std::int32_t VLGuiSpellIcon::cursorForHandHeld(const VLLogHandHeldObject& object) const
{
    // The object counts as the point it lies at, just as in orderOntoHandHeld(), so cursor and
    // order apply the same test.
    return cursorForPoint(object.position());
}

std::int32_t VLGuiSpellIcon::cursorForCorpse(const VLLogCorpse& corpse) const
{
    return cursorOfTest([&corpse](const VLLogSpell& spell, VLLogCastResult* pResult) {
        spell.canCastAtCorpse(corpse, pResult);
    });
}

std::int32_t VLGuiSpellIcon::cursorForActor(const VLLogActor& actor) const
{
    return cursorOfTest([&actor](const VLLogSpell& spell, VLLogCastResult* pResult) {
        spell.canCastAtActor(actor, pResult);
    });
}

// Runs one can-cast test without casting and translates its result. The callers supply the test
// for their kind of target, so the check for a missing spell and the translation stand in one
// place.
std::int32_t VLGuiSpellIcon::cursorOfTest(
    const std::function<void(const VLLogSpell&, VLLogCastResult*)>& canCast) const
{
    const VLLogSpell* pSpell = pState_->pSpell_;
    if (!pSpell)
        return DEFAULT_CURSOR;
    // A test that leaves the result untouched therefore counts as castable and gives CAST_SPELL.
    VLLogCastResult result = VLLogCastResult::SUCCEEDED;
    canCast(*pSpell, &result);
    return cursorOfResult(result);
}

void VLGuiSpellIcon::activate()
{
    pState_->pGradEntity_->visible(true);
    if (pState_->pSpell_)
        pState_->pSpell_->showCostOnCaster();
}

void VLGuiSpellIcon::deactivate()
{
    pState_->pGradEntity_->visible(false);
    if (pState_->pSpell_)
        pState_->pSpell_->clearCostOnCaster();
}

void VLGuiSpellIcon::spellDeleted(VLLogSpell*)
{
    // Released first, while the spell can still clear its pending cost.
    pState_->pResourceManager_->releaseResource(this);
    // With no spell, update() takes the mana as 0 and keeps the last cost, so the shade drops to
    // slice 0 if that cost is above 0. It also leaves the disabled flag alone, so the icon stays
    // disabled.
    pState_->pSpell_ = nullptr;
    setDisabled(true);
}

std::int32_t VLGuiSpellIcon::cursorMode()
{
    return DEFAULT_CURSOR;
}

void VLGuiSpellIcon::place(const MexTransform2d& slot)
{
    // Moving the icon model is enough, since the highlight and the slice are its children. The
    // depth is the one the constructor used.
    pState_->pIconEntity_->localTransform(pState_->root().itemTransform(slot, pState_->pIconItem_->depth()));
}

string VLGuiSpellIcon::entryName() const
{
    return pState_->spellName_;
}

void VLGuiSpellIcon::update()
{
    GuiPushButton::update();
    VLGuiSpellIconState& state = *pState_;
    const VLLogSpell* pSpell = state.pSpell_;
    // Read anew at every update, so that a changed cost shows in the shade.
    if (pSpell)
        state.cost_ = pSpell->cost();
    const std::int32_t mana = pSpell ? pSpell->casterMana() : 0;
    std::uint32_t index = FULL_SLICE;
    // With mana 20 and cost 50 the index is 24 * 20 / 50 = 9, rounded down; with mana 49 it is 23,
    // so slice 24 is kept for a cost fully met. The division is reached with mana above 0 and
    // below the cost, so the divisor is positive. Zero or negative mana gives slice 0, and the
    // 64-bit product cannot overflow.
    if (mana < state.cost_)
        index = mana > 0 ? static_cast<std::uint32_t>(std::int64_t(FULL_SLICE) * mana / state.cost_) : 0;
    // A swap builds and deletes a model, so it is done on a change of index and not at every
    // update.
    if (index != state.sliceIndex_)
        state.showSlice(index);
    // Spells without this flag keep whatever disabled state they have.
    if (pSpell && pSpell->spellData() && pSpell->spellData()->disableWhenControlLimitReached())
    {
        const bool atLimit = pSpell->casterAtControlLimit();
        // Works both ways: the icon is disabled on reaching the limit and enabled again when the
        // caster drops below it. An unchanged state causes no call.
        if (atLimit != isDisabledItself())
            setDisabled(atLimit);
    }
}

void VLGuiSpellIcon::clicked()
{
    VLGuiSpellIconState& state = *pState_;
    if (isDisabled())
        return;
    // Done for single and double clicks alike, before the double click's extra selection is
    // considered.
    state.pResourceManager_->setResource(this);
    const VLLogSpell* pSpell = state.pSpell_;
    const VLPhysSpellData* pData = pSpell ? pSpell->spellData() : nullptr;
    if (pressAction() != DevButtonEvent::DOUBLE_CLICK || !pData || pData->spellClass() != SUMMON)
        return;
    // The spell data names what it summons; a name without object data ends the click here, with
    // the icon already current.
    const VLPhysObjectData* pSummoned = VLPhysDataParser::instance().objectData(pData->summons().view());
    if (!pSummoned)
        return;
    const VLLogScenario& scenario = VLLogScenario::instance();
    const std::int32_t race = scenario.localRace();
    state.pCommandGroup_->actorResource().selectAllOfClass(race, *pSummoned, scenario.raceMobileActors(race));
}

void VLGuiSpellIcon::buttonCursorEntered()
{
    // From now until the cursor leaves, the cursor manager has this icon as its source and can ask
    // cursorMode().
    pState_->pScaffold_->cursorManager().setCursorModeSource(this);
}

void VLGuiSpellIcon::buttonCursorLeft()
{
    // The destructor makes the same call, for an icon destroyed while the cursor is still over it.
    pState_->pScaffold_->cursorManager().clearCursorModeSource(this);
}

void VLGuiSpellIcon::cursorTargetDisabledStateChanged(bool disabled)
{
    VLGuiSpellIconState& state = *pState_;
    // Stored before it is applied, because applyAlpha() now and showSlice() later both read it
    // from the state.
    state.alpha_ = disabled ? DISABLED_ALPHA : 1.0f;
    state.applyAlpha();
    // A disabled icon may not stay the current resource. Enabling it again does not bring that
    // back; it takes another click.
    if (disabled)
        state.pResourceManager_->releaseResource(this);
}

CtlCountedPtr<GuiToolTip> VLGuiSpellIcon::toolTip()
{
    VLGuiSpellIconState& state = *pState_;
    const VLLogSpell* pSpell = state.pSpell_;
    // Refreshed here too, so the text does not depend on when update() last ran.
    if (pSpell)
        state.cost_ = pSpell->cost();
    const VLPhysSpellData* pData = pSpell ? pSpell->spellData() : nullptr;
    ctl_vector<string> arguments;
    // The localised name comes from the spell data; without a spell or its data the stored spell
    // name takes its place. The name must come before the cost, as the format string takes its
    // arguments by position.
    arguments.push_back(pData ? GuiResourceString(static_cast<std::uint32_t>(pData->displayStringId())).text()
                              : state.spellName_);
    arguments.push_back(string(std::to_string(state.cost_)));
    // An existing tooltip is reused and gets new text; a new one is made after toolTipDeleted()
    // has cleared the pointer.
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(state.pIconEntity_, state.root(), *state.pToolTipItem_);
    pToolTip_->setOwner(this);
    pToolTip_->setText(GuiResourceString(1001, arguments).text().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiSpellIcon::toolTipDeleted()
{
    // Without this the next toolTip() would write to a tooltip that is gone.
    pToolTip_ = nullptr;
}

VLLogSpell* VLGuiSpellIcon::spell() const
{
    return pState_->pSpell_;
}

std::uint32_t VLGuiSpellIcon::sliceIndex() const
{
    return pState_->sliceIndex_;
}

float VLGuiSpellIcon::alpha() const
{
    return pState_->alpha_;
}

std::uint32_t VLGuiSpellIcon::sliceChanges() const
{
    return pState_->sliceChanges_;
}

W4dEntity& VLGuiSpellIcon::iconEntity() const
{
    return *pState_->pIconEntity_;
}

W4dEntity& VLGuiSpellIcon::highlightEntity() const
{
    return *pState_->pGradEntity_;
}

// The reference holds until the next change of slice, because showSlice() deletes the model and
// puts another in its place. The icon and highlight models, by contrast, last as long as the icon.
W4dEntity& VLGuiSpellIcon::slicesEntity() const
{
    return *pState_->pSlicesEntity_;
}

bool VLGuiSpellIcon::showsSpellPicture() const
{
    return pState_->spellPicture_;
}

std::ostream& operator<<(std::ostream& out, const VLGuiSpellIcon& icon)
{
    baseWriteDebugStart(out, "VLGuiSpellIcon", &icon);
    baseWriteDebugEnd(out, "VLGuiSpellIcon", &icon);
    return out;
}
