/*
 * Shows one list entry as a laid-out text that doubles as a radio button, and keeps the text's
 * font in step with the button's state. The constructor builds the text in the view's content,
 * reads the font names and registers the text for picking; after that the button's state hooks all
 * end in refreshFont, which compares the wanted font with the shown one. The entry's own text is
 * held apart from the laid-out one, so a shortened showing leaves it intact.
 */
#include "game/screens/core/listboxitem.hpp"

#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "system/pathname.hpp"

#include <ostream>

namespace
{
// The text and its letters pick the entry.
constexpr bool EXACT_MATCH = false;
} // namespace

VLGuiListBoxItem::VLGuiListBoxItem(const VLGuiDialogItemData& textItem, const VLGuiClipView& view,
                                   GuiW4dCommandGroup& commandGroup, GuiRadioButtonGroup* pGroup,
                                   GuiCompoundKeyHandler* pListBox, std::string_view text,
                                   std::string_view selectionSound)
    : GuiRadioButton(pListBox, pGroup), pView_(&view)
{
    const VLGuiOffsetScaffoldRoot& content = view.content();
    pText_ = std::make_unique<VLGuiDialogText>(textItem, content.rootEntity(),
                                               content.itemTransform(MexTransform2d(), 0.0f), text);
    // Read back from the laid-out text rather than taken from the argument, so text() and
    // shownText() agree from the start.
    text_ = pText_->text();
    normalFont_ = textItem.font();
    cursorOverFont_ =
        textItem.hasProperty("Font_Cursor_Over") ? vlGuiFirstValue(textItem, "Font_Cursor_Over") : normalFont_;
    selectedFont_ = textItem.hasProperty("Font_Selected") ? vlGuiFirstValue(textItem, "Font_Selected") : normalFont_;
    // The text was just made from the same text item, so its own font is taken as the one showing
    // and nothing is laid out until a state asks for another name.
    pShownFont_ = &normalFont_;

    pCursorTarget_ = std::make_unique<GuiW4dCursorTarget>(commandGroup, this, EXACT_MATCH);
    pCursorTarget_->addEntity(pText_.get());
    if (textItem.hasProperty("Cursor_Enter_Sound"))
        setEnterSound(vlGuiFirstValue(textItem, "Cursor_Enter_Sound").view());
    if (!selectionSound.empty())
        setClickSound(selectionSound);
    refreshFont();
}

VLGuiListBoxItem::~VLGuiListBoxItem()
{
    // The target was given a bare pointer to the text, so it has to go first.
    pCursorTarget_.reset();
    pText_.reset();
}

double VLGuiListBoxItem::width() const
{
    return pText_->width();
}

double VLGuiListBoxItem::height() const
{
    return pText_->height();
}

const string& VLGuiListBoxItem::text() const
{
    return text_;
}

void VLGuiListBoxItem::setText(std::string_view text)
{
    // Replaces both texts, so a shortening made earlier through setShownText is lost and must be
    // made again.
    pText_->setText(text);
    text_ = pText_->text();
}

const string& VLGuiListBoxItem::shownText() const
{
    return pText_->text();
}

void VLGuiListBoxItem::setShownText(std::string_view text)
{
    pText_->setText(text);
}

void VLGuiListBoxItem::place(const MexPoint2d& point, float depth)
{
    pText_->localTransform(pView_->content().itemTransform(MexTransform2d(point), depth));
}

MexPoint2d VLGuiListBoxItem::position() const
{
    // Undoes the conversion made in place(), so the result compares directly with the points
    // passed there.
    return pView_->content().scaffoldPoint(pText_->localTransform().position());
}

void VLGuiListBoxItem::refreshFont()
{
    // The pointer outranks the selection: a selected entry shows the pointer's font while hovered
    // and returns to the selected one when the pointer leaves. The fonts are then compared by
    // name, not by address, so two states that share a font cause no new layout.
    const string* pFont = isPressed()    ? &selectedFont_
                          : cursorOver_  ? &cursorOverFont_
                          : isSelected() ? &selectedFont_
                                         : &normalFont_;
    // Laid out again only when the font changes.
    if (*pFont == *pShownFont_)
        return;
    pShownFont_ = pFont;
    pText_->setFont(SysPathName(*pFont));
}

void VLGuiListBoxItem::pressed()
{
    refreshFont();
}

void VLGuiListBoxItem::released()
{
    refreshFont();
}

void VLGuiListBoxItem::buttonCursorEntered()
{
    // Set before the focus is asked for, so a refresh set off by gaining the focus already counts
    // the pointer as present.
    cursorOver_ = true;
    if (!hasFocus())
        gainFocus();
    refreshFont();
}

void VLGuiListBoxItem::buttonCursorLeft()
{
    cursorOver_ = false;
    refreshFont();
}

void VLGuiListBoxItem::radioSelected()
{
    refreshFont();
}

void VLGuiListBoxItem::radioDeselected()
{
    refreshFont();
}

std::ostream& operator<<(std::ostream& out, const VLGuiListBoxItem& item)
{
    baseWriteDebugStart(out, "VLGuiListBoxItem", &item);
    out << static_cast<const GuiKeyHandler&>(item) << " '" << item.text() << "' at " << item.position()
        << (item.isSelected() ? " selected" : "") << (item.cursorOver_ ? " under the pointer" : "") << std::endl;
    baseWriteDebugEnd(out, "VLGuiListBoxItem", &item);
    return out;
}
