#pragma once
// VLGuiPMSpellPreviewer: shows one ingredient at a time with the three spells it would make in a
// CHAOS, a NEUTRAL and a LAW talisman (each spell's picture and mana ring): the ingredient being
// carried, else the one under the pointer. Two sources feed it: 0, the drag source, set by a
// carried piece from its pick-up to its put-down, and 1, the hover source, set by the piece under
// the pointer. The first set source in that order decides; a set blank source (an empty talisman)
// hides the previews and masks the source after it.
//
// Each talisman and shelf ingredient reaches it through its own VLGuiPMSpellPreviewerHelper, which
// releases only the sources it set. The four previews and their backgrounds ("Ingredient_Preview",
// "Chaos_Preview", "Neutral_Preview", "Law_Preview", each with the item named after it with
// "_Background") hang under the scaffold root and go with the scaffold.

#include "containers/vector.hpp"

#include <cstddef>
#include <iosfwd>

class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiIngredientVisual;
class VLGuiPMSpellPreviewerHelper;
class VLGuiPortmanteauArtData;
class VLGuiTalismanVisual;
class VLLogIngredient;

class VLGuiPMSpellPreviewer
{
public:
    static constexpr std::size_t DRAG_SOURCE = 0;
    static constexpr std::size_t HOVER_SOURCE = 1;

    VLGuiPMSpellPreviewer(VLGuiDialogScaffold& scaffold, const VLGuiPortmanteauArtData& artData,
                          const VLGuiDialogData& dialog);
    // Tells every helper to forget it.
    ~VLGuiPMSpellPreviewer();
    VLGuiPMSpellPreviewer(const VLGuiPMSpellPreviewer&) = delete;
    VLGuiPMSpellPreviewer& operator=(const VLGuiPMSpellPreviewer&) = delete;

    // source is DRAG_SOURCE or HOVER_SOURCE; each change refreshes the previews.
    void setSource(std::size_t source, const VLLogIngredient* pIngredient);
    void blankSource(std::size_t source);
    void clearSource(std::size_t source);
    bool isSourceSet(std::size_t source) const;

    void addHelper(VLGuiPMSpellPreviewerHelper* pHelper);
    void removeHelper(VLGuiPMSpellPreviewerHelper* pHelper);

    // Null while the previews are hidden.
    const VLLogIngredient* ingredientOnShow() const { return pOnShow_; }
    const VLGuiIngredientVisual& ingredientPreview() const { return *pIngredientPreview_; }
    // CHAOS, NEUTRAL or LAW.
    const VLGuiTalismanVisual& spellPreview(int alignment) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPMSpellPreviewer& previewer);

private:
    struct Source
    {
        bool set = false;
        const VLLogIngredient* pIngredient = nullptr;
    };

    void refresh();
    void showPreviews(bool visible);

    VLGuiIngredientVisual* pIngredientPreview_ = nullptr;
    VLGuiTalismanVisual* pChaosPreview_ = nullptr;
    VLGuiTalismanVisual* pNeutralPreview_ = nullptr;
    VLGuiTalismanVisual* pLawPreview_ = nullptr;
    Source sources_[2];
    const VLLogIngredient* pOnShow_ = nullptr;
    ctl_vector<VLGuiPMSpellPreviewerHelper*> helpers_;
};
