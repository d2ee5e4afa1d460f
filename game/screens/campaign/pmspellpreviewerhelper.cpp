/*
 * Passes one piece's show, blank and release calls on to the previewer and keeps a flag for each
 * source it has set. The flags gate release, so a piece that never set a source cannot clear it
 * for another. Construction registers the helper, and either its own destructor or forgetPreviewer
 * ends the link, whichever comes first.
 */
#include "game/screens/campaign/pmspellpreviewerhelper.hpp"

#include "game/screens/campaign/pmspellpreviewer.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiPMSpellPreviewerHelper::VLGuiPMSpellPreviewerHelper(VLGuiPMSpellPreviewer* pPreviewer) : pPreviewer_(pPreviewer)
{
    // A null previewer is allowed: the later calls then do nothing.
    if (pPreviewer_)
        pPreviewer_->addHelper(this);
}

VLGuiPMSpellPreviewerHelper::~VLGuiPMSpellPreviewerHelper()
{
    if (!pPreviewer_)
        return;
    // Both releases need the previewer link, so they come before unregistering. If both sources
    // are held, clearing drag first lets the hover ingredient become the candidate until the next
    // line clears it too.
    release(VLGuiPMSpellPreviewer::DRAG_SOURCE);
    release(VLGuiPMSpellPreviewer::HOVER_SOURCE);
    pPreviewer_->removeHelper(this);
}

void VLGuiPMSpellPreviewerHelper::show(std::size_t source, const VLLogIngredient* pIngredient)
{
    if (!pPreviewer_ || source > 1)
        return;
    pPreviewer_->setSource(source, pIngredient);
    holds_[source] = true;
}

void VLGuiPMSpellPreviewerHelper::blank(std::size_t source)
{
    if (!pPreviewer_ || source > 1)
        return;
    pPreviewer_->blankSource(source);
    holds_[source] = true;
}

void VLGuiPMSpellPreviewerHelper::release(std::size_t source)
{
    // holdsSource also rejects an index above 1, so holds_ is not written out of range below.
    if (!pPreviewer_ || !holdsSource(source))
        return;
    holds_[source] = false;
    pPreviewer_->clearSource(source);
}

void VLGuiPMSpellPreviewerHelper::forgetPreviewer()
{
    // Called from the previewer's destructor, so it only drops its own state and makes no call
    // back.
    pPreviewer_ = nullptr;
    holds_[0] = holds_[1] = false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiPMSpellPreviewerHelper& helper)
{
    baseWriteDebugStart(out, "VLGuiPMSpellPreviewerHelper", &helper);
    baseWriteDebugEnd(out, "VLGuiPMSpellPreviewerHelper", &helper);
    return out;
}
