/*
 * Draws a spender's value as a bar by changing the width of a clip window over a bar of fixed
 * size. The constructor builds the window at full width with the bar inside it and remembers the
 * content's transform. drawValue then resizes and moves the window and puts that transform back,
 * so the art neither shifts nor scales. The cost variant adds a price text that is refreshed after
 * each change of value.
 */
#include "game/screens/campaign/statbarspendercontrol.hpp"

#include "game/screens/campaign/spendercosttext.hpp"
#include "game/screens/core/clipwindow.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "game/data/entityidregistry.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"

namespace
{
// A property that cannot be read as a number leaves the 0 set here.
float number(const VLGuiDialogItemData& item, std::string_view property)
{
    float value = 0.0f;
    vlGuiFirstNumber(item, property, &value);
    return value;
}
} // namespace

VLGuiStatBarSpenderItems::VLGuiStatBarSpenderItems() = default;

// The bar goes with the window's content.
VLGuiStatBarSpenderItems::~VLGuiStatBarSpenderItems() = default;

string VLGuiStatBarSpenderControl::missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item)
{
    // "BackgroundItemTag" must also name an item the dialog has; the two sizes only need a value.
    return VLGuiSpenderControl::missingProperty(dialog, item, {"Max_Width", "Height", "BackgroundItemTag"});
}

VLGuiStatBarSpenderControl::VLGuiStatBarSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                                       VLGuiDialogScaffold& scaffold)
    : VLGuiSpenderControl(dialog, item, scaffold)
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    bar_.pBackground = std::make_unique<VLGuiDialogArt>(taggedItem("BackgroundItemTag"), root);
    bar_.fullWidth = number(item, "Max_Width");
    const MexPoint2d at = item.position().position();
    bar_.x = at.x();
    bar_.y = at.y();
    // The window is placed by its centre while the item's position is the bar's left edge, hence
    // the added half width: an edge at 100 and a full width of 200 put the centre at 200.
    bar_.pClipWindow = std::make_unique<VLGuiClipWindow>(root, MexPoint2d(bar_.x + bar_.fullWidth / 2, bar_.y),
                                                         item.depth(), bar_.fullWidth, number(item, "Height"));

    // The bar's left edge at the item's position, half the window to the left of its centre.
    const VLGuiOffsetScaffoldRoot& content = bar_.pClipWindow->contentRoot();
    bar_.pBar = new VLGuiDialogArt(item.model(), MexTransform2d(MexPoint2d(-bar_.fullWidth / 2, 0.0f)), 0.0f,
                                   item.scale(), content);
    VLPhysEntityIdRegistry::instance().assignGuiId(*bar_.pBar);
    // Taken while the window still has its full width and first position; drawValue needs it to
    // undo what moving the window does to the content.
    bar_.barContentTransform = content.rootEntity()->globalTransform();

    addPart(bar_.pBackground.get());
    addPart(bar_.pBar);
}

VLGuiStatBarSpenderControl::~VLGuiStatBarSpenderControl()
{
    // Must happen here and not only in the base destructor: bar_ is destroyed between the two, and
    // the targets of the background and the bar would outlive their entities.
    removeParts();
}

const VLGuiClipWindow& VLGuiStatBarSpenderControl::clipWindow() const
{
    return *bar_.pClipWindow;
}

VLGuiDialogArt& VLGuiStatBarSpenderControl::bar() const
{
    return *bar_.pBar;
}

VLGuiDialogArt& VLGuiStatBarSpenderControl::background() const
{
    return *bar_.pBackground;
}

float VLGuiStatBarSpenderControl::fullWidth() const
{
    return bar_.fullWidth;
}

// The width is the value's share of the maximum, counted from 0 and not from the minimum. With a
// full width of 200, a value of 3 out of 12 gives 50, and a left edge at 100 puts the window's
// centre at 125, so the left edge stays in place.
void VLGuiStatBarSpenderControl::drawValue(int maximum, int value)
{
    VLGuiClipWindow& window = *bar_.pClipWindow;
    // A maximum of 0 shows no bar rather than dividing by it.
    const float width = maximum > 0 ? float(value) * bar_.fullWidth / float(maximum) : 0.0f;
    // A width of 0 hides the window instead of resizing it to nothing; the next positive value
    // shows it again.
    if (width > 0.0f)
    {
        if (!window.isVisible())
            window.setVisible(true);
        window.setWidth(width);
        window.setPosition(MexPoint2d(bar_.x + width / 2, bar_.y));
        // The bar stays where it was built: the window shows its left part.
        window.contentRoot().rootEntity()->globalTransform(bar_.barContentTransform);
    }
    else if (window.isVisible())
        window.setVisible(false);
}

void VLGuiStatBarSpenderControl::showHighlight(bool on)
{
    // The highlight is played on the background art, so it stays visible when a value of 0 hides
    // the bar.
    playWidgetStateAnimation(bar_.pBackground.get(), on ? VLGuiWidgetState::ON_FOCUS : VLGuiWidgetState::ON_IDLE);
}

string VLGuiStatBarCostSpenderControl::missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item)
{
    return VLGuiSpenderControl::missingProperty(dialog, item,
                                                {"Max_Width", "Height", "BackgroundItemTag", "CostTextItemTag"});
}

// The base constructor runs first, so taggedItem can already be used for the cost text. The
// character is kept by pointer in that text and must outlive the control.
VLGuiStatBarCostSpenderControl::VLGuiStatBarCostSpenderControl(const VLGuiDialogData& dialog,
                                                               const VLGuiDialogItemData& item,
                                                               VLGuiDialogScaffold& scaffold,
                                                               const VLLogCharacterData& character,
                                                               VLLogCharacterStatistic statistic)
    : VLGuiStatBarSpenderControl(dialog, item, scaffold),
      pCost_(std::make_unique<VLGuiSpenderCostText>(taggedItem("CostTextItemTag"), scaffold.root(), character,
                                                    statistic))
{
    // Shows a price at once, before any model has reported a value.
    pCost_->refresh();
}

VLGuiStatBarCostSpenderControl::~VLGuiStatBarCostSpenderControl() = default;

void VLGuiStatBarCostSpenderControl::valueChanged(int minimum, int maximum, int value)
{
    VLGuiStatBarSpenderControl::valueChanged(minimum, maximum, value);
    // The price depends on the character's current level, so it is read again at every report. A
    // step reports twice, and the second report picks up a level that was changed after setValue.
    pCost_->refresh();
}

const string& VLGuiStatBarCostSpenderControl::costText() const
{
    return pCost_->text();
}
