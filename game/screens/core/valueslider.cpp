/*
 * Maps whole numbers from the minimum to the maximum onto the inner slider's position between 0
 * and 1; the value is not stored but worked out from that position. A player's change arrives in
 * widgetNotified, which snaps the position to a whole value, rewrites the caption and then tells
 * this widget's own listeners. The setters end in updateCaption too, which reads the current state
 * afresh.
 */
#include "game/screens/core/valueslider.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/stringidtable.hpp"

#include "base/debugprint.hpp"
#include "gui/fontmanager.hpp"
#include "gui/resourcestring.hpp"
#include "render/colour.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
constexpr const char* DISABLED_COLOUR = "grey0.2";

// The localised string named by the property; empty without one.
string localised(const VLGuiDialogItemData& item, std::string_view property)
{
    if (!item.hasProperty(property))
        return string();
    const std::int32_t id = VLPhysStringIdTable::instance().id(vlGuiFirstValue(item, property).view());
    // An unknown name gives the same empty string as a missing property; an empty unit then drops
    // out of the caption along with its space.
    if (id == VLPhysStringIdTable::undefinedId)
        return string();
    return GuiResourceString(static_cast<std::uint32_t>(id)).text();
}

// A step of the range, as a share of it within 0 and 1; a range of 0 takes the whole.
double share(double units, double range)
{
    // One unit in a range of 20 gives 0.05; 30 units in that range are held to 1. The test for 0
    // comes first to avoid the division.
    return range == 0.0 ? 1.0 : std::clamp(units / range, 0.0, 1.0);
}
} // namespace

VLGuiValueSlider::VLGuiValueSlider(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                   VLGuiDialogScaffold& scaffold, int minimum, int maximum)
    : pSlider_(nullptr), pListeners_(std::make_unique<VLGuiNotifyingWidgetHelper>()), minimum_(minimum),
      maximum_(maximum)
{
    if (item.hasProperty("AttachedTextItemTag"))
    {
        const VLGuiDialogItemData& captionItem = dialog.itemData(vlGuiFirstValue(item, "AttachedTextItemTag").view());
        pCaption_ = std::make_unique<VLGuiDialogText>(captionItem, scaffold.root(), "");
        label_ = localised(captionItem, "LabelString");
        unit_ = localised(captionItem, "UnitString");
    }

    pSlider_ = new VLGuiNudgeSlider(item, scaffold);
    VLGuiSlider& slider = pSlider_->slider();
    slider.addListener(this);

    // Both ends become doubles before the subtraction, so that a very wide range cannot overflow
    // an int.
    const double range = double(maximum_) - double(minimum_);
    const std::int32_t nudge =
        item.hasProperty("Nudge_Step") ? utlLeadingInteger(vlGuiFirstValue(item, "Nudge_Step").view()) : 1;
    slider.setNudgeStep(share(nudge, range));
    // Stays at 10 when the item has no value to write over it.
    float percent = 10.0f;
    vlGuiFirstNumber(item, "Percent_Page_By", &percent);
    // Rounds the page to whole units: 10 percent of 20 gives 2 units, a share of 0.1. For a range
    // of 4 the 0.4 units round to 0, so one unit is taken instead, a share of 0.25.
    const double n = std::floor(range * percent / 100.0 + 0.5);
    slider.setPageStep(share(n == 0.0 ? 1.0 : n, range));

    GuiFontManager& fonts = GuiFontManager::instance();
    if (!fonts.hasColour(DISABLED_COLOUR))
        fonts.addColour(DISABLED_COLOUR, RenColour(0.2f));
    // Comes last because the caption needs the slider's value and disabled state.
    updateCaption();
}

VLGuiValueSlider::~VLGuiValueSlider()
{
    // The inner slider belongs to the nudge slider, so it can be reached only before the delete.
    pSlider_->slider().removeListener(this);
    delete pSlider_;
    pCaption_.reset();
    pListeners_.reset();
}

int VLGuiValueSlider::value() const
{
    const double range = double(maximum_) - double(minimum_);
    // Floor after adding a half also rounds negative numbers to the nearest: in the range -10 to
    // 10 the position 0.13 stands for -7.4, which becomes -6.9 and then -7. A plain cast would cut
    // it to -6.
    return int(std::floor(minimum_ + range * pSlider_->slider().value() + 0.5));
}

double VLGuiValueSlider::positionOf(int value) const
{
    const double range = double(maximum_) - double(minimum_);
    // The inverse of value(): 0 in the range -10 to 10 gives 0.5.
    return range == 0.0 ? 0.0 : std::clamp((double(value) - minimum_) / range, 0.0, 1.0);
}

void VLGuiValueSlider::setValue(int value)
{
    pSlider_->slider().setValue(positionOf(value), false);
    updateCaption();
}

bool VLGuiValueSlider::isDisabled() const
{
    return pSlider_->isDisabled();
}

void VLGuiValueSlider::setDisabled(bool disabled)
{
    pSlider_->setDisabled(disabled);
    updateCaption();
}

bool VLGuiValueSlider::showsValue() const
{
    return showValue_;
}

void VLGuiValueSlider::setShowValue(bool show)
{
    showValue_ = show;
    updateCaption();
}

void VLGuiValueSlider::addListener(VLGuiWidgetListener* pListener)
{
    pListeners_->addListener(pListener);
}

void VLGuiValueSlider::removeListener(VLGuiWidgetListener* pListener)
{
    pListeners_->removeListener(pListener);
}

void VLGuiValueSlider::widgetNotified(VLGuiNotifyingWidget*)
{
    // Position 0.52 in the range -10 to 10 reads as 0 and goes back to 0.5. As in setValue, the
    // false asks for no notification, so the snap does not lead back here. Listeners are told last
    // and find the snapped value and the new caption.
    pSlider_->slider().setValue(positionOf(value()), false);
    updateCaption();
    pListeners_->notifyListeners(this);
}

void VLGuiValueSlider::updateCaption()
{
    if (!pCaption_)
        return;
    const bool disabled = isDisabled();
    string text;
    if (disabled)
    {
        text += "<colour:";
        text += DISABLED_COLOUR;
        text += ">";
    }
    text += label_;
    if (showValue_)
    {
        text += " : ";
        text += std::to_string(value()).c_str();
        if (!unit_.empty())
        {
            text += " ";
            text += unit_;
        }
    }
    // Ends the colour opened above, under the same condition, so that the two tags stay paired.
    if (disabled)
        text += "<colour:off> ";
    pCaption_->setText(text.view());
}

std::ostream& operator<<(std::ostream& out, const VLGuiValueSlider& slider)
{
    baseWriteDebugStart(out, "VLGuiValueSlider", &slider);
    out << "range " << slider.minimum_ << " to " << slider.maximum_ << " value " << slider.value() << " label '"
        << slider.label_ << "' unit '" << slider.unit_ << "'" << (slider.showValue_ ? "" : " value hidden") << std::endl
        << slider.nudgeSlider() << *slider.pListeners_;
    baseWriteDebugEnd(out, "VLGuiValueSlider", &slider);
    return out;
}
