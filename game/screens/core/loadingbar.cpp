/*
 * Places a loading dialog's art on a scaffold root and shortens one piece of it to show progress.
 * The constructor keeps the bar's uncut mesh, and setProgress cuts from that whole mesh each time,
 * so successive cuts do not add up.
 */
#include "game/screens/core/loadingbar.hpp"

#include "game/screens/core/barmesh.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"

#include "base/debugprint.hpp"
#include "render/mesh.hpp"

#include <ostream>
#include <string_view>

VLGuiLoadingBar::VLGuiLoadingBar(const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root)
{
    for (const char* tag : {"Progress_Bar", "Back_Art", "Background"})
    {
        if (!dialog.hasItem(tag))
            continue;
        auto* pArt = new VLGuiDialogArt(dialog.itemData(tag), root);
        if (pBar_ == nullptr && std::string_view(tag) == "Progress_Bar")
            pBar_ = pArt;
    }
    if (pBar_)
        wholeMesh_ = vlGuiBarModelMesh(*pBar_);
}

VLGuiLoadingBar::~VLGuiLoadingBar() = default;

void VLGuiLoadingBar::setProgress(float fraction)
{
    // The first call cuts the bar from its whole length to what it shows.
    if (fraction < shown_ || (cut_ && fraction == shown_))
        return;
    shown_ = fraction;
    // Until this is set, a first report of 0 equals shown_ and must still pass, or the bar would
    // stand at its whole length; afterwards a repeated value returns early.
    cut_ = true;
    // The mesh helper takes the share to cut away: a progress of 0.25 passes 0.75.
    if (pBar_ && wholeMesh_.isSet())
        vlGuiSetBarMesh(*pBar_, *wholeMesh_, 1.0f - fraction, 0);
}

std::ostream& operator<<(std::ostream& out, const VLGuiLoadingBar& bar)
{
    baseWriteDebugStart(out, "VLGuiLoadingBar", &bar);
    out << "bar ";
    baseWriteAddress(out, bar.pBar_);
    out << " shown " << bar.shown_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiLoadingBar", &bar);
    return out;
}
