/*
 * Shows a column of selectable text entries inside a bevelled frame, clipped and scrolled, with an
 * optional slider. The entries lie in content coordinates, the first top at y 0 and later ones
 * below it at negative y; scrolling moves the whole content along scrollLine_, and the slider's
 * value from 0 to 1 is the parameter on that line. Any change in the number of entries must be
 * followed by layout(), which rebuilds the line and the slider's steps. Selection belongs to the
 * radio button group, whose notifications the list box passes on as its own.
 */
#include "game/screens/core/listbox.hpp"

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/impl/listboximpl.hpp"
#include "game/screens/core/listboxitem.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/radiobuttongroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/sound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace
{
// These are the numbers the translator writes into the command, so they cannot be changed here
// alone.
enum Command : std::int32_t
{
    PREVIOUS = 1,
    NEXT = 2,
    PAGE_UP = 3,
    PAGE_DOWN = 4,
    FIRST = 5,
    LAST = 6
};

// The entries' group: a click on the selected entry keeps it selected.
constexpr int KEEP_SELECTION = 0;

// The command of the "VLGuiListBox" translator, looked up once; none without it.
bool translate(const DevKeyEvent& event, std::int32_t* pCommand)
{
    // The static keeps the first result for the run, a null one included.
    static const GuiTranslator* const pTranslator = GuiTranslatorManager::instance().translator("VLGuiListBox");
    return pTranslator && pTranslator->translate(event, pCommand);
}
} // namespace

// The frame item gives the position and size, the text item the depth and alignment. The text item
// is kept by address because addItem builds entries from it, so the dialog's data must outlive the
// list box.
VLGuiListBoxImpl::VLGuiListBoxImpl(const VLGuiDialogItemData& frameItem, const VLGuiDialogItemData& textItem,
                                   VLGuiDialogScaffold& scaffold)
    : pTextItem_(&textItem), pScaffold_(&scaffold),
      pGroup_(std::make_unique<VLGuiRadioButtonGroup>(scaffold, KEEP_SELECTION))
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    pView_ = std::make_unique<VLGuiClipView>(root, MexTransform2d(frameItem.position().position()), textItem.depth());
    pFrame_ = std::make_unique<VLGuiBevelledFrame>(frameItem, root);

    const float width = pFrame_->width(), height = pFrame_->height();
    pView_->setWidth(width);
    pView_->setHeight(height);
    // A gutter is taken off on both sides: a width of 200 with gutters of 5 leaves 190, and left
    // alignment then puts x0 at -95, since the view's origin is its centre.
    innerWidth_ = width - 2 * pFrame_->verticalGutterWidth();
    innerHeight_ = height - 2 * pFrame_->horizontalGutterHeight();
    float x0 = 0.0f;
    if (textItem.horizontalAlignment() == VLGuiDialogItemData::LEFT)
        x0 = -innerWidth_ / 2;
    else if (textItem.horizontalAlignment() == VLGuiDialogItemData::RIGHT)
        x0 = innerWidth_ / 2;
    // Half the inner height up puts the first entry's top at the upper inner edge. The line has
    // length 0 until layout() stretches it.
    const MexPoint2d start(x0, innerHeight_ / 2);
    scrollLine_ = MexLine2d(start, start);
}

VLGuiListBoxImpl::~VLGuiListBoxImpl()
{
    pView_.reset();
    pFrame_.reset();
    pGroup_.reset();
}

void VLGuiListBoxImpl::widgetNotified(VLGuiNotifyingWidget*)
{
    applyScrollPosition();
}

float VLGuiListBoxImpl::top(std::size_t index) const
{
    return item(index).position().y();
}

void VLGuiListBoxImpl::layout()
{
    float y = 0.0f, total = 0.0f;
    for (VLGuiListBoxItem* pItem : items_)
    {
        pItem->place(MexPoint2d(0.0f, y), 0.0f);
        const float height = float(pItem->height());
        y -= height;
        total += height;
    }

    float excess = total - innerHeight_;
    // An empty list has a total of 0 and comes here, which keeps the division by n and excess
    // below away from zero. The line shrinks to a point, so noScrollValue_ only decides where the
    // thumb rests.
    if (excess <= 0.0f)
    {
        excess = 0.0f;
        if (pSlider_)
        {
            if (!pSlider_->isDisabledItself())
                pSlider_->setDisabled(true);
            pSlider_->slider().setValue(noScrollValue_, false);
        }
    }
    else if (pSlider_)
    {
        if (pSlider_->isDisabledItself())
            pSlider_->setDisabled(false);
        const double n = double(items_.size());
        // A nudge is one average entry and a page one inner height, both as fractions of the
        // excess. With 20 entries of height 10 and an inner height of 50, the excess is 150, the
        // nudge 200 / (20 * 150) = 0.067 (10 units) and the page 50 / 150 = 0.33. The clamp
        // matters when the excess is smaller than an entry or a page.
        pSlider_->slider().setNudgeStep(std::clamp(total / (n * excess), 0.0, 1.0));
        pSlider_->slider().setPageStep(std::clamp(double(innerHeight_) / excess, 0.0, 1.0));
    }

    const MexPoint2d start = scrollLine_.end1();
    scrollLine_ = MexLine2d(start, MexPoint2d(start.x(), start.y() + excess));
    applyScrollPosition();
}

// Without a slider the offset falls back to the start of the line, so each layout() then scrolls
// to the top.
void VLGuiListBoxImpl::applyScrollPosition()
{
    MexPoint2d at = scrollLine_.end1();
    if (pSlider_)
        scrollLine_.pointAtParameter(pSlider_->slider().value(), at);
    pView_->content().setOffset(MexTransform2d(at));
}

// Adding the offset turns content y into view y, where the inner area runs from -edge to edge. A
// fully visible entry moves nothing; otherwise the scroll is the smallest that brings the crossed
// edge in. With entries of height 10, an inner height of 50 and an offset of 25, entry 5 shows
// from -25 to -35, so its bottom is brought to -25 by an offset of 35.
void VLGuiListBoxImpl::scrollIntoView(std::size_t index)
{
    const float offset = pView_->content().offset().position().y();
    const float h = float(item(index).height());
    const float shownTop = offset + top(index), shownBottom = shownTop - h;
    const float edge = innerHeight_ / 2;
    if (shownTop <= edge && shownBottom >= -edge)
        return;
    if (shownTop > edge)
        scrollTo(top(index), edge);
    else
        scrollTo(top(index) - h, -edge);
}

// Finds the offset that puts contentY at viewY, clamped to the scroll range. The line is vertical,
// so the 0 given for x does not affect the projection. The offset is set directly, which makes
// this work without a slider too; the slider is then brought into step.
void VLGuiListBoxImpl::scrollTo(float contentY, float viewY)
{
    const double t = std::clamp(vlGuiProjectionParameter(scrollLine_, MexPoint2d(0.0f, viewY - contentY)), 0.0, 1.0);
    MexPoint2d at;
    scrollLine_.pointAtParameter(t, at);
    pView_->content().setOffset(MexTransform2d(at));
    if (pSlider_)
        pSlider_->slider().setValue(t, false);
}

// Returns the farthest entry above that still fits in one inner height together with the whole
// starting entry. With entries of height 10 and an inner height of 50, index 10 has its top at
// -100, the limit is -60 and the result is 6. If not even the neighbour fits, the index comes back
// unchanged.
std::size_t VLGuiListBoxImpl::pageUpFrom(std::size_t index) const
{
    const float limit = top(index) + innerHeight_ - float(item(index).height());
    std::size_t reached = index;
    // Testing before decrementing lets the unsigned index stop at 0 without wrapping.
    for (std::size_t i = index; i-- > 0 && top(i) <= limit;)
        reached = i;
    return reached;
}

// Mirror of pageUpFrom, measured from the top of the starting entry to the bottom of the
// candidate: from index 6 the limit is -110 and the result is 10.
std::size_t VLGuiListBoxImpl::pageDownFrom(std::size_t index) const
{
    const float limit = top(index) - innerHeight_;
    std::size_t reached = index;
    for (std::size_t i = index + 1; i < items_.size() && top(i) - float(item(i).height()) >= limit; ++i)
        reached = i;
    return reached;
}

std::ostream& operator<<(std::ostream& out, const VLGuiListBoxImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiListBoxImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiListBoxImpl", &impl);
    return out;
}

VLGuiListBox::VLGuiListBox(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                           VLGuiDialogScaffold& scaffold)
    : GuiCompoundKeyHandler(&scaffold.navigator()),
      pImpl_(std::make_unique<VLGuiListBoxImpl>(dialog.itemData(vlGuiFirstValue(item, "Frame_Data").view()),
                                                dialog.itemData(vlGuiFirstValue(item, "Text_Data").view()), scaffold))
{
    VLGuiListBoxImpl& impl = *pImpl_;
    float noScroll = 0.0f;
    if (vlGuiFirstNumber(item, "No_Scroll_Slider_Value", &noScroll))
        impl.noScrollValue_ = std::clamp(double(noScroll), 0.0, 1.0);
    // The slider has to exist before the layout() at the end, which sets its steps and its
    // disabled state.
    if (item.hasProperty("Slider_Data"))
    {
        impl.pSlider_ =
            new VLGuiNudgeSlider(dialog.itemData(vlGuiFirstValue(item, "Slider_Data").view()), scaffold, this);
        impl.pSlider_->slider().addListener(&impl);
    }
    if (item.hasGainFocusSound())
        setGainFocusSound(item.gainFocusSound().view());
    impl.selectionSound_ = vlGuiFirstValue(item, "Selection_Sound");

    impl.pGroup_->addListener(this);
    updateState();
    impl.layout();
}

VLGuiListBox::~VLGuiListBox()
{
    // Listening stops first, so that nothing sent while the entries and the slider are deleted
    // comes back here. They must go before pImpl_, because the entries were built on its view and
    // group.
    VLGuiListBoxImpl& impl = *pImpl_;
    impl.pGroup_->removeListener(this);
    if (impl.pSlider_)
        impl.pSlider_->slider().removeListener(&impl);
    // The entries and the slider.
    deleteKeyHandlers();
    impl.items_.clear();
    impl.pSlider_ = nullptr;
    pImpl_.reset();
}

std::size_t VLGuiListBox::size() const
{
    return pImpl_->items_.size();
}

// The position may be from 0 to size(), the latter appending; it is not checked. The selection is
// held as an entry and not as an index, so inserting above the selected entry raises
// selectedIndex() by one.
std::size_t VLGuiListBox::addItem(std::size_t position, std::string_view text)
{
    VLGuiListBoxImpl& impl = *pImpl_;
    auto* pItem = new VLGuiListBoxItem(*impl.pTextItem_, *impl.pView_, impl.pScaffold_->commandGroup(),
                                       impl.pGroup_.get(), this, text, impl.selectionSound_.view());
    if (impl.disabled_)
        pItem->setDisabled(true);
    impl.items_.insert(impl.items_.begin() + std::ptrdiff_t(position), pItem);
    impl.layout();
    return position;
}

void VLGuiListBox::removeItem(std::size_t position)
{
    VLGuiListBoxImpl& impl = *pImpl_;
    VLGuiListBoxItem* pItem = impl.items_[position];
    // The entry leaves the list before it is deleted, so items_ never holds a dead pointer.
    impl.items_.erase(impl.items_.begin() + std::ptrdiff_t(position));
    delete pItem;
    impl.layout();
}

const string& VLGuiListBox::itemText(std::size_t position) const
{
    return pImpl_->item(position).text();
}

void VLGuiListBox::setItemText(std::size_t position, std::string_view text)
{
    pImpl_->item(position).setText(text);
}

float VLGuiListBox::innerWidth() const
{
    return pImpl_->innerWidth_;
}

// The cut is made from the full text and handed over as shown text only; an entry that already
// fits is left alone.
void VLGuiListBox::fitItemText(std::size_t position, std::string_view ending)
{
    VLGuiListBoxItem& item = pImpl_->item(position);
    if (item.width() <= double(pImpl_->innerWidth_))
        return;
    string cut;
    item.textEntity().setTextTruncated(item.text().view(), &cut, pImpl_->innerWidth_, ending);
    item.setShownText(cut.view());
}

const string& VLGuiListBox::shownItemText(std::size_t position) const
{
    return pImpl_->item(position).shownText();
}

void VLGuiListBox::select(std::size_t position)
{
    VLGuiListBoxImpl& impl = *pImpl_;
    VLGuiListBoxItem& item = impl.item(position);
    // An entry already selected is not selected again in the group, but it is still scrolled into
    // view.
    if (!item.isSelected())
        impl.pGroup_->select(&item);
    impl.scrollIntoView(position);
}

bool VLGuiListBox::hasSelection() const
{
    return pImpl_->pGroup_->hasSelected();
}

void VLGuiListBox::clearSelection()
{
    VLGuiRadioButtonGroup& group = *pImpl_->pGroup_;
    if (group.hasSelected())
        group.deselect(group.selected());
}

// Without a selection the search for null runs to the end, so the result is size(), which is not a
// valid index.
std::size_t VLGuiListBox::selectedIndex() const
{
    const VLGuiListBoxImpl& impl = *pImpl_;
    const GuiRadioButton* pSelected = impl.pGroup_->hasSelected() ? impl.pGroup_->selected() : nullptr;
    const auto found = std::find(impl.items_.begin(), impl.items_.end(), pSelected);
    return std::size_t(found - impl.items_.begin());
}

// Disables the entries only. The slider and the list box's own key handler state, which
// updateState() reads, are not touched.
void VLGuiListBox::setDisabled(bool disabled)
{
    VLGuiListBoxImpl& impl = *pImpl_;
    if (disabled == impl.disabled_)
        return;
    impl.disabled_ = disabled;
    for (VLGuiListBoxItem* pItem : impl.items_)
        pItem->setDisabled(disabled);
}

bool VLGuiListBox::isDisabled() const
{
    return pImpl_->disabled_;
}

VLGuiBevelledFrame& VLGuiListBox::frame() const
{
    return *pImpl_->pFrame_;
}

VLGuiClipView& VLGuiListBox::clipView() const
{
    return *pImpl_->pView_;
}

VLGuiNudgeSlider* VLGuiListBox::slider() const
{
    return pImpl_->pSlider_;
}

void VLGuiListBox::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners_.addListener(pListener);
}

void VLGuiListBox::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners_.removeListener(pListener);
}

void VLGuiListBox::widgetNotified(VLGuiNotifyingWidget*)
{
    // The sender is replaced by the list box, so its listeners never see the inner group.
    pImpl_->listeners_.notifyListeners(this);
}

// Needs a selection: without one, selectedIndex() is size() and there is no entry to measure from.
void VLGuiListBox::pageDown()
{
    select(pImpl_->pageDownFrom(selectedIndex()));
}

bool VLGuiListBox::doProcessKeyEvent(const DevKeyEvent& event)
{
    VLGuiListBoxImpl& impl = *pImpl_;
    // With the entries disabled the list can still be scrolled, as keys go to the slider alone.
    if (impl.disabled_)
        return impl.pSlider_ && processChildKeyEvent(event, impl.pSlider_);
    std::int32_t command = 0;
    if (!translate(event, &command))
        return false;
    // Played for each translated command, also when the selection is already at the end and stays
    // there.
    if (!impl.selectionSound_.empty())
        playGuiSound(impl.selectionSound_.view());

    const std::size_t n = size();
    const bool selected = hasSelection();
    const std::size_t s = std::min(selectedIndex(), n);
    switch (command)
    {
    case PREVIOUS:
        // Raising s to at least 1 before subtracting keeps index 0 at 0 instead of wrapping; NEXT
        // likewise stops at n - 1.
        if (selected)
            select(std::max<std::size_t>(s, 1) - 1);
        else if (n > 0)
            select(0);
        break;
    case NEXT:
        if (selected)
            select(std::min(n - 1, s + 1));
        else if (n > 0)
            select(0);
        break;
    case PAGE_UP:
        if (selected)
            select(impl.pageUpFrom(s));
        else if (n > 0)
            select(0);
        break;
    case PAGE_DOWN:
        // Unlike PAGE_UP, this selects the first entry and then pages on from it, because
        // pageDown() needs a selection. With five entries to a page, the first press ends on index
        // 4.
        if (n > 0 && !selected)
            select(0);
        if (n > 0)
            pageDown();
        break;
    case FIRST:
        if (n > 0)
            select(0);
        break;
    case LAST:
        if (n > 0)
            select(n - 1);
        break;
    default:
        break;
    }
    return true;
}

void VLGuiListBox::updateState()
{
    // Being disabled outranks focus, so a focused list box that becomes disabled shows the
    // disabled animation.
    const VLGuiWidgetState state = GuiKeyHandler::isDisabled() ? VLGuiWidgetState::ON_DISABLE
                                   : hasFocus()                ? VLGuiWidgetState::ON_FOCUS
                                                               : VLGuiWidgetState::ON_IDLE;
    pImpl_->pFrame_->playAnimation(vlGuiWidgetStateName(state));
}

void VLGuiListBox::compoundDisabledStateChanged(bool)
{
    updateState();
}

void VLGuiListBox::compoundGainedFocus()
{
    updateState();
}

void VLGuiListBox::compoundLostFocus()
{
    updateState();
}

std::ostream& operator<<(std::ostream& out, const VLGuiListBox& listBox)
{
    const VLGuiListBoxImpl& impl = *listBox.pImpl_;
    baseWriteDebugStart(out, "VLGuiListBox", &listBox);
    out << static_cast<const GuiKeyHandler&>(listBox) << std::endl
        << impl.items_.size() << " entries, inner area " << impl.innerWidth_ << " x " << impl.innerHeight_
        << " scroll line " << impl.scrollLine_ << " no-scroll value " << impl.noScrollValue_ << " selection sound '"
        << impl.selectionSound_ << "'" << (impl.disabled_ ? " entries disabled" : "")
        << (impl.pSlider_ ? " with a slider" : "") << std::endl
        << impl << impl.listeners_;
    baseWriteDebugEnd(out, "VLGuiListBox", &listBox);
    return out;
}
