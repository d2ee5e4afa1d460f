/*
 * Shows and scrolls a one-line text entry field, while the base text edit supplies the text and
 * the caret. The private constructor builds the frame, the view and the text and works out the
 * window and the anchor that the scrolling relies on. Changes of text, caret, focus, enabled state
 * or width then lead to refresh, which sets the shown text, derives the scroll line from its width
 * and places the view's content on that line, in that order. showState separately picks the
 * frame's animation. A click goes the other way, from a screen position to a caret index.
 */
#include "game/screens/core/editbox.hpp"

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/impl/editboximpl.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/cursor.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace
{
constexpr std::int32_t PLACE_CARET = 1;
} // namespace

VLGuiEditBoxImpl::VLGuiEditBoxImpl() = default;

// The text hangs in the view's content: it goes first.
VLGuiEditBoxImpl::~VLGuiEditBoxImpl()
{
    // The cursor target was given the text and the frame as entities, so it goes before both of
    // them.
    pCursorTarget_.reset();
    pText_.reset();
    pView_.reset();
    pFrame_.reset();
}

void VLGuiEditBoxImpl::updateScrollLine(double textWidth)
{
    // The line holds the content offsets between the two ends of the scroll. At its start the
    // text's left edge meets the window's left edge, at its end the right edges meet; x = 0 is the
    // window's centre. For a text 300 wide in a window of 100, anchor 0 gives x from -50 to -250,
    // and anchor 0.5 gives 100 to -100.
    const double w = textWidth, W = visibleWidth_, H = visibleHeight_;
    scrollLine_ = MexLine2d(MexPoint2d(float(w * anchor_ - W / 2), float(H / 2)),
                            MexPoint2d(float(W / 2 + w * (anchor_ - 1)), float(H / 2)));
}

double VLGuiEditBoxImpl::typedWidth(std::string_view text) const
{
    // The text is measured in its plain form because it is shown so; typed characters that look
    // like markup would otherwise give a different width.
    float width = 0.0f, height = 0.0f;
    pText_->measure(GuiW4dText::plain(text).view(), &width, &height);
    return width;
}

std::size_t VLGuiEditBoxImpl::caretIndexAt(std::string_view text, double x) const
{
    // x counts from the text's start, so boundary 0 lies at distance |x|. Every prefix is measured
    // as a whole. With three characters of width 10, x = 17 gives the distances 17, 7, 3 and 13,
    // hence index 2; at x = 15 boundaries 1 and 2 tie, and the strict comparison keeps 1.
    std::size_t nearest = 0;
    double distance = std::fabs(x);
    for (std::size_t i = 1; i <= text.size(); ++i)
    {
        const double d = std::fabs(typedWidth(text.substr(0, i)) - x);
        if (d < distance)
        {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}

std::ostream& operator<<(std::ostream& out, const VLGuiEditBoxImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiEditBoxImpl", &impl);
    out << "window " << impl.visibleWidth_ << " x " << impl.visibleHeight_ << " text origin " << impl.textOrigin_
        << " anchor " << impl.anchor_ << " scroll line " << impl.scrollLine_ << " frame " << (impl.pFrame_ != nullptr)
        << " focused " << impl.focused_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiEditBoxImpl", &impl);
    return out;
}

VLGuiEditBox::VLGuiEditBox(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                           VLGuiDialogScaffold& scaffold)
    : VLGuiEditBox(dialog, item, &scaffold.navigator(), scaffold.root(), &scaffold.commandGroup())
{
}

VLGuiEditBox::VLGuiEditBox(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                           VLGuiIngameScaffold& scaffold)
    : VLGuiEditBox(dialog, item, &scaffold.commandGroup().navigator(), scaffold.root(), nullptr)
{
}

VLGuiEditBox::VLGuiEditBox(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                           GuiKeyHandlerNavigator* pNavigator, const VLGuiScaffoldRootBase& root,
                           GuiW4dCommandGroup* pPickingGroup)
    : GuiTextEdit(pNavigator), pImpl_(std::make_unique<VLGuiEditBoxImpl>())
{
    VLGuiEditBoxImpl& impl = *pImpl_;
    const VLGuiDialogItemData& textItem = dialog.itemData(vlGuiFirstValue(item, "TextItemTag").view());

    MexPoint2d at;
    float width = 0.0f, height = 0.0f;
    if (item.hasProperty("FrameItemTag"))
    {
        const VLGuiDialogItemData& frameItem = dialog.itemData(vlGuiFirstValue(item, "FrameItemTag").view());
        // The frame is built first because its own width and height become the view's size.
        impl.pFrame_ = std::make_unique<VLGuiBevelledFrame>(frameItem, root);
        at = frameItem.position().position();
        width = impl.pFrame_->width();
        height = impl.pFrame_->height();
    }
    else
    {
        at = textItem.position().position();
        const bool hasWidth = vlGuiFirstNumber(textItem, "Width", &width);
        const bool hasHeight = vlGuiFirstNumber(textItem, "Height", &height);
        if (!hasWidth || !hasHeight)
            vlGuiWarnAboutItem(textItem) << " gives no " << (hasWidth ? "Height" : hasHeight ? "Width" : "Width or Height")
                                         << " for the edit box without a frame: its view has size 0" << std::endl;
        // One missing measure clears both, so the view never gets a width without a height or the
        // reverse.
        if (!hasWidth || !hasHeight)
            width = height = 0.0f;
    }

    // The view has to exist before the text, whose parent entity is the root of the view's
    // content. The view takes the text item's depth, and the text sits at depth 0 within it.
    impl.pView_ = std::make_unique<VLGuiClipView>(root, MexTransform2d(at), textItem.depth());
    impl.pView_->setWidth(width);
    impl.pView_->setHeight(height);
    VLGuiOffsetScaffoldRoot& content = impl.pView_->content();
    impl.pText_ = std::make_unique<VLGuiDialogText>(textItem, content.rootEntity(),
                                                    content.itemTransform(MexTransform2d(), 0.0f), "");

    // The view keeps the full frame size, while the window used for scrolling is smaller by a
    // gutter on each side: a frame 200 wide with gutters of 8 leaves 184.
    impl.visibleWidth_ = impl.pFrame_ ? width - 2 * impl.pFrame_->verticalGutterWidth() : width;
    impl.visibleHeight_ = impl.pFrame_ ? height - 2 * impl.pFrame_->horizontalGutterHeight() : height;
    // textOrigin_ is where a text narrower than the window stands, measured from the window's
    // centre, and anchor_ is the fraction of the text's width that lies left of that point. They
    // must agree with the alignment of the text: in a window 184 wide, left gives -92 and 0, right
    // gives 92 and 1, and everything else 0 and 0.5.
    switch (textItem.horizontalAlignment())
    {
    case VLGuiDialogItemData::LEFT:
        impl.textOrigin_ = -impl.visibleWidth_ / 2;
        impl.anchor_ = 0.0;
        break;
    case VLGuiDialogItemData::RIGHT:
        impl.textOrigin_ = impl.visibleWidth_ / 2;
        impl.anchor_ = 1.0;
        break;
    default:
        impl.textOrigin_ = 0.0f;
        impl.anchor_ = 0.5;
        break;
    }

    if (pPickingGroup)
    {
        impl.pCursorTarget_ = std::make_unique<GuiW4dCursorTarget>(*pPickingGroup, this, false);
        if (impl.pFrame_)
            impl.pCursorTarget_->addEntity(impl.pFrame_.get());
        impl.pCursorTarget_->addEntity(impl.pText_.get());
    }

    if (item.hasGainFocusSound())
        setGainFocusSound(item.gainFocusSound().view());
    if (item.hasProperty("Key_Stroke_Sound"))
        setKeyStrokeSound(vlGuiFirstValue(item, "Key_Stroke_Sound").view());
    if (item.hasProperty("Enter_Text_Sound"))
        setEnterTextSound(vlGuiFirstValue(item, "Enter_Text_Sound").view());

    // This comes last because refresh needs the text, the view, the window and the anchor, and
    // showState the frame. The text was constructed empty and gets its first content here.
    refresh();
    showState();
}

VLGuiEditBox::~VLGuiEditBox() = default;

VLGuiClipView& VLGuiEditBox::clipView() const
{
    return *pImpl_->pView_;
}

void VLGuiEditBox::setWidth(double width)
{
    pImpl_->pView_->setWidth(float(width));
    pImpl_->visibleWidth_ = float(width);
    refresh();
}

void VLGuiEditBox::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners_.addListener(pListener);
}

void VLGuiEditBox::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners_.removeListener(pListener);
}

void VLGuiEditBox::refresh()
{
    VLGuiEditBoxImpl& impl = *pImpl_;
    // The two halves are made plain separately and the caret tag is put between them, so that only
    // this tag acts as markup; a "<caret>" typed by the player is shown as characters.
    if (impl.focused_ && !isDisabled())
        impl.pText_->setText((GuiW4dText::plain(textBeforeCaret().view()) + "<caret>" +
                              GuiW4dText::plain(textAfterCaret().view()))
                                 .view());
    else
        impl.pText_->setText(GuiW4dText::plain(text().view()).view());
    // The line must follow the new text's width before keepCaretInView projects the scroll
    // position onto it.
    impl.updateScrollLine(impl.pText_->width());
    keepCaretInView();
}

void VLGuiEditBox::keepCaretInView()
{
    VLGuiEditBoxImpl& impl = *pImpl_;
    VLGuiOffsetScaffoldRoot& content = impl.pView_->content();
    const double textWidth = impl.pText_->width();
    const double h = impl.visibleWidth_ / 2.0;
    // Starting from the present offset leaves the text where it is as long as the caret stays
    // inside the window.
    double x = content.offset().position().x();
    // A window of no width has no scroll step: the scroll line alone places the text.
    if (textWidth < impl.visibleWidth_)
        x = impl.textOrigin_;
    else if (impl.scrollStep() > 0.0f)
    {
        // The caret's place relative to the window's centre is the width before it, less the part
        // of the text left of the anchor, plus the offset. Take a window of 100 (h = 50), a step
        // of 25, a left-aligned text 300 wide at x = -50 and 160 before the caret: the caret is at
        // 110, floor(-60 / 25) is -3, and x becomes -125, which brings the caret to 35. On the
        // left side ceil rounds the other way, again to at least one whole step.
        const double caret = impl.typedWidth(textBeforeCaret().view()) - textWidth * impl.anchor_ + x;
        const double step = impl.scrollStep();
        if (caret < -h)
            x += std::ceil((-h - caret) / step) * step;
        else if (caret > h)
            x += std::floor((h - caret) / step) * step;
    }
    // The parameter is held at 0, where the text's start meets the window's edge, but not at 1:
    // typing at the end of a long text then scrolls by whole steps, not by each character. A text
    // exactly as wide as the window has a scroll line of no length: it stands at its start.
    const MexLine2d& line = impl.scrollLine_;
    // For a line from x = -50 to -250, an x of -20 projects to -0.15 and is held at 0, which puts
    // the text back at -50. The line is horizontal, so the y of 0 does not affect the parameter,
    // and pointAtParameter supplies the line's own height.
    const double t =
        line.length() > 0.0f ? std::max(0.0, double(line.projectionParameter(MexPoint2d(float(x), 0.0f)))) : 0.0;
    MexPoint2d at;
    line.pointAtParameter(t, at);
    content.setOffset(MexTransform2d(at));
}

void VLGuiEditBox::showState()
{
    VLGuiEditBoxImpl& impl = *pImpl_;
    if (!impl.pFrame_)
        return;
    // Disabled is tested first, so a box that is focused and disabled shows as disabled, just as
    // refresh then leaves out the caret.
    const VLGuiWidgetState state = isDisabled()     ? VLGuiWidgetState::ON_DISABLE
                                   : impl.focused_ ? VLGuiWidgetState::ON_FOCUS
                                                   : VLGuiWidgetState::ON_IDLE;
    impl.pFrame_->playAnimation(vlGuiWidgetStateName(state));
}

void VLGuiEditBox::gainedFocus()
{
    // The flag has to be set before the two calls, as both read it.
    pImpl_->focused_ = true;
    refresh();
    showState();
}

void VLGuiEditBox::lostFocus()
{
    pImpl_->focused_ = false;
    refresh();
    showState();
}

void VLGuiEditBox::cursorEntered()
{
    if (!hasFocus())
        gainFocus();
}

bool VLGuiEditBox::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("VLGuiEditBox");
    // Events other than the caret command are reported as not handled. The command itself counts
    // as handled even when there is no cursor to take a position from.
    if (!pTranslator || !pTranslator->translate(event, &command) || command != PLACE_CARET)
        return false;
    const GuiInputEventManager* pManager = GuiManager::instance().inputEventManager();
    if (!pManager || !pManager->cursor())
        return true;
    VLGuiEditBoxImpl& impl = *pImpl_;
    const GuiCursor::Position& pointer = pManager->cursor()->position();
    const MexPoint2d point = impl.pView_->content().screenToScaffold(MexPoint2d(pointer.x, pointer.y));
    // The text starts at -width * anchor in the content's coordinates, so adding that amount turns
    // the pointer's x into a distance from the text's start, as caretIndexAt expects. For a
    // centred text 120 wide, x = -20 becomes 40.
    setCaretPosition(impl.caretIndexAt(text().view(), point.x() + impl.pText_->width() * impl.anchor_));
    return true;
}

void VLGuiEditBox::cursorTargetDisabledStateChanged(bool)
{
    // Both calls are needed: the frame's animation and the presence of the caret in the text each
    // depend on the disabled state.
    showState();
    refresh();
}

void VLGuiEditBox::textChanged()
{
    refresh();
}

void VLGuiEditBox::caretMoved()
{
    refresh();
}

// A listener may delete the edit box: nothing of it is touched after them.
bool VLGuiEditBox::enterText()
{
    pImpl_->listeners_.notifyListeners(this);
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiEditBox& editBox)
{
    baseWriteDebugStart(out, "VLGuiEditBox", &editBox);
    // The cast selects the base class's output operator; without it this operator would call
    // itself without end.
    out << static_cast<const GuiTextEdit&>(editBox) << std::endl << *editBox.pImpl_ << editBox.pImpl_->listeners_;
    baseWriteDebugEnd(out, "VLGuiEditBox", &editBox);
    return out;
}
