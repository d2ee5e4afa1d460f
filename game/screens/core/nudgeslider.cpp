/*
 * Joins a slider and two push buttons into one key handler. Both constructors differ only in the
 * parent handler and leave the rest to build, which makes the three children and registers this
 * object as listener of the buttons. A button press then comes back through widgetNotified and
 * moves the slider, while key events go straight to the slider.
 */
#include "game/screens/core/nudgeslider.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/impl/sliderimpl.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "maths/line2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"

#include <ostream>

VLGuiNudgeSlider::VLGuiNudgeSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold)
    : GuiCompoundKeyHandler(&scaffold.navigator())
{
    build(item, scaffold);
}

VLGuiNudgeSlider::VLGuiNudgeSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold,
                                   GuiCompoundKeyHandler* pParent)
    : GuiCompoundKeyHandler(pParent)
{
    build(item, scaffold);
}

VLGuiNudgeSlider::~VLGuiNudgeSlider()
{
    // The buttons must still exist when the listener is withdrawn, so this comes before the
    // deletes. The children go in the destructor's body, while the key handler base they were
    // given as parent is still whole.
    pIncrease_->removeListener(this);
    pDecrease_->removeListener(this);
    delete pSlider_;
    delete pIncrease_;
    delete pDecrease_;
}

void VLGuiNudgeSlider::build(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold)
{
    // The slider comes first because its line decides where the buttons go.
    pSlider_ = new VLGuiSlider(item, scaffold, this);
    const MexLine2d& line = pSlider_->line();
    const string model = vlGuiFirstValue(item, "Nudge_Model");
    const float depth = item.depth() + vlGuiRequiredNumber(item, "Nudge_Relative_Depth", "nudge slider");
    const MexVec3 scale(1.0f, 1.0f, 1.0f);

    // Half a turn from along the line.
    const MexTransform2d along = vlGuiLinePlacement(line, line.end2());
    // Negating both parts of the x axis turns it by 180 degrees: (0, 1) becomes (0, -1). The
    // position stays at end2.
    const MexTransform2d atMax(-along.element(0, 0), -along.element(1, 0), line.end2());
    pIncrease_ = new VLGuiAnimatedPushButton(model.view(), atMax, depth, scale, scaffold, this);
    pDecrease_ =
        new VLGuiAnimatedPushButton(model.view(), vlGuiLinePlacement(line, line.end1()), depth, scale, scaffold, this);
    for (VLGuiAnimatedPushButton* pButton : {pIncrease_, pDecrease_})
    {
        pButton->setRepeatOnHold(true);
        pButton->setExecuteOnPress(true);
        pButton->addListener(this);
    }
    if (item.hasGainFocusSound())
        setGainFocusSound(item.gainFocusSound().view());
}

void VLGuiNudgeSlider::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    VLGuiSlider& slider = *pSlider_;
    // The sender is told apart by its address alone; a notification from another widget moves
    // nothing and plays no sound.
    if (pWidget == pIncrease_)
        slider.nudgeUp(true);
    else if (pWidget == pDecrease_)
        slider.nudgeDown(true);
    else
        return;
    slider.playMoveSound();
}

bool VLGuiNudgeSlider::doProcessKeyEvent(const DevKeyEvent& event)
{
    return processChildKeyEvent(event, pSlider_);
}

std::ostream& operator<<(std::ostream& out, const VLGuiNudgeSlider& slider)
{
    baseWriteDebugStart(out, "VLGuiNudgeSlider", &slider);
    out << static_cast<const GuiKeyHandler&>(slider) << std::endl << slider.slider();
    baseWriteDebugEnd(out, "VLGuiNudgeSlider", &slider);
    return out;
}
