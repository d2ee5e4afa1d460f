#pragma once
// VLGuiWizardPortraitPanel: the heads-up models that show one wizard: the mana dial (wedges of
// the mana left after a pending spell, the pending cost and the empty rest), the mana ring that
// plays "On_Under_Attack" when the wizard is hurt and "On_Not_Under_Attack" otherwise, a backdrop
// and a face that fill up with the wizard's health, a selection rectangle and a mark for an
// alliance not returned. The wizard icon that owns a panel drives it; the panel has no update.
//
// The icon item gives the dial's model stem ("model": the dial is the stem followed by the slot
// as two digits), position, depth and scale, and "Mana_Ring_Model", "Selection_Rect_Model",
// "Not_Reciprocated_Model", the models' "..._Relative_Depth"s and the scales
// "Selection_Rect_Model_Scale" and "Not_Reciprocated_Model_Scale" (1 1 1 when absent).
//
// Slots: panels alive together take slots 0 to 3 of a process-wide table, in order of the first
// free one; a fifth takes slot 4 without entering the table. The slot picks the dial, backdrop
// ("wizarddisco<slot>") and face ("wizardface<slot>") models. Each panel's dial, backdrop and face
// take meshes of their own, so panels sharing a slot never move each other's vertices. A dial
// whose segment count the wedge table does not serve (under 2 or over 24) is left as modelled,
// with one warning.

#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiDialogItemData;
class VLGuiIngameScaffold;
class VLGuiScaffoldRootBase;
class VLGuiToolTip;
class VLGuiWizardPortraitPanelImpl;
class W4dEntity;

class VLGuiWizardPortraitPanel
{
public:
    // On the in-game scaffold's heads-up root.
    VLGuiWizardPortraitPanel(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                             const VLGuiIngameScaffold& scaffold);
    // On any dialog's root (the campaign screens' portraits).
    VLGuiWizardPortraitPanel(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                             const VLGuiScaffoldRootBase& root);
    // A tooltip out forgets its owner; the slot is emptied; the dial goes with its five children.
    virtual ~VLGuiWizardPortraitPanel();
    VLGuiWizardPortraitPanel(const VLGuiWizardPortraitPanel&) = delete;
    VLGuiWizardPortraitPanel& operator=(const VLGuiWizardPortraitPanel&) = delete;

    void place(const MexTransform2d& position);
    const MexTransform2d& position() const;
    void setScale(const MexVec3& scale);
    // Dial, ring, backdrop, face and selection rectangle.
    void setClientData(std::uint32_t value);
    void setMeshAlpha(float alpha);
    // The face's "wizard_face_life_a..." and "wizard_face_death_a..." textures replaced; nothing
    // when either name is empty.
    void setFaceTextures(std::string_view healthyTexture, std::string_view injuredTexture);
    void setSelected(bool selected);
    void setNotReciprocated(bool notReciprocated);
    void setHealth(double fraction);
    // Maximum mana 0 shows an empty dial.
    void setManaClock(double fraction, std::uint32_t pendingCost, std::uint32_t maxMana);
    void playUnderAttack();

    // For the caller to hand to the toolkit, which owns it.
    VLGuiToolTip* createToolTip();
    void toolTipDestroyed();
    // String 1000: the hit points, then the mana; nothing without a tooltip.
    void setToolTipText(std::int32_t mana, std::int32_t hitPoints);

    // 0 to 4.
    std::uint32_t slot() const;
    W4dEntity& clockDial() const;
    W4dEntity& manaRing() const;
    W4dEntity& discoBackdrop() const;
    W4dEntity& facePortrait() const;
    W4dEntity& selectionRect() const;
    W4dEntity& notReciprocatedMarker() const;
    // The two boundary indices of the last mana clock: full, then available.
    std::uint32_t fullBoundary() const;
    std::uint32_t availableBoundary() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiWizardPortraitPanel& panel);

private:
    std::unique_ptr<VLGuiWizardPortraitPanelImpl> pImpl_;
};
