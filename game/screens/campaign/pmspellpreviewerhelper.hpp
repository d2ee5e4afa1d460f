#pragma once
// VLGuiPMSpellPreviewerHelper: one talisman's or shelf ingredient's hold on the spell previewer's
// sources: it remembers which sources it set, so that it releases only its own. It registers with
// the previewer; once the previewer has gone (it tells its helpers) the helper does nothing.

#include <cstddef>
#include <iosfwd>

class VLGuiPMSpellPreviewer;
class VLLogIngredient;

class VLGuiPMSpellPreviewerHelper
{
public:
    explicit VLGuiPMSpellPreviewerHelper(VLGuiPMSpellPreviewer* pPreviewer);
    // Releases both sources and unregisters while the previewer is there.
    ~VLGuiPMSpellPreviewerHelper();
    VLGuiPMSpellPreviewerHelper(const VLGuiPMSpellPreviewerHelper&) = delete;
    VLGuiPMSpellPreviewerHelper& operator=(const VLGuiPMSpellPreviewerHelper&) = delete;

    void show(std::size_t source, const VLLogIngredient* pIngredient);
    void blank(std::size_t source);
    // Only a source this helper holds.
    void release(std::size_t source);
    bool holdsSource(std::size_t source) const { return source < 2 && holds_[source]; }

    bool hasPreviewer() const { return pPreviewer_ != nullptr; }
    VLGuiPMSpellPreviewer* previewer() const { return pPreviewer_; }
    void forgetPreviewer();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPMSpellPreviewerHelper& helper);

private:
    VLGuiPMSpellPreviewer* pPreviewer_;
    bool holds_[2] = {false, false};
};
