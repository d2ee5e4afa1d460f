/*
 * Keeps a small table of two sources and redraws four preview visuals from it. Changes come in
 * through setSource, blankSource and clearSource, which store the new state and then run refresh;
 * refresh alone decides which ingredient is on show and passes its data to the visuals. The
 * visuals are only borrowed here, since the scaffold takes them down. Helpers register themselves
 * so that the destructor can cut their link back.
 */
#include "game/screens/campaign/pmspellpreviewer.hpp"

#include "game/screens/campaign/ingredientvisual.hpp"
#include "game/screens/campaign/pmspellpreviewerhelper.hpp"
#include "game/screens/campaign/talismanvisual.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/enumerations.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/logic/actors/ingredient.hpp"

#include "base/debugprint.hpp"
#include "maths/transform2d.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace
{
// The background of a preview: the item's model at its place; the previewer does not keep it.
void buildBackground(const VLGuiDialogData& dialog, std::string_view tag, const VLGuiScaffoldRoot& root)
{
    // The pointer is dropped on purpose: after this function nothing here needs to reach the
    // background again, not even to hide it with the previews.
    auto* pBackground = new VLGuiDialogArt(dialog.itemData(tag), root);
    VLPhysEntityIdRegistry::instance().assignGuiId(*pBackground);
}
} // namespace

VLGuiPMSpellPreviewer::VLGuiPMSpellPreviewer(VLGuiDialogScaffold& scaffold, const VLGuiPortmanteauArtData& artData,
                                             const VLGuiDialogData& dialog)
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    const VLGuiDialogItemData& ingredient = dialog.itemData("Ingredient_Preview");
    pIngredientPreview_ = new VLGuiIngredientVisual(artData, root, ingredient.position(), ingredient.depth());
    buildBackground(dialog, "Ingredient_Preview_Background", root);

    // Each row pairs an item tag and an alignment with the address of the member to fill, so one
    // loop builds all three talisman previews.
    const struct
    {
        const char* tag;
        Alignment alignment;
        VLGuiTalismanVisual** ppPreview;
    } previews[] = {{"Chaos_Preview", CHAOS, &pChaosPreview_},
                    {"Neutral_Preview", NEUTRAL, &pNeutralPreview_},
                    {"Law_Preview", LAW, &pLawPreview_}};
    for (const auto& preview : previews)
    {
        const VLGuiDialogItemData& item = dialog.itemData(preview.tag);
        *preview.ppPreview = new VLGuiTalismanVisual(artData, root, preview.alignment, item.position(), item.depth());
        buildBackground(dialog, std::string(preview.tag) + "_Background", root);
    }
    // The previews must start hidden to agree with the null pOnShow_: refresh returns early when
    // the candidate is also null, so it would not hide them later.
    showPreviews(false);
}

VLGuiPMSpellPreviewer::~VLGuiPMSpellPreviewer()
{
    // Helpers may outlive the previewer. forgetPreviewer does not call removeHelper, so the list
    // stays unchanged while this loop walks it.
    for (VLGuiPMSpellPreviewerHelper* pHelper : helpers_)
        pHelper->forgetPreviewer();
    helpers_.clear();
}

void VLGuiPMSpellPreviewer::setSource(std::size_t source, const VLLogIngredient* pIngredient)
{
    if (source > 1)
        return;
    // A null ingredient still marks the source as set; that is what makes it a blank source rather
    // than a cleared one.
    sources_[source] = Source{true, pIngredient};
    refresh();
}

void VLGuiPMSpellPreviewer::blankSource(std::size_t source)
{
    setSource(source, nullptr);
}

void VLGuiPMSpellPreviewer::clearSource(std::size_t source)
{
    if (source > 1)
        return;
    // Back to the unset state, so the other source, if set, can show through again.
    sources_[source] = Source{};
    refresh();
}

bool VLGuiPMSpellPreviewer::isSourceSet(std::size_t source) const
{
    return source < 2 && sources_[source].set;
}

void VLGuiPMSpellPreviewer::addHelper(VLGuiPMSpellPreviewerHelper* pHelper)
{
    helpers_.push_back(pHelper);
}

void VLGuiPMSpellPreviewer::removeHelper(VLGuiPMSpellPreviewerHelper* pHelper)
{
    // Takes out every entry equal to the pointer, and does nothing for a helper that is not in the
    // list.
    helpers_.erase(std::remove(helpers_.begin(), helpers_.end(), pHelper), helpers_.end());
}

const VLGuiTalismanVisual& VLGuiPMSpellPreviewer::spellPreview(int alignment) const
{
    switch (alignment)
    {
    case CHAOS:
        return *pChaosPreview_;
    case NEUTRAL:
        return *pNeutralPreview_;
    // LAW comes here, and so does any value that is none of the three alignments.
    default:
        return *pLawPreview_;
    }
}

void VLGuiPMSpellPreviewer::refresh()
{
    // With the drag source on A and the hover source on B the candidate is A; clearing drag makes
    // it B. If drag is set but blank, the loop still stops there and the candidate is null,
    // although B is set.
    const VLLogIngredient* pCandidate = nullptr;
    for (const Source& source : sources_)
        if (source.set)
        {
            pCandidate = source.pIngredient;
            break;
        }
    // The comparison is by address, so a change in a masked source, such as hovering over other
    // pieces during a drag, redraws nothing.
    if (pCandidate == pOnShow_)
        return;
    pOnShow_ = pCandidate;
    if (!pCandidate)
    {
        showPreviews(false);
        return;
    }
    // The data may be null; each talisman preview then falls back to its alignment's own picture,
    // as it does for an alignment without a spell.
    const VLPhysIngredientData* pData = pCandidate->data();
    pIngredientPreview_->showIngredient(pData);
    for (VLGuiTalismanVisual* pPreview : {pChaosPreview_, pNeutralPreview_, pLawPreview_})
    {
        const int alignment = pPreview == pChaosPreview_ ? CHAOS : pPreview == pNeutralPreview_ ? NEUTRAL : LAW;
        if (pData && pData->hasSpell(alignment))
            pPreview->showSpell(*pData->spell(alignment));
        else
            pPreview->showAlignment(Alignment(alignment)); // no ring, and the alignment's own picture
    }
    // Shown only after all four visuals are filled, so the pictures of the previous ingredient do
    // not reappear.
    showPreviews(true);
}

void VLGuiPMSpellPreviewer::showPreviews(bool visible)
{
    pIngredientPreview_->visible(visible);
    pChaosPreview_->visible(visible);
    pNeutralPreview_->visible(visible);
    pLawPreview_->visible(visible);
}

std::ostream& operator<<(std::ostream& out, const VLGuiPMSpellPreviewer& previewer)
{
    baseWriteDebugStart(out, "VLGuiPMSpellPreviewer", &previewer);
    baseWriteDebugEnd(out, "VLGuiPMSpellPreviewer", &previewer);
    return out;
}
