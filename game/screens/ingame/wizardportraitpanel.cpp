/*
 * Builds six models for a panel and then changes them on demand. The constructor claims a slot in
 * a table shared by the whole process, names three of the models by it and hangs five models under
 * the mana dial. Later calls edit the meshes, materials, visibility and animations of those same
 * models, and the panel keeps no copy of the health or mana it was given. The destructor undoes
 * the claim and deletes the dial. The dialog items and the root are held by pointer, so they must
 * outlive the panel.
 */
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/panelmeshes.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "maths/transform3d.hpp"
#include "render/materialvec.hpp"
#include "render/scale.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/materialvariant.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace
{
// Both ring animations play under this one id, so the end time asked for with it in
// playUnderAttack concerns them both.
constexpr std::uint32_t ATTACK_ANIMATION_ID = 42;
constexpr std::uint32_t REPEAT_FOR_EVER = std::numeric_limits<std::uint32_t>::max();
// Doubles as takeSlot's answer when the table is full, so the numbers put into model names run
// from 00 to 04.
constexpr std::size_t N_SLOTS = 4;

std::array<VLGuiWizardPortraitPanel*, N_SLOTS>& slotTable()
{
    // The empty braces null every entry, and takeSlot reads null as free.
    static std::array<VLGuiWizardPortraitPanel*, N_SLOTS> slots{};
    return slots;
}

// A panel already in the table gets its own slot back, so asking twice does not use up two.
// Otherwise the lowest free index is taken: with 0 and 2 held, the next panel gets 1.
std::uint32_t takeSlot(VLGuiWizardPortraitPanel* pPanel)
{
    auto& slots = slotTable();
    for (std::size_t i = 0; i < N_SLOTS; ++i)
        if (slots[i] == pPanel)
            return std::uint32_t(i);
    for (std::size_t i = 0; i < N_SLOTS; ++i)
        if (!slots[i])
        {
            slots[i] = pPanel;
            return std::uint32_t(i);
        }
    return N_SLOTS;
}

// Loaded on first use and kept for the run.
struct ClockTextures
{
    RenTexture full;
    RenTexture cost;
    RenTexture empty;
};

const ClockTextures& clockTextures()
{
    // The structure is never deleted, so no texture in it is destroyed during static destruction
    // at exit, when the order against other statics would matter.
    static const ClockTextures* pTextures = new ClockTextures{
        RenTexManager::instance().createTexture("wizard_clock_full.tga"),
        RenTexManager::instance().createTexture("wizard_clock_cost.tga"),
        RenTexManager::instance().createTexture("wizard_clock_empty.tga")};
    return *pTextures;
}

float relativeDepth(const VLGuiDialogItemData& item, std::string_view name)
{
    // Zero stands when no number is written, which leaves the model at the dial's own depth.
    float value = 0.0f;
    vlGuiFirstNumber(item, name, &value);
    return value;
}

MexVec3 modelScale(const VLGuiDialogItemData& item, std::string_view name)
{
    float values[3] = {1.0f, 1.0f, 1.0f};
    vlGuiNumbers(item, name, 3, values);
    return MexVec3(values[0], values[1], values[2]);
}

// Multiplies axis by axis: (2, 2, 1) and (1, 3, 1) give (2, 6, 1).
MexVec3 times(const MexVec3& a, const MexVec3& b)
{
    return MexVec3(a.x() * b.x(), a.y() * b.y(), a.z() * b.z());
}

// Null when the entity has no animations or none of that name; callers test the result before
// playing it. The hasAnimations test must come first, because the animation table is dereferenced
// right after it.
W4dEntityAnimation* namedAnimation(W4dEntity& entity, std::string_view name)
{
    W4dEntityAnimation* pAnimation = nullptr;
    if (!entity.hasAnimations() || !(*entity.animations())->animation(name, &pAnimation))
        return nullptr;
    return pAnimation;
}

// Pads to two digits, so 3 gives "03" and 12 gives "12".
std::string twoDigits(std::uint32_t n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}
} // namespace

class VLGuiWizardPortraitPanelImpl
{
public:
    const VLGuiDialogItemData* pToolTipItem = nullptr;
    const VLGuiDialogItemData* pIconItem = nullptr;
    const VLGuiScaffoldRootBase* pRoot = nullptr;
    // Parent of the five models below. It is the only one that place moves and the destructor
    // deletes.
    W4dEntity* pClockDial = nullptr;
    W4dEntity* pManaRing = nullptr;
    W4dEntity* pDisco = nullptr;
    W4dEntity* pFace = nullptr;
    W4dEntity* pSelectionRect = nullptr;
    W4dEntity* pNotReciprocated = nullptr;
    // These two are factors on top of the panel's scale. They are kept because setScale needs them
    // again at each call.
    MexVec3 selectionRectScale;
    MexVec3 notReciprocatedScale;
    MexTransform2d position;
    W4dEntityAnimation* pUnderAttack = nullptr;
    W4dEntityAnimation* pNotUnderAttack = nullptr;
    // Not owned. It must be nulled through toolTipDestroyed when the tooltip goes, or
    // setToolTipText and the destructor would use a dead object.
    VLGuiToolTip* pToolTip = nullptr;
    std::uint32_t slot = 0;
    // False when the dial's segment count is not served or it got no mesh of its own; setManaClock
    // then does nothing.
    bool dialEditable = false;
    std::uint32_t fullBoundary = 0;
    std::uint32_t availableBoundary = 0;

    // Reads pIconItem, pRoot and position, so the constructor sets those before the first call.
    // The new entity starts under the root entity; the constructor attaches it to the dial
    // afterwards.
    W4dEntity* makeModel(const string& model, float depth)
    {
        auto* pEntity = new W4dEntity(vlGuiArtPrototype(model, pIconItem), pRoot->rootEntity(),
                                      pRoot->itemTransform(position, depth));
        VLPhysEntityIdRegistry::instance().assignGuiId(*pEntity);
        return pEntity;
    }
    // The five that picking and alpha reach.
    std::array<W4dEntity*, 5> pickable() const { return {pClockDial, pManaRing, pDisco, pFace, pSelectionRect}; }
};

VLGuiWizardPortraitPanel::VLGuiWizardPortraitPanel(const VLGuiDialogItemData& iconItem,
                                                   const VLGuiDialogItemData& toolTipItem,
                                                   const VLGuiIngameScaffold& scaffold)
    : VLGuiWizardPortraitPanel(iconItem, toolTipItem, scaffold.root())
{
}

// Works in a fixed order: slot and pointers, models, attachment to the dial, own meshes, scales,
// and last the ring's idle animation.
VLGuiWizardPortraitPanel::VLGuiWizardPortraitPanel(const VLGuiDialogItemData& iconItem,
                                                   const VLGuiDialogItemData& toolTipItem,
                                                   const VLGuiScaffoldRootBase& root)
    : pImpl_(std::make_unique<VLGuiWizardPortraitPanelImpl>())
{
    VLGuiWizardPortraitPanelImpl& impl = *pImpl_;
    impl.pToolTipItem = &toolTipItem;
    impl.pIconItem = &iconItem;
    impl.pRoot = &root;
    impl.position = iconItem.position();
    impl.slot = takeSlot(this);

    const float depth = iconItem.depth();
    const std::string number = twoDigits(impl.slot);
    // The slot's digits are appended to the stem: in slot 2 the dial is the stem plus "02", with
    // "wizarddisco02" and "wizardface02" beside it.
    impl.pClockDial = impl.makeModel(string(std::string(iconItem.model().view()) + number), depth);
    impl.pManaRing = impl.makeModel(vlGuiFirstValue(iconItem, "Mana_Ring_Model"),
                                    depth + relativeDepth(iconItem, "Mana_Ring_Relative_Depth"));
    impl.pDisco = impl.makeModel(string("wizarddisco" + number), depth + relativeDepth(iconItem, "Disco_Relative_Depth"));
    impl.pFace = impl.makeModel(string("wizardface" + number), depth + relativeDepth(iconItem, "Portrait_Relative_Depth"));
    impl.pSelectionRect = impl.makeModel(vlGuiFirstValue(iconItem, "Selection_Rect_Model"),
                                         depth + relativeDepth(iconItem, "Selection_Rect_Relative_Depth"));
    impl.pNotReciprocated = impl.makeModel(vlGuiFirstValue(iconItem, "Not_Reciprocated_Model"),
                                           depth + relativeDepth(iconItem, "Not_Reciprocated_Relative_Depth"));
    for (W4dEntity* pChild : {impl.pManaRing, impl.pDisco, impl.pFace, impl.pSelectionRect, impl.pNotReciprocated})
        pChild->attachTo(impl.pClockDial);

    // The models edited at run time draw meshes of their own.
    const std::uint32_t n = vlGuiMaterialCount(*impl.pClockDial);
    // A dial with no materials at all is passed over without the warning, though it is not
    // editable either.
    if (n > 0 && !vlGuiIsClockSegmentCount(n))
        vlGuiWarnAboutItem(iconItem) << ": the mana dial has " << n
                                     << " segments, not 2 to 24: it is left as modelled" << std::endl;
    // The count is tested first, so a dial that cannot be edited is not given a mesh of its own.
    impl.dialEditable = vlGuiIsClockSegmentCount(n) && vlGuiUseOwnMesh(*impl.pClockDial);
    vlGuiUseOwnMesh(*impl.pDisco);
    vlGuiUseOwnMesh(*impl.pFace);

    // Both factors have to be read before setScale, which multiplies them in.
    impl.selectionRectScale = modelScale(iconItem, "Selection_Rect_Model_Scale");
    impl.notReciprocatedScale = modelScale(iconItem, "Not_Reciprocated_Model_Scale");
    setScale(iconItem.scale());

    impl.pNotUnderAttack = namedAnimation(*impl.pManaRing, "On_Not_Under_Attack");
    impl.pUnderAttack = namedAnimation(*impl.pManaRing, "On_Under_Attack");
    // The ring idles from the start, until playUnderAttack schedules something else.
    if (impl.pNotUnderAttack)
        impl.pNotUnderAttack->play(impl.pManaRing, W4dManager::instance().time(), REPEAT_FOR_EVER, ATTACK_ANIMATION_ID);
}

VLGuiWizardPortraitPanel::~VLGuiWizardPortraitPanel()
{
    // Comes before the dial is deleted, since the tooltip was built on the dial.
    vlGuiLetToolTipGo(pImpl_->pToolTip);
    // The table holds bare addresses, so an entry left behind would keep the slot taken and point
    // at a dead panel. A panel with slot 4 matches no entry.
    for (VLGuiWizardPortraitPanel*& pSlot : slotTable())
        if (pSlot == this)
            pSlot = nullptr;
    delete pImpl_->pClockDial;
}

void VLGuiWizardPortraitPanel::place(const MexTransform2d& position)
{
    pImpl_->position = position;
    // Only the dial is moved; the other models hang from it. The depth is the item's own, as at
    // construction.
    pImpl_->pClockDial->localTransform(pImpl_->pRoot->itemTransform(position, pImpl_->pIconItem->depth()));
}

const MexTransform2d& VLGuiWizardPortraitPanel::position() const
{
    return pImpl_->position;
}

void VLGuiWizardPortraitPanel::setScale(const MexVec3& scale)
{
    VLGuiWizardPortraitPanelImpl& impl = *pImpl_;
    const VLGuiScaffoldRootBase& root = *impl.pRoot;
    // Each model is given its scale by itself. The rectangle and the mark follow separately
    // because each has its own extra factor.
    for (W4dEntity* pEntity : {impl.pClockDial, impl.pManaRing, impl.pDisco, impl.pFace})
        pEntity->scale(root.itemScale(scale), false);
    impl.pSelectionRect->scale(root.itemScale(times(scale, impl.selectionRectScale)), false);
    impl.pNotReciprocated->scale(root.itemScale(times(scale, impl.notReciprocatedScale)), false);
}

void VLGuiWizardPortraitPanel::setClientData(std::uint32_t value)
{
    // The not-reciprocated mark is not in this set, so it keeps its own client data, and likewise
    // its own alpha in setMeshAlpha.
    for (W4dEntity* pEntity : pImpl_->pickable())
        pEntity->clientData(value);
}

void VLGuiWizardPortraitPanel::setMeshAlpha(float alpha)
{
    for (W4dEntity* pEntity : pImpl_->pickable())
        pEntity->meshInstanceAlpha(alpha);
}

void VLGuiWizardPortraitPanel::setFaceTextures(std::string_view healthyTexture, std::string_view injuredTexture)
{
    // One missing name leaves both textures as they are, so the face never mixes one wizard's
    // healthy picture with another's injured one.
    if (healthyTexture.empty() || injuredTexture.empty())
        return;
    RenTexManager& textures = RenTexManager::instance();
    replaceTexturesWithPrefix(*pImpl_->pFace, "wizard_face_life_a", textures.createTexture(healthyTexture));
    replaceTexturesWithPrefix(*pImpl_->pFace, "wizard_face_death_a", textures.createTexture(injuredTexture));
}

void VLGuiWizardPortraitPanel::setSelected(bool selected)
{
    // Writes the visibility only on a change, so the owner may call this every frame.
    if (pImpl_->pSelectionRect->visible() != selected)
        pImpl_->pSelectionRect->visible(selected);
}

void VLGuiWizardPortraitPanel::setNotReciprocated(bool notReciprocated)
{
    if (pImpl_->pNotReciprocated->visible() != notReciprocated)
        pImpl_->pNotReciprocated->visible(notReciprocated);
}

void VLGuiWizardPortraitPanel::setHealth(double fraction)
{
    // Backdrop and face get the same fraction and so fill in step.
    setQuadFill(*pImpl_->pDisco, fraction, 1);
    setQuadFill(*pImpl_->pFace, fraction, 1);
}

// Turns mana into two angles, moves the dial's wedge edges to them and gives each wedge one of
// three textures. With fraction 0.75, cost 25 and maximum 100, full is 270 degrees and available
// is 270 - 90 = 180.
void VLGuiWizardPortraitPanel::setManaClock(double fraction, std::uint32_t pendingCost, std::uint32_t maxMana)
{
    VLGuiWizardPortraitPanelImpl& impl = *pImpl_;
    W4dPhysicalObject* pObject = impl.pClockDial->physicalObject();
    if (!impl.dialEditable || !pObject)
        return;
    // Works on a copy of the material list, which overrideMaterials puts on the object once all
    // wedges are painted.
    CtlCountedPtr<RenMaterialVec> materials(new RenMaterialVec(*pObject->materials(0)));
    const auto n = static_cast<std::uint32_t>(materials->size());

    // Without a maximum the dial shows empty, as for no mana.
    const double full = maxMana > 0 ? fraction * 360.0 : 0.0;
    // The cost becomes a double before it is multiplied, so neither the product nor the division
    // is done in integers.
    double available = maxMana > 0 ? full - double(pendingCost) * 360.0 / maxMana : 0.0;
    // A cost above the mana left gives a negative angle, which becomes 0. Written as a negation,
    // the test catches a NaN as well.
    if (!(available > 0.0))
        available = 0.0;
    const std::uint32_t bFull = setClockBoundary(*pObject, full, n, CLOCK_RADIUS, CLOCK_TEXTURE_RADIUS);
    const std::uint32_t bAvailable = setClockBoundary(*pObject, available, n, CLOCK_RADIUS, CLOCK_TEXTURE_RADIUS);
    impl.fullBoundary = bFull;
    impl.availableBoundary = bAvailable;

    const ClockTextures& textures = clockTextures();
    // Painting starts three quarters of the way through the material list, rounded down: 9 for 12
    // wedges, 7 for 10.
    const std::uint32_t s = 3 * n / 4;
    const auto paint = [&](std::uint32_t from, std::uint32_t to, const RenTexture& texture) {
        for (std::uint32_t i = from; i < to; ++i)
        {
            // Indices run past the end and wrap. With n 12, s 9 and boundaries 9 and 6, wedges 9
            // to 11 and 0 to 2 are full, 3 to 5 cost, 6 to 8 empty.
            RenMaterial& material = (*materials)[i % n];
            // Must precede setTexture, so that the new texture does not reach others sharing this
            // material.
            material.makeUnique();
            material.setTexture(texture);
        }
    };
    paint(s, s + bAvailable, textures.full);
    paint(s + bAvailable, s + bFull, textures.cost);
    // The maximum covers a full boundary below the available one: the cost range is then empty,
    // and this range must not paint over the full wedges.
    paint(std::max(s + bFull, s + bAvailable), s + n, textures.empty);
    pObject->overrideMaterials(0, materials);
}

// Queues the attack animation once, then the idle one from the moment it ends: a start at 10 with
// a duration of 2 puts the idle one at 12. Without an attack animation the idle one starts at t
// itself.
void VLGuiWizardPortraitPanel::playUnderAttack()
{
    VLGuiWizardPortraitPanelImpl& impl = *pImpl_;
    double t = std::max(W4dManager::instance().time(), impl.pManaRing->endTime(ATTACK_ANIMATION_ID));
    if (impl.pUnderAttack)
    {
        impl.pUnderAttack->play(impl.pManaRing, t, 1, ATTACK_ANIMATION_ID);
        t += impl.pUnderAttack->duration();
    }
    if (impl.pNotUnderAttack)
        impl.pNotUnderAttack->play(impl.pManaRing, t, REPEAT_FOR_EVER, ATTACK_ANIMATION_ID);
}

VLGuiToolTip* VLGuiWizardPortraitPanel::createToolTip()
{
    pImpl_->pToolTip = new VLGuiToolTip(pImpl_->pClockDial, *pImpl_->pRoot, *pImpl_->pToolTipItem);
    return pImpl_->pToolTip;
}

void VLGuiWizardPortraitPanel::toolTipDestroyed()
{
    pImpl_->pToolTip = nullptr;
}

void VLGuiWizardPortraitPanel::setToolTipText(std::int32_t mana, std::int32_t hitPoints)
{
    if (!pImpl_->pToolTip)
        return;
    ctl_vector<string> arguments;
    // The arguments go in the opposite order to the parameters: mana 40 and hit points 100 are
    // passed on as "100", "40".
    arguments.push_back(string(std::to_string(hitPoints)));
    arguments.push_back(string(std::to_string(mana)));
    pImpl_->pToolTip->setText(GuiResourceString(1000, arguments).text().view());
}

std::uint32_t VLGuiWizardPortraitPanel::slot() const
{
    return pImpl_->slot;
}

W4dEntity& VLGuiWizardPortraitPanel::clockDial() const
{
    return *pImpl_->pClockDial;
}

W4dEntity& VLGuiWizardPortraitPanel::manaRing() const
{
    return *pImpl_->pManaRing;
}

W4dEntity& VLGuiWizardPortraitPanel::discoBackdrop() const
{
    return *pImpl_->pDisco;
}

W4dEntity& VLGuiWizardPortraitPanel::facePortrait() const
{
    return *pImpl_->pFace;
}

W4dEntity& VLGuiWizardPortraitPanel::selectionRect() const
{
    return *pImpl_->pSelectionRect;
}

W4dEntity& VLGuiWizardPortraitPanel::notReciprocatedMarker() const
{
    return *pImpl_->pNotReciprocated;
}

// Stays 0 until a mana clock has been drawn; a call that setManaClock turns away leaves both
// boundaries unchanged.
std::uint32_t VLGuiWizardPortraitPanel::fullBoundary() const
{
    return pImpl_->fullBoundary;
}

std::uint32_t VLGuiWizardPortraitPanel::availableBoundary() const
{
    return pImpl_->availableBoundary;
}

std::ostream& operator<<(std::ostream& out, const VLGuiWizardPortraitPanel& panel)
{
    baseWriteDebugStart(out, "VLGuiWizardPortraitPanel", &panel);
    baseWriteDebugEnd(out, "VLGuiWizardPortraitPanel", &panel);
    return out;
}
