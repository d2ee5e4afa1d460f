#pragma once
// VLGuiListBoxImpl: a list box's entries, frame and view, and the geometry of its scrolling. The
// entries stand one under the other from the content's origin down; the content's offset moves
// along the scroll line, from where the first entry's top meets the top of the frame's inner area
// (0) up to where the last entry's bottom meets its bottom (1), at the text's aligned edge.

#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "maths/line2d.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>

class VLGuiBevelledFrame;
class VLGuiClipView;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiListBoxItem;
class VLGuiNudgeSlider;
class VLGuiRadioButtonGroup;

class VLGuiListBoxImpl : public VLGuiWidgetListener
{
public:
    VLGuiListBoxImpl(const VLGuiDialogItemData& frameItem, const VLGuiDialogItemData& textItem,
                     VLGuiDialogScaffold& scaffold);
    // The view, the frame, the group, then the listeners; the entries are gone before.
    ~VLGuiListBoxImpl() override;

    // The slider moved: the entries follow.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    VLGuiListBoxItem& item(std::size_t index) const { return *items_[index]; }
    void layout();
    void applyScrollPosition();
    void scrollIntoView(std::size_t index);
    // Moves the content so that its height contentY shows at the view's height viewY, as far as
    // the scroll line goes.
    void scrollTo(float contentY, float viewY);
    // The entry that a page up or down from the entry selects.
    std::size_t pageUpFrom(std::size_t index) const;
    std::size_t pageDownFrom(std::size_t index) const;
    float top(std::size_t index) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiListBoxImpl& impl);

    ctl_pvector<VLGuiListBoxItem> items_;
    const VLGuiDialogItemData* pTextItem_;
    VLGuiDialogScaffold* pScaffold_;
    VLGuiNotifyingWidgetHelper listeners_;
    std::unique_ptr<VLGuiRadioButtonGroup> pGroup_;
    string selectionSound_;
    bool disabled_ = false;
    std::unique_ptr<VLGuiBevelledFrame> pFrame_;
    std::unique_ptr<VLGuiClipView> pView_;
    // A child key handler of the list box, or none.
    VLGuiNudgeSlider* pSlider_ = nullptr;
    MexLine2d scrollLine_;
    float innerWidth_ = 0.0f;
    float innerHeight_ = 0.0f;
    double noScrollValue_ = 0.0;
};
